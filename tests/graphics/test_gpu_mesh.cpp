// GPU meshes on the OpenGL ES backend: uploads from CPU meshes and raw bytes
// (counts, capacities, what reaches the GL buffer), strides, vertex walks, CPU
// skinning, and a lit sphere uploaded from a CPU mesh and drawn through the
// base effect with the real driver.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "GLES2TestSupport.h"
#include "engine/MVRLightingManager.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

using namespace mvrtest;

namespace {

MVRVertexDeclaration Layout(std::initializer_list<std::pair<eMVRDataUsage, int>> elements) {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    for (const auto& e : elements) d.AddElement(MVR_DATA_TYPE_FLOAT, static_cast<char>(e.second), e.first, 0);
    return d;
}

// A declaration with its platform declaration, deleted together.
struct OwnedLayout {
    MVRVertexDeclaration d;
    explicit OwnedLayout(MVRVertexDeclaration decl) : d(std::move(decl)) {
        d.m_pPlatformDeclaration = MVRGraphicsFactory::ms_Singleton->CreateDeclaration(d.m_Elements, nullptr);
    }
    ~OwnedLayout() { delete d.m_pPlatformDeclaration; }
};

MVRGLES2VertexBuffer& Buffer(MVRMesh& mesh) { return *static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer()); }

// Bytes the GL buffer of the vertex buffer holds (-1 without one).
int GLBytes(MVRMesh& mesh) {
    const GLuint name = Buffer(mesh).m_uiBufferName;
    if (name == 0) return -1;
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// The bytes of the GL buffer (ES 3: mapped for reading).
std::vector<uint8_t> GLContents(MVRMesh& mesh) {
    const int bytes = GLBytes(mesh);
    std::vector<uint8_t> out(static_cast<size_t>(std::max(bytes, 0)));
    if (bytes <= 0) return out;
    glBindBuffer(GL_ARRAY_BUFFER, Buffer(mesh).m_uiBufferName);
    const void* p = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_READ_BIT);
    if (p) std::memcpy(out.data(), p, out.size());
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

void AddVertices(MVRCPUMesh& cpu, unsigned uiCount) {
    std::vector<float> v(cpu.m_uiStride / 4);
    for (unsigned i = 0; i < uiCount; ++i) {
        for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(i * 10 + k);
        cpu.AddVertex(v.data());
    }
}

// What the vertex-walk callbacks saw, in call order.
std::vector<std::string> g_Calls;
std::string Fmt(const char* kind, std::initializer_list<float> values) {
    std::string s = kind;
    for (float f : values) s += " " + std::to_string(static_cast<int>(f));
    return s;
}
void OnPosition(float x, float y, float z) { g_Calls.push_back(Fmt("p", {x, y, z})); }
void OnTexCoord(float u, float v) { g_Calls.push_back(Fmt("t", {u, v})); }
void OnNormal(float x, float y, float z) { g_Calls.push_back(Fmt("n", {x, y, z})); }
void OnTangent(float x, float y, float z) { g_Calls.push_back(Fmt("g", {x, y, z})); }

}  // namespace

class GPUMesh : public GLES2DeviceTest {};

TEST_F(GPUMesh, FillGrowsTheBufferAndAnEmptyFillKeepsTheGPUCopy) {
    OwnedLayout layout(Layout({{MVR_DATA_USAGE_NORMAL, 3}}));
    MVRMesh mesh(&layout.d);
    EXPECT_EQ(mesh.m_RenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
    MVRCPUMesh cpu(&layout.d);
    AddVertices(cpu, 10);
    mesh.Fill(cpu);
    EXPECT_EQ(Buffer(mesh).m_uiCapacity, 10u);
    EXPECT_EQ(Buffer(mesh).m_uiVertexCount, 10u);
    EXPECT_EQ(GLBytes(mesh), 240);

    cpu.Clear();
    AddVertices(cpu, 4);
    mesh.LockFill(cpu);
    EXPECT_EQ(Buffer(mesh).m_uiCapacity, 10u);
    EXPECT_EQ(Buffer(mesh).m_uiVertexCount, 4u);
    EXPECT_EQ(GLBytes(mesh), 96);
    EXPECT_EQ(GLContents(mesh), std::vector<uint8_t>(cpu.m_pVertexData, cpu.m_pVertexData + 96));

    const GLuint name = Buffer(mesh).m_uiBufferName;
    cpu.Clear();
    mesh.Fill(cpu);
    EXPECT_EQ(Buffer(mesh).m_uiVertexCount, 0u);
    EXPECT_EQ(Buffer(mesh).m_uiBufferName, name);
    EXPECT_EQ(GLBytes(mesh), 96);
}

TEST_F(GPUMesh, FillRawUploadsWholeVerticesOnly) {
    // Stride 24: position and normal.
    struct Case {
        unsigned bytes, vertices;
    };
    for (const Case& c : {Case{100, 4}, Case{48, 2}, Case{20, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.bytes);
        OwnedLayout layout(Layout({{MVR_DATA_USAGE_NORMAL, 3}}));
        MVRMesh mesh(&layout.d);
        std::vector<uint8_t> bytes = Bytes(c.bytes);
        mesh.FillRaw(bytes.data(), c.bytes);
        EXPECT_EQ(Buffer(mesh).m_uiVertexCount, c.vertices);
        EXPECT_EQ(Buffer(mesh).m_uiCapacity, c.vertices);
        // The GL buffer and the CPU copy hold the whole vertices and nothing
        // of the trailing part.
        EXPECT_EQ(GLBytes(mesh), static_cast<int>(c.vertices * 24));
        const std::vector<uint8_t> whole(bytes.begin(), bytes.begin() + c.vertices * 24);
        EXPECT_EQ(GLContents(mesh), whole);
        if (c.vertices) {
            EXPECT_EQ(std::vector<uint8_t>(Buffer(mesh).m_pShadowData, Buffer(mesh).m_pShadowData + whole.size()),
                      whole);
        }
    }
}

TEST_F(GPUMesh, LockFillRawCopiesNoMoreThanTheReservedVertices) {
    OwnedLayout layout(Layout({}));
    MVRMesh mesh(&layout.d);
    MVRCPUMesh cpu(&layout.d);
    AddVertices(cpu, 2);
    mesh.Fill(cpu);
    // Ten vertices' bytes into room for two: the CPU copy takes two (a longer
    // copy would overrun it), the count stays, the upload is the two.
    std::vector<uint8_t> bytes = Bytes(120);
    mesh.LockFillRaw(bytes.data(), 120);
    EXPECT_EQ(Buffer(mesh).m_uiVertexCount, 2u);
    EXPECT_EQ(Buffer(mesh).m_uiCapacity, 2u);
    EXPECT_EQ(GLContents(mesh), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 24));
}

TEST_F(GPUMesh, ReuploadsKeepTheBufferAndHoldTheNewBytes) {
    // Stride 12 (position only). A same-size upload of the same usage goes
    // into the buffer's present store, any other into a new one: after each
    // step the GL buffer holds exactly the bytes of that step, under the same
    // name, with the usage of its kind of upload (static for CreateOnVRAM,
    // dynamic for Lock/Unlock), and the CPU copy holds them too.
    OwnedLayout layout(Layout({}));
    MVRMesh mesh(&layout.d);
    auto usage = [&]() {
        GLint value = 0;
        glBindBuffer(GL_ARRAY_BUFFER, Buffer(mesh).m_uiBufferName);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &value);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return value;
    };
    auto cpuCopy = [&](size_t n) {
        return std::vector<uint8_t>(Buffer(mesh).m_pShadowData, Buffer(mesh).m_pShadowData + n);
    };
    auto pattern = [](size_t n, uint8_t seed) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed);
        return v;
    };
    mesh.FillRaw(pattern(96, 1).data(), 96);
    const GLuint name = Buffer(mesh).m_uiBufferName;
    ASSERT_NE(name, 0u);
    auto fillRaw = [&](const std::vector<uint8_t>& bytes) {
        mesh.FillRaw(const_cast<uint8_t*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    };
    auto unlocked = [&](const std::vector<uint8_t>& bytes) {
        std::memcpy(mesh.GetVertexBuffer()->Lock(MVR_LOCK_WRITE), bytes.data(), bytes.size());
        mesh.GetVertexBuffer()->Unlock();
    };
    auto copyItself = [&](const std::vector<uint8_t>& bytes) {
        std::memcpy(mesh.GetVertexBuffer()->Lock(MVR_LOCK_WRITE), bytes.data(), bytes.size());
        mesh.GetVertexBuffer()->CreateOnVRAM(Buffer(mesh).m_pShadowData, static_cast<int>(bytes.size()));
    };
    struct Step {
        const char* pName;
        std::function<void(const std::vector<uint8_t>&)> run;
        std::vector<uint8_t> bytes;
        GLint usage;
    };
    const Step steps[] = {
        {"same size", fillRaw, pattern(96, 2), GL_STATIC_DRAW},
        {"smaller", fillRaw, pattern(48, 3), GL_STATIC_DRAW},
        {"larger (the CPU copy grows)", fillRaw, pattern(120, 4), GL_STATIC_DRAW},
        {"same size again", fillRaw, pattern(120, 5), GL_STATIC_DRAW},
        {"written into the CPU copy, unlocked", unlocked, pattern(120, 6), GL_DYNAMIC_DRAW},
        {"unlocked again", unlocked, pattern(120, 7), GL_DYNAMIC_DRAW},
        {"the CPU copy itself, static", copyItself, pattern(120, 8), GL_STATIC_DRAW},
        {"the CPU copy itself again", copyItself, pattern(120, 9), GL_STATIC_DRAW},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pName);
        step.run(step.bytes);
        EXPECT_EQ(Buffer(mesh).m_uiBufferName, name);
        EXPECT_EQ(GLContents(mesh), step.bytes);
        EXPECT_EQ(cpuCopy(step.bytes.size()), step.bytes);
        EXPECT_EQ(usage(), step.usage);
    }
}

TEST_F(GPUMesh, BufferStrideFollowsTheDeclaration) {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    d.AddInstanceElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
    d.AddInstanceElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 2);
    ASSERT_EQ(d.m_uiVertexStride, 12u);
    ASSERT_EQ(d.m_uiInstanceStride, 32u);
    MVRMesh instances(&d);
    EXPECT_EQ(Buffer(instances).m_uiStride, 32u);
    MVRMesh byReference(d);
    EXPECT_EQ(Buffer(byReference).m_uiStride, 12u);
    // Legacy bits 0x1000 | 0x10: position 16, normal 12, uv 8; the mesh owns
    // that declaration (LeakSanitizer checks that it goes with the mesh).
    MVRMesh legacy(0x1010u, nullptr);
    EXPECT_TRUE(legacy.m_bOwnsDeclaration);
    EXPECT_EQ(Buffer(legacy).m_uiStride, 36u);
    EXPECT_NE(legacy.m_pVertexDeclaration->m_pPlatformDeclaration, nullptr);
}

TEST_F(GPUMesh, IndexedFillsAndTheirIndexCounts) {
    OwnedLayout layout(Layout({}));
    MVRCPUIndexedMesh cpu(&layout.d, MVR_DATA_TYPE_UINT16);
    AddVertices(cpu, 4);
    for (unsigned i : {0u, 1u, 2u, 2u, 3u, 0u}) cpu.AddIndex(i);

    MVRIndexedMesh mesh(&layout.d, MVR_DATA_TYPE_UINT16);
    mesh.Fill(cpu);
    ASSERT_EQ(mesh.GetIndexCount(), 6u);
    const uint16_t* pIndices = static_cast<const uint16_t*>(mesh.m_pIndexBuffer->Lock(MVR_LOCK_READ_ONLY));
    EXPECT_EQ(std::vector<uint16_t>(pIndices, pIndices + 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));

    // Vertices without indices: Fill keeps the previous indices, LockFill drops them.
    cpu.SetIndicesCount(0);
    mesh.Fill(cpu);
    EXPECT_EQ(mesh.GetIndexCount(), 6u);
    EXPECT_EQ(Buffer(mesh).m_uiVertexCount, 4u);
    mesh.LockFill(cpu);
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
    EXPECT_EQ(Buffer(mesh).m_uiVertexCount, 4u);
}

TEST_F(GPUMesh, IndexedFillRawDividesByTheGivenTypeAndStaysInsideTheBuffer) {
    OwnedLayout layout(Layout({}));
    std::vector<uint8_t> vertices = Bytes(36);
    // Eight bytes of 32-bit indices are two indices; the 16-bit buffer has
    // room for two 16-bit indices (4 bytes), which is what it receives.
    const uint32_t wide[2] = {0x00020001u, 0x00040003u};
    MVRIndexedMesh mesh(&layout.d, MVR_DATA_TYPE_UINT16);
    mesh.FillRaw(vertices.data(), 36, reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(wide)), 8,
                 MVR_DATA_TYPE_UINT32);
    EXPECT_EQ(Buffer(mesh).m_uiVertexCount, 3u);
    EXPECT_EQ(mesh.GetIndexCount(), 2u);
    EXPECT_EQ(mesh.m_pIndexBuffer->m_uiCapacity, 2u);
    const uint16_t* p = static_cast<const uint16_t*>(mesh.m_pIndexBuffer->Lock(MVR_LOCK_READ_ONLY));
    EXPECT_EQ(p[0], 1u);
    EXPECT_EQ(p[1], 2u);

    // A type of no size gives no indices instead of a division by zero.
    mesh.FillRaw(vertices.data(), 36, reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(wide)), 8,
                 MVR_DATA_TYPE_NONE);
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
}

TEST_F(GPUMesh, VertexWalksVisitTheElementsThatExist) {
    OwnedLayout layout(Layout({{MVR_DATA_USAGE_TEXCOORD, 2}}));   // no normal, no tangent
    MVRCPUIndexedMesh cpu(&layout.d, MVR_DATA_TYPE_UINT16);
    AddVertices(cpu, 3);   // vertex i: floats i*10 + k
    MVRIndexedMesh mesh(&layout.d, MVR_DATA_TYPE_UINT16);
    for (unsigned i : {2u, 0u, 7u, 1u}) cpu.AddIndex(i);   // 7 names no vertex
    mesh.Fill(cpu);

    g_Calls.clear();
    mesh.ProcessVertices(OnPosition, OnTexCoord, OnNormal, OnTangent);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"t 3 4", "p 0 1 2", "t 13 14", "p 10 11 12", "t 23 24",
                                                 "p 20 21 22"}));
    g_Calls.clear();
    mesh.ProcessIndexedVertices(OnPosition, nullptr, OnNormal, OnTangent);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"p 20 21 22", "p 0 1 2", "p 10 11 12"}));

    // Normal and tangent are read where the declaration puts them.
    OwnedLayout full(Layout({{MVR_DATA_USAGE_TANGENT, 3}, {MVR_DATA_USAGE_NORMAL, 3}}));
    MVRCPUMesh cpuFull(&full.d);
    AddVertices(cpuFull, 1);
    MVRMesh meshFull(&full.d);
    meshFull.Fill(cpuFull);
    g_Calls.clear();
    meshFull.ProcessVertices(OnPosition, OnTexCoord, OnNormal, OnTangent);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"n 6 7 8", "g 3 4 5", "p 0 1 2"}));
}

namespace {

// Skinning source: position, blend indices, blend weights, normal, uv.
struct SkinVertex {
    float p[3], bones[4], weights[4], n[3], uv[2];
};
// Destination: position, uv, normal.
struct PlainVertex {
    float p[3], uv[2], n[3];
};

MVRMatrix4 Translation(float x, float y, float z) {
    MVRMatrix4 m = MVRMatrix4::Identity;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

}  // namespace

TEST_F(GPUMesh, CPUSkinningBlendsBonesAfterTheBindMatrix) {
    OwnedLayout src(Layout({{MVR_DATA_USAGE_BLENDINDICES, 4},
                            {MVR_DATA_USAGE_BLENDWEIGHTS, 4},
                            {MVR_DATA_USAGE_NORMAL, 3},
                            {MVR_DATA_USAGE_TEXCOORD, 2}}));
    OwnedLayout dst(Layout({{MVR_DATA_USAGE_TEXCOORD, 2}, {MVR_DATA_USAGE_NORMAL, 3}}));
    ASSERT_EQ(src.d.m_uiVertexStride, sizeof(SkinVertex));
    ASSERT_EQ(dst.d.m_uiVertexStride, sizeof(PlainVertex));

    MVRMatrix4 scale2 = MVRMatrix4::Identity;
    scale2.Scale(2.0f, 2.0f, 2.0f);
    // A quarter turn about z for row vectors: x goes to y.
    const MVRMatrix4 turn(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    MVRMatrix4 bones[3] = {Translation(1.0f, 2.0f, 3.0f), Translation(-1.0f, 0.0f, 0.0f), turn};

    struct Case {
        const char* name;
        SkinVertex in;
        MVRMatrix4 bind;
        float p[3], n[3];
    };
    const Case cases[] = {
        // Bone 0 alone moves the position; the normal (w = 0) ignores translation.
        {"bone 0", {{1, 1, 1}, {0, 2, 1, 1}, {1, 0, 0, 0}, {0, 1, 0}, {0.25f, 0.75f}}, MVRMatrix4::Identity,
         {2, 3, 4}, {0, 1, 0}},
        // Half of bone 0 and half of bone 1 (index floats are truncated).
        {"blend", {{0, 0, 0}, {1.9f, 0, 2, 2}, {0.5f, 0.5f, 0, 0}, {1, 0, 0}, {0, 0}}, MVRMatrix4::Identity,
         {0, 1, 1.5f}, {1, 0, 0}},
        // The bind matrix first: (1, 0, 0) scaled to (2, 0, 0), then bone 1: (1, 0, 0).
        {"bind first", {{1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1}, {0, 0}}, scale2, {1, 0, 0}, {0, 0, 2}},
        // A rotation turns the normal as well.
        {"rotation", {{1, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0}, {0, 0}}, MVRMatrix4::Identity,
         {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MVRMesh source(&src.d), target(&dst.d);
        source.FillRaw(reinterpret_cast<unsigned char*>(const_cast<SkinVertex*>(&c.in)), sizeof(SkinVertex));
        PlainVertex zero{};
        target.FillRaw(reinterpret_cast<unsigned char*>(&zero), sizeof zero);
        MVRMatrix4 bind = c.bind;
        source.PerformMeshSkinning(&target, 0, bones, 0, bind);

        PlainVertex out;
        std::memcpy(&out, Buffer(target).m_pShadowData, sizeof out);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(out.p[k], c.p[k], 1e-5f) << k;
            EXPECT_NEAR(out.n[k], c.n[k], 1e-5f) << k;
        }
        EXPECT_EQ(out.uv[0], c.in.uv[0]);
        EXPECT_EQ(out.uv[1], c.in.uv[1]);
        // The destination's GL buffer received the skinned vertex.
        std::vector<uint8_t> gl = GLContents(target);
        ASSERT_EQ(gl.size(), sizeof out);
        EXPECT_EQ(std::memcmp(gl.data(), &out, sizeof out), 0);
    }

    // Without blend data there is nothing to skin by: the destination stays.
    OwnedLayout plain(Layout({{MVR_DATA_USAGE_NORMAL, 3}}));
    MVRMesh unskinned(&plain.d), target(&dst.d);
    const float v[6] = {1, 2, 3, 0, 0, 1};
    unskinned.FillRaw(reinterpret_cast<unsigned char*>(const_cast<float*>(v)), sizeof v);
    PlainVertex marker{{7, 7, 7}, {7, 7}, {7, 7, 7}};
    target.FillRaw(reinterpret_cast<unsigned char*>(&marker), sizeof marker);
    MVRMatrix4 bind = MVRMatrix4::Identity;
    unskinned.PerformMeshSkinning(&target, 0, bones, 0, bind);
    EXPECT_EQ(std::memcmp(Buffer(target).m_pShadowData, &marker, sizeof marker), 0);
}

namespace {

std::vector<std::vector<float>> g_Seen;
void SeeNormal(float x, float y, float z) { g_Seen.push_back({x, y, z}); }
void SeePosition(float x, float y, float z) { g_Seen.push_back({x, y, z}); }

// The element sizes of the writable table, changed for one test and put back.
struct FloatSize {
    uint32_t uiSaved = g_MalvornDataTypeSize[MVR_DATA_TYPE_FLOAT];
    explicit FloatSize(uint32_t uiBytes) { g_MalvornDataTypeSize[MVR_DATA_TYPE_FLOAT] = uiBytes; }
    ~FloatSize() { g_MalvornDataTypeSize[MVR_DATA_TYPE_FLOAT] = uiSaved; }
};

}  // namespace

// A declaration made while the size table counts floats as 2 bytes puts its
// elements closer than the 4-byte floats the walks and the skinning read and
// write. They keep inside each vertex: bytes past it read as 0 and are not
// written, also at the end of the buffer.
TEST_F(GPUMesh, WalksAndSkinningKeepInsideAStrideOfAChangedSizeTable) {
    std::unique_ptr<OwnedLayout> plain, skinned;
    {
        FloatSize half(2);
        plain.reset(new OwnedLayout(Layout({{MVR_DATA_USAGE_NORMAL, 3}})));
        skinned.reset(new OwnedLayout(Layout({{MVR_DATA_USAGE_BLENDINDICES, 4}, {MVR_DATA_USAGE_BLENDWEIGHTS, 4}})));
    }
    ASSERT_EQ(plain->d.m_uiVertexStride, 12u);   // position at 0, normal at 6
    ASSERT_EQ(skinned->d.m_uiVertexStride, 22u);  // indices at 6, weights at 14

    // Two vertices of three floats each, in a CPU copy of exactly 24 bytes.
    const float values[6] = {1, 2, 3, 4, 5, 6};
    MVRMesh mesh(&plain->d);
    mesh.FillRaw(reinterpret_cast<unsigned char*>(const_cast<float*>(values)), sizeof values);
    ASSERT_EQ(Buffer(mesh).m_uiVertexCount, 2u);
    g_Seen.clear();
    mesh.ProcessVertices(SeePosition, nullptr, SeeNormal, nullptr);
    ASSERT_EQ(g_Seen.size(), 4u);
    for (unsigned v = 0; v < 2; ++v) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(values) + 12 * v;
        float normal[3] = {0, 0, 0};
        std::memcpy(normal, p + 6, 6);   // the six bytes from offset 6 to the vertex's end
        EXPECT_EQ(g_Seen[2 * v], (std::vector<float>{normal[0], normal[1], 0.0f})) << v;
        EXPECT_EQ(g_Seen[2 * v + 1], (std::vector<float>{values[3 * v], values[3 * v + 1], values[3 * v + 2]})) << v;
    }

    // One skinned vertex of 22 zero bytes (bone 0, weight 0) into one plain
    // vertex of 12 bytes: the position and the normal written within them.
    const std::vector<uint8_t> source(22, 0);
    const std::vector<uint8_t> marker(12, 0x7F);
    MVRMesh from(&skinned->d), to(&plain->d);
    from.FillRaw(const_cast<uint8_t*>(source.data()), static_cast<unsigned>(source.size()));
    to.FillRaw(const_cast<uint8_t*>(marker.data()), static_cast<unsigned>(marker.size()));
    MVRMatrix4 bones[1] = {MVRMatrix4::Identity};
    MVRMatrix4 bind = MVRMatrix4::Identity;
    from.PerformMeshSkinning(&to, 0, bones, 0, bind);
    EXPECT_EQ(std::vector<uint8_t>(Buffer(to).m_pShadowData, Buffer(to).m_pShadowData + 12),
              std::vector<uint8_t>(12, 0));
}

// ---------------------------------------------------------------------------
// Drawn through the base effect

class GPUMeshDrawing : public DrawingTest {};

TEST_F(GPUMeshDrawing, LitSphereIsBrighterOnTheSideFacingTheLight) {
    // A sphere of radius 1 with normals, uploaded from the CPU mesh into a mesh
    // over the effect manager's position-and-normal layout.
    MVRVertexDeclaration* pLayout = MVREffectManager::ms_Singleton->GetDeclaration(MVR_SHADER_FLAG_NORMAL);
    MVRCPUMesh cpu(pLayout);
    cpu.CreateSphere(1.0f, 24, 24, 1.0f, 1.0f, 1.0f);
    MVRMesh sphere(pLayout);
    sphere.Fill(cpu);
    sphere.m_RenderMode = MVR_RENDER_MODE_TRIANGLE_STRIP;

    // One white directional light travelling along -x (so shining on the +x
    // side), a dim ambient light (its bit 0x1000000 set, as models draw), a
    // white material; the lighting key selects the lit variant as the forward
    // pass would.
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    g.SetLight(0, MVRDirectionalLight{MVRVector4(-1.0f, 0.0f, 0.0f, 0.0f), MVRColor4(1.0f, 1.0f, 1.0f, 1.0f)});
    MVRLightingManager::ms_Singleton->m_AmbientLightColorConstant.Set(MVRVector4(0.1f, 0.1f, 0.1f, 1.0f));
    g.SetMaterial(MVRMaterial{MVRVector4(1.0f, 1.0f, 1.0f, 1.0f), MVRVector4(0.0f, 0.0f, 0.0f, 1.0f),
                              MVRVector2(1.0f, 0.0f)});
    MVRLightingManager::ms_Singleton->m_uiLightingKey = 0x1;   // slot 0: directional
    MVREffect* pFamily = MVREffectManager::ms_Singleton->Aquire("supershader.fx");
    pFamily->Activate(MVR_RENDER_PASS_FORWARD_LIGHTING, pLayout->m_uiShaderFlags | 0x1000000);
    ASSERT_EQ(m_pDevice->m_pActiveEffect, pFamily->AquireShaderEffect(0x1010001));
    ASSERT_FALSE(m_pDevice->m_pActiveEffect->IsEmpty());
    m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[2]);   // both faces: winding is not tested here
    m_pDevice->RefreshCommonShaderConstants();
    sphere.Render();
    MVREffectManager::ms_Singleton->Release("supershader.fx");

    // Lambert: brightness follows the x of the normal on the side facing +x,
    // and only the ambient light is left on the far side.
    const Rgba lit = WorldPixel(0.8f, 0.0f), middle = WorldPixel(0.0f, 0.0f), dark = WorldPixel(-0.8f, 0.0f);
    EXPECT_GT(lit.r, 200) << lit;
    EXPECT_TRUE(Near(dark, Rgba{26, 26, 26, 255}, 3)) << dark;
    EXPECT_GT(Brightness(lit), Brightness(WorldPixel(0.4f, 0.0f)));
    EXPECT_GT(Brightness(WorldPixel(0.4f, 0.0f)), Brightness(middle));
    EXPECT_GT(Brightness(middle), Brightness(dark));
    // Grey light: the three channels are equal; nothing outside the sphere.
    EXPECT_EQ(lit.r, lit.g);
    EXPECT_EQ(lit.g, lit.b);
    EXPECT_EQ(WorldPixel(1.2f, 0.0f), kBackground);
    EXPECT_EQ(WorldPixel(0.0f, 1.2f), kBackground);
}
