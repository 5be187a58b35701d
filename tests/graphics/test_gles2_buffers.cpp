// OpenGL ES vertex declarations and buffers on Mesa: attribute locations,
// client-memory and VBO draws, every primitive kind, index ranges and base
// vertices, instancing where the device has it, and the CPU copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GLES2TestSupport.h"
#include "graphics/MVRVertexDeclaration.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/LogCapture.h"

using namespace mvrtest;

namespace {

// Sixteen bytes without padding: the position at 0, 4 and 8, the colour bytes at 12. StartDrawing
// declares the same order, and the tests expect the 12 and the 16 as plain numbers, so a change
// here has to be made there as well.
struct Vertex {
    float x, y, z;
    uint8_t rgba[4];
};
static_assert(sizeof(Vertex) == 16, "position and colour bytes");

// What a pixel reads back as after ClearTo(0, 0, 0, 1) when no draw has touched it.
const Rgba kClear{0, 0, 0, 255};

// Clip-space coordinate of the centre of pixel p on an axis of n pixels.
float Centre(int p, int n) { return (p + 0.5f) / n * 2.0f - 1.0f; }

// A clip-space vertex at depth 0.5, opaque, red unless given.
Vertex ClipVertex(float x, float y, uint8_t r = 255, uint8_t g = 0, uint8_t b = 0) { return Vertex{x, y, 0.5f, {r, g, b, 255}}; }

// Starts at -1 because GL leaves the output alone when a query fails; a refused query then cannot
// pass for a divisor or a buffer name of 0.
GLint AttribInt(GLuint location, GLenum name) {
    GLint v = -1;
    glGetVertexAttribiv(location, name, &v);
    return v;
}

}  // namespace

// Gives each test a drawing state with the colour effect active, one vertex declaration and a
// black target. Tests build their buffers with ClientBuffer and Indices, draw, and judge the
// result by reading a pixel or by asking GL for the attribute state the draw left behind.
class GLES2Buffers : public GLES2DeviceTest {
protected:
    // The base class goes first, since MakeEffect and Factory need a device. The rest sits in
    // StartDrawing so that a subclass can create its device in another way and still share it.
    void SetUp() override {
        GLES2DeviceTest::SetUp();
        StartDrawing();
    }

    void StartDrawing() {
        m_pEffect = MakeEffect(kColorVS, kColorFS);
        // A fatal failure only returns from StartDrawing, leaving the declaration null; gtest then
        // skips the test body because the failure happened during SetUp.
        ASSERT_NE(m_pEffect->m_uiProgram, 0u);
        m_pEffect->Activate();
        // Creating the device turns culling on. With culling and the depth test both off, neither
        // the winding of a triangle nor the depth of an earlier draw can hide what a test expects
        // to see.
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        m_Layout = MVRVertexDeclaration();
        // Offsets follow from the order of the calls: three floats put the position at 0 and the
        // colour at 12, which must match Vertex.
        m_Layout.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
        m_Layout.AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
        m_pDeclaration.reset(Factory()->CreateDeclaration(m_Layout.m_Elements, nullptr));
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // Members would otherwise live until the fixture's destructor, which runs after TearDown.
    // Resetting them here releases the effect and the declaration before the base class takes its
    // part down.
    void TearDown() override {
        m_pEffect.reset();
        m_pDeclaration.reset();
        GLES2DeviceTest::TearDown();
    }

    // A vertex buffer holding the vertices in its CPU copy only.
    std::unique_ptr<MVRGLES2VertexBuffer> ClientBuffer(const std::vector<Vertex>& vertices) {
        // The factory returns the platform-neutral type. The cast is unchecked and holds because
        // this fixture runs on the OpenGL ES factory; the tests need it to reach the buffer name
        // and the CPU copy.
        std::unique_ptr<MVRGLES2VertexBuffer> vb(static_cast<MVRGLES2VertexBuffer*>(
            Factory()->CreateVertexBuffer(m_pDeclaration.get(), sizeof(Vertex))));
        // Reserve adds to the capacity, so on a new buffer the capacity becomes exactly the number
        // of vertices.
        vb->Reserve(static_cast<int>(vertices.size()));
        // No Unlock follows on purpose: after a write lock it would upload the copy and give the
        // buffer a GL name, and the draws would no longer come from client memory.
        std::memcpy(vb->Lock(MVR_LOCK_WRITE), vertices.data(), vertices.size() * sizeof(Vertex));
        // Writing through the locked pointer tells the buffer nothing about how much was filled,
        // so the count that Render draws is set by hand.
        vb->m_uiVertexCount = static_cast<uint32_t>(vertices.size());
        return vb;
    }

    // Builds a 16-bit index buffer. Reserve takes a number of indices while the copy takes bytes,
    // two for each. The count matters twice: a draw without a range uses all of it, and a later
    // Reserve keeps only that many indices.
    std::unique_ptr<MVRGLES2IndexBuffer> Indices(const std::vector<uint16_t>& indices) {
        std::unique_ptr<MVRGLES2IndexBuffer> ib(
            static_cast<MVRGLES2IndexBuffer*>(Factory()->CreateIndexBuffer(MVR_DATA_TYPE_UINT16)));
        ib->Reserve(static_cast<int>(indices.size()));
        std::memcpy(ib->Lock(MVR_LOCK_WRITE), indices.data(), indices.size() * 2);
        ib->m_uiIndexCount = static_cast<uint32_t>(indices.size());
        ib->Unlock();
        return ib;
    }

    // Quads over the left and the right half of the target.
    static std::vector<Vertex> Halves() {
        // Red vertices 0-3 on the left, green 4-7 on the right, each quad going round from its
        // lower left corner, so 0,1,2,0,2,3 covers one and the same pattern plus 4 covers the
        // other. The gap between -0.01 and 0.01 keeps the halves apart.
        return {ClipVertex(-1, -1), ClipVertex(-0.01f, -1), ClipVertex(-0.01f, 1), ClipVertex(-1, 1),
                ClipVertex(0.01f, -1, 0, 255), ClipVertex(1, -1, 0, 255), ClipVertex(1, 1, 0, 255), ClipVertex(0.01f, 1, 0, 255)};
    }
    // Sample points well inside each half, away from the gap in the middle; the colour found there
    // tells which quad was drawn.
    Rgba Left() { return PixelAt(8, 24); }
    Rgba Right() { return PixelAt(56, 24); }

    std::unique_ptr<MVRGLES2Effect> m_pEffect;
    MVRVertexDeclaration m_Layout;
    // Buffers are created with this raw pointer. They are locals of the test bodies and therefore
    // gone before TearDown resets it.
    std::unique_ptr<MVRPlatformVertexDeclaration> m_pDeclaration;
};

// A location is the base of the usage plus the usage index: texture coordinates start at 3 and
// colours at 11, so texture coordinate 1 gets 4 and colour 1 gets 12. The attributes keep the
// order in which the elements were added.
TEST_F(GLES2Buffers, DeclarationsMapUsagesToFixedLocations) {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 1);
    d.AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 1);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_TANGENT, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_BLENDWEIGHTS, 0);
    d.AddInstanceElement(MVR_DATA_TYPE_INT16, 1, MVR_DATA_USAGE_NORMAL, 0);
    LogCapture quiet;
    std::unique_ptr<MVRPlatformVertexDeclaration> p(Factory()->CreateDeclaration(d.m_Elements, nullptr));
    EXPECT_TRUE(quiet.Lines().empty());
    const auto& a = static_cast<MVRGLES2VertexDeclaration*>(p.get())->m_Attributes;
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].m_iLocation, 3);
    EXPECT_EQ(a[1].m_iLocation, 4);
    // The first texture coordinate takes two floats of 4 bytes, so the second starts at byte 8.
    EXPECT_EQ(a[1].m_iOffset, 8);
    EXPECT_EQ(a[2].m_iLocation, 12);
    // Colour bytes are normalised so that 255 arrives in the shader as 1.0; float elements pass
    // through unchanged.
    EXPECT_TRUE(a[2].m_bNormalised);
    EXPECT_EQ(a[2].m_uiType, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_FALSE(a[0].m_bNormalised);
    EXPECT_EQ(a[3].m_iLocation, 2);
    EXPECT_EQ(a[4].m_iLocation, 14);
    EXPECT_EQ(a[5].m_iLocation, 1);
    EXPECT_TRUE(a[5].m_bPerInstance);   // the device has instancing
    EXPECT_FALSE(a[4].m_bPerInstance);

    // An element without an OpenGL ES attribute, or an index past the last location.
    MVRVertexElementList odd = {{0, 0, 1, MVR_DATA_TYPE_FLOAT, MVR_DATA_USAGE_PSIZE},
                                {0, 5, 4, MVR_DATA_TYPE_UBYTE, MVR_DATA_USAGE_COLOR}};
    LogCapture capture;
    std::unique_ptr<MVRPlatformVertexDeclaration> q(Factory()->CreateDeclaration(odd, nullptr));
    // One message for each of the two elements; the declaration is still created.
    EXPECT_EQ(capture.Count("This can never happen"), 2u);
    const auto& b = static_cast<MVRGLES2VertexDeclaration*>(q.get())->m_Attributes;
    ASSERT_EQ(b.size(), 2u);   // kept anyway
    EXPECT_GT(b[0].m_iLocation, 15);
    // Colour base 11 plus index 5 gives 16. The sum is neither clamped nor wrapped onto another
    // attribute.
    EXPECT_EQ(b[1].m_iLocation, 16);
}

TEST_F(GLES2Buffers, DrawsFromClientMemoryThenFromTheVBO) {
    // One triangle that covers the whole target: its long edge is the line x + y = 2, which
    // touches the clip square only at the corner (1, 1). Other tests reuse these three points for
    // the same reason.
    const std::vector<Vertex> tri = {ClipVertex(-1, -1), ClipVertex(3, -1), ClipVertex(-1, 3)};
    auto vb = ClientBuffer(tri);
    EXPECT_EQ(vb->m_uiBufferName, 0u);
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), (Rgba{255, 0, 0, 255}));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(11, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // With no GL buffer the attribute pointer is a real address, the start of the CPU copy plus
    // the 12 bytes of the position.
    EXPECT_EQ(pointer, vb->m_pShadowData + 12);
    EXPECT_EQ(AttribInt(11, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_TRUE);
    EXPECT_EQ(AttribInt(11, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 16);

    std::vector<Vertex> green = {ClipVertex(-1, -1, 0, 255), ClipVertex(3, -1, 0, 255), ClipVertex(-1, 3, 0, 255)};
    vb->CreateOnVRAM(green.data(), static_cast<int>(green.size() * sizeof(Vertex)));
    ASSERT_NE(vb->m_uiBufferName, 0u);
    // The upload refreshes the CPU copy too. Both now hold green, so the pixel alone cannot tell
    // where the draw read from; the buffer binding and the pointer checked below can.
    EXPECT_EQ(std::memcmp(vb->m_pShadowData, green.data(), green.size() * sizeof(Vertex)), 0);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    // A buffer left bound would make GL read the address of the next client-memory draw as an
    // offset into it.
    EXPECT_EQ(bound, 0);   // unbound after the upload
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), (Rgba{0, 255, 0, 255}));
    // The binding is recorded per attribute when its pointer is set, so it can be read after the
    // draw whatever is bound by then.
    EXPECT_EQ(AttribInt(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), static_cast<GLint>(vb->m_uiBufferName));
    glGetVertexAttribPointerv(11, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 12u);   // an offset into the buffer
}

TEST_F(GLES2Buffers, UnlockUploadsOnlyAfterWritingAndNoMoreThanTheCopyHolds) {
    auto vb = ClientBuffer({ClipVertex(-1, -1), ClipVertex(3, -1), ClipVertex(-1, 3)});
    // ClientBuffer left a write lock open. This lock replaces its mode, so the Unlock that follows
    // has nothing to upload.
    vb->Lock(MVR_LOCK_READ_ONLY);
    vb->Unlock();
    EXPECT_EQ(vb->m_uiBufferName, 0u);

    vb->Lock(MVR_LOCK_WRITE);
    vb->Unlock();
    ASSERT_NE(vb->m_uiBufferName, 0u);
    GLint size = 0;
    // The size and usage queries read whichever buffer is bound, and uploads leave none bound.
    glBindBuffer(GL_ARRAY_BUFFER, vb->m_uiBufferName);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 3 * 16);
    GLint usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), (Rgba{255, 0, 0, 255}));

    // A count beyond the capacity uploads what the copy holds.
    vb->m_uiVertexCount = 100;
    vb->Lock(MVR_LOCK_WRITE);
    vb->Unlock();
    glBindBuffer(GL_ARRAY_BUFFER, vb->m_uiBufferName);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // The count of 100 would mean 1600 bytes, far past the end of a copy of 48; the upload stops
    // at the copy's size.
    EXPECT_EQ(size, 3 * 16);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // CreateOnVRAM copies into the CPU copy only what it has room for.
    std::vector<Vertex> many(10, ClipVertex(0, 0));
    vb->CreateOnVRAM(many.data(), static_cast<int>(many.size() * sizeof(Vertex)));
    glBindBuffer(GL_ARRAY_BUFFER, vb->m_uiBufferName);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // The GL buffer takes all 160 bytes while the CPU copy had room for 48, so the two can differ
    // in size.
    EXPECT_EQ(size, 10 * 16);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TEST_F(GLES2Buffers, BeginWriteLendsTheCopyAndCommitUploadsWhatWasWritten) {
    std::unique_ptr<MVRGLES2VertexBuffer> vb(
        static_cast<MVRGLES2VertexBuffer*>(Factory()->CreateVertexBuffer(m_pDeclaration.get(), sizeof(Vertex))));
    // The buffer has neither capacity nor a copy yet; BeginWrite makes both for the three vertices
    // asked for.
    Vertex* p = static_cast<Vertex*>(vb->BeginWrite(3));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<void*>(p), vb->m_pShadowData);   // the copy itself, no scratch
    EXPECT_EQ(vb->m_uiCapacity, 3u);
    p[0] = ClipVertex(-1, -1);
    p[1] = ClipVertex(3, -1);
    p[2] = ClipVertex(-1, 3);
    // Commit does the work of setting the count and of Unlock in one call: it stores how many
    // vertices count and uploads them.
    vb->Commit(3);
    EXPECT_EQ(vb->m_uiVertexCount, 3u);
    ASSERT_NE(vb->m_uiBufferName, 0u);
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), (Rgba{255, 0, 0, 255}));

    // A smaller write keeps the copy and its room; only what is committed
    // is drawn, never more than the copy holds.
    Vertex* q = static_cast<Vertex*>(vb->BeginWrite(2));
    EXPECT_EQ(q, p);
    EXPECT_EQ(vb->m_uiCapacity, 3u);
    // Recolours in place from red to green, relying on the positions of the first write still
    // being there. Touching the third vertex is within bounds although only two were requested,
    // because the capacity is still 3.
    for (int i = 0; i < 3; ++i) q[i].rgba[1] = 255, q[i].rgba[0] = 0;
    // Asks for more than was written and more than fits: the 7 is cut to the capacity of 3, for
    // both the count and the upload.
    vb->Commit(7);
    EXPECT_EQ(vb->m_uiVertexCount, 3u);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, vb->m_uiBufferName);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 3 * 16);
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), (Rgba{0, 255, 0, 255}));

    // Room that cannot be made is a logged null; the buffer keeps its vertices.
    LogCapture capture;
    // At 16 bytes each this is close to 64 GiB, a size that would wrap in 32-bit arithmetic to
    // 4294967280 bytes.
    EXPECT_EQ(vb->BeginWrite(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(capture.Count("MVRGLES2VertexBuffer::BeginWrite : no room for 4294967295 vertices of 16 bytes"), 1u);
    EXPECT_EQ(vb->m_uiCapacity, 3u);
    // The same address as before: a failed request neither frees nor moves the copy, so the
    // pointer from the first BeginWrite remains valid.
    EXPECT_EQ(static_cast<void*>(vb->m_pShadowData), static_cast<void*>(p));
}

TEST_F(GLES2Buffers, ReserveDiscardsVerticesButKeepsIndices) {
    auto vb = ClientBuffer({ClipVertex(1, 2), ClipVertex(3, 4)});
    vb->Reserve(3);
    // Reserve counts on top of what is there: 2 + 3 = 5, not 3.
    EXPECT_EQ(vb->m_uiCapacity, 5u);
    const Vertex* v = reinterpret_cast<const Vertex*>(vb->Lock(MVR_LOCK_READ_ONLY));
    EXPECT_EQ(v[0].x, 0.0f);   // the earlier contents are gone

    auto ib = Indices({7, 8, 9, 10});
    // Lowered from 4 so that the last index, 10, lies beyond the count and is dropped when the
    // copy grows from 4 to 8.
    ib->m_uiIndexCount = 3;
    ib->Reserve(4);
    EXPECT_EQ(ib->m_uiCapacity, 8u);
    const uint16_t* i = static_cast<const uint16_t*>(ib->Lock(MVR_LOCK_WRITE));
    EXPECT_EQ(i[0], 7);
    EXPECT_EQ(i[2], 9);
    EXPECT_EQ(i[3], 0);   // only the first m_uiIndexCount survive

    // Reserve before the first Lock makes no copy yet; Lock then makes one of the capacity.
    std::unique_ptr<MVRGLES2IndexBuffer> wide(
        static_cast<MVRGLES2IndexBuffer*>(Factory()->CreateIndexBuffer(MVR_DATA_TYPE_UINT32)));
    wide->Reserve(3);
    EXPECT_EQ(wide->m_pShadowIndices, nullptr);
    uint32_t* w = static_cast<uint32_t*>(wide->Lock(MVR_LOCK_WRITE));
    // The last slot ends at byte 12. A copy sized for 16-bit indices would hold only 6 bytes.
    w[2] = 0xFFFFFFFFu;   // room for three 32-bit indices
    EXPECT_EQ(wide->m_uiShadowCapacity, 3u);
}

TEST_F(GLES2Buffers, EveryPrimitiveKindDraws) {
    // Lines and the point are placed on the centre of pixel (32, 24), so rasterisation cannot
    // round them into a neighbouring row or column.
    const float cx = Centre(32, kWidth), cy = Centre(24, kHeight);
    struct Case { eMVRRenderMode mode; std::vector<Vertex> vertices; };
    // The fan lists the quad's corners in a circle, while the strip zigzags with the last two
    // swapped; the same order for both would leave part of the quad uncovered.
    const Case cases[] = {
        {MVR_RENDER_MODE_TRIANGLE_LIST, {ClipVertex(-1, -1), ClipVertex(3, -1), ClipVertex(-1, 3)}},
        {MVR_RENDER_MODE_TRIANGLE_FAN, {ClipVertex(-1, -1), ClipVertex(1, -1), ClipVertex(1, 1), ClipVertex(-1, 1)}},
        {MVR_RENDER_MODE_TRIANGLE_STRIP, {ClipVertex(-1, -1), ClipVertex(1, -1), ClipVertex(-1, 1), ClipVertex(1, 1)}},
        {MVR_RENDER_MODE_LINE_STRIP, {ClipVertex(-1, cy), ClipVertex(0, cy), ClipVertex(1, cy)}},
        {MVR_RENDER_MODE_LINE_LIST, {ClipVertex(-1, cy), ClipVertex(1, cy)}},
        {MVR_RENDER_MODE_POINT_LIST, {ClipVertex(cx, cy)}},
    };
    for (const Case& c : cases) {
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        auto vb = ClientBuffer(c.vertices);
        vb->Render(c.mode);
        EXPECT_EQ(PixelAt(32, 24), (Rgba{255, 0, 0, 255})) << "mode " << c.mode;
        // Pixel (32, 2) is far from row 24, so only kinds that fill an area reach it. The
        // comparison depends on the enum placing the three triangle kinds up to TRIANGLE_STRIP and
        // the lines and points after it.
        EXPECT_EQ(PixelAt(32, 2), c.mode <= MVR_RENDER_MODE_TRIANGLE_STRIP ? (Rgba{255, 0, 0, 255}) : kClear)
            << "mode " << c.mode;
    }
}

TEST_F(GLES2Buffers, RangesOfVerticesAndIndices) {
    std::vector<Vertex> tris = {ClipVertex(-1, -1), ClipVertex(-0.01f, -1), ClipVertex(-1, 1),
                                ClipVertex(0.01f, -1, 0, 255), ClipVertex(1, -1, 0, 255), ClipVertex(1, 1, 0, 255)};
    auto vb = ClientBuffer(tris);
    // First vertex 3, three vertices: the red triangle in front is skipped.
    vb->RenderRange(MVR_RENDER_MODE_TRIANGLE_LIST, 3, 3);
    EXPECT_EQ(Left(), kClear);
    EXPECT_EQ(PixelAt(60, 10), (Rgba{0, 255, 0, 255}));

    // Indices 0-5 the left quad, 6-9 degenerate, 10-15 the right quad.
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    auto halves = ClientBuffer(Halves());
    auto ib = Indices({0, 1, 2, 0, 2, 3, 4, 4, 4, 4, 4, 5, 6, 4, 6, 7});
    halves->SetAsSource();
    halves->Render(ib.get(), 10, 6, MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), kClear);
    EXPECT_EQ(Right(), (Rgba{0, 255, 0, 255}));

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // The four padding indices shift the grouping: after the left quad come 4,4,4, then 4,4,5,
    // then 6,4,6, each with a repeated corner and so without area, and the last index, 7,
    // completes no triangle.
    halves->Render(ib.get(), MVR_RENDER_MODE_TRIANGLE_LIST);   // all 16: only the left quad has area
    EXPECT_EQ(Left(), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Right(), kClear);

    // Base vertex 4: indices 0-5 reach vertices 4-7.
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // The arguments are base vertex, first index and index count. GL adds 4 to each index it
    // fetches, so 0,1,2,0,2,3 becomes 4,5,6,4,6,7.
    halves->Render(ib.get(), 4, 0, 6, MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), kClear);
    EXPECT_EQ(Right(), (Rgba{0, 255, 0, 255}));

    // Indices in a GL buffer are drawn from there, even with a CPU copy
    // holding others.
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    const uint16_t right[6] = {4, 5, 6, 4, 6, 7};
    ib->CreateOnVRAM(const_cast<uint16_t*>(right), sizeof right);
    // An upload sets the capacity from its size, 12 bytes or six indices, rather than adding to
    // the earlier 16.
    EXPECT_EQ(ib->m_uiCapacity, 6u);
    // Brought down from 16 to match the upload; a larger count would ask GL for indices past the
    // end of its buffer.
    ib->m_uiIndexCount = 6;
    halves->Render(ib.get(), MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(Left(), kClear);
    EXPECT_EQ(Right(), (Rgba{0, 255, 0, 255}));
}

TEST_F(GLES2Buffers, IndexCopyGrowsWithTheCapacityOfAnUpload) {
    auto ib = Indices({0, 1});
    const uint16_t more[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ib->CreateOnVRAM(const_cast<uint16_t*>(more), sizeof more);
    // The upload raised the capacity from 2 to 8 while the CPU copy was made for two, so the copy
    // has to have grown by the time Lock hands it out.
    EXPECT_EQ(ib->m_uiCapacity, 8u);
    uint16_t* p = static_cast<uint16_t*>(ib->Lock(MVR_LOCK_WRITE));
    EXPECT_EQ(p[1], 1);   // kept
    p[7] = 7;             // room for the new capacity
    EXPECT_EQ(ib->m_uiShadowCapacity, 8u);
}

TEST_F(GLES2Buffers, EveryDrawResetsTheDivisorsWhereInstancingExists) {
    auto vb = ClientBuffer({ClipVertex(-1, -1), ClipVertex(3, -1), ClipVertex(-1, 3)});
    // Leaves a divisor behind as an earlier instanced draw would. With it, a plain draw would take
    // the first position for all three vertices and show nothing.
    glVertexAttribDivisor(0, 1);
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    EXPECT_EQ(AttribInt(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 0);
    EXPECT_EQ(AttribInt(11, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 0);
}

TEST_F(GLES2Buffers, InstancedDrawsSetDivisorOneOnPerInstanceElements) {
    // The texture coordinate serves as an offset in clip space, so each instance can be recognised
    // by where its quad lands.
    const char* vs =
        "#version 100\n"
        "attribute vec4 vPosition;\nattribute vec4 vColor;\nattribute vec2 vTexCoord0;\n"
        "varying vec4 c;\n"
        "void main() { c = vColor; gl_Position = vec4(vPosition.xy + vTexCoord0, 0.0, 1.0); }\n";
    auto effect = MakeEffect(vs, kColorFS);
    ASSERT_NE(effect->m_uiProgram, 0u);
    effect->Activate();

    // One quad over the left half, placed once where it is and once moved right.
    auto vb = ClientBuffer({ClipVertex(-1, -1), ClipVertex(-0.01f, -1), ClipVertex(-0.01f, 1), ClipVertex(-1, 1)});
    // ClientBuffer has already filled the copy, so Commit needs no BeginWrite before it and just
    // uploads the four vertices.
    vb->Commit(4);   // the quad into a GL buffer
    auto ib = Indices({0, 1, 2, 0, 2, 3});
    MVRVertexDeclaration instanced;
    instanced.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    instanced.AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
    instanced.AddInstanceElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    std::unique_ptr<MVRPlatformVertexDeclaration> decl(Factory()->CreateDeclaration(instanced.m_Elements, nullptr));
    // The declaration describes both streams, but this buffer holds only the per-instance part,
    // hence a stride of 8 bytes for two floats.
    std::unique_ptr<MVRGLES2VertexBuffer> instances(
        static_cast<MVRGLES2VertexBuffer*>(Factory()->CreateVertexBuffer(decl.get(), 8)));
    // The second instance moves the quad by 1.01, from -1..-0.01 to 0.01..1.
    const float offsets[4] = {0.0f, 0.0f, 1.01f, 0.0f};
    instances->Reserve(2);
    instances->CreateOnVRAM(const_cast<float*>(offsets), sizeof offsets);

    // The instances still in client memory: nothing to draw from.
    std::unique_ptr<MVRGLES2VertexBuffer> clientInstances(
        static_cast<MVRGLES2VertexBuffer*>(Factory()->CreateVertexBuffer(decl.get(), 8)));
    clientInstances->Reserve(2);
    vb->RenderInstances(ib.get(), MVR_RENDER_MODE_TRIANGLE_LIST, clientInstances.get(), decl.get(), 2);
    // The first instance has no offset and would have appeared here, so a clear pixel shows that
    // the whole draw was skipped.
    EXPECT_EQ(Left(), kClear);

    vb->RenderInstances(ib.get(), MVR_RENDER_MODE_TRIANGLE_LIST, instances.get(), decl.get(), 2);
    EXPECT_EQ(Left(), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Right(), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(AttribInt(3, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 1);
    EXPECT_EQ(AttribInt(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 0);
    // One draw reads from two buffers: the offsets from the instance buffer and the positions from
    // the buffer the call was made on.
    EXPECT_EQ(AttribInt(3, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), static_cast<GLint>(instances->m_uiBufferName));
    EXPECT_EQ(AttribInt(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), static_cast<GLint>(vb->m_uiBufferName));

    // The next plain draw sets the per-vertex divisors back to 0 (the
    // instance attribute is not in its declaration).
    vb->Render(MVR_RENDER_MODE_TRIANGLE_FAN);
    EXPECT_EQ(AttribInt(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 0);
    // The plain draw leaves location 3 enabled with divisor 1, so the test undoes both itself.
    glVertexAttribDivisor(3, 0);
    glDisableVertexAttribArray(3);
}

// The same device as an ES 2 driver: no divisor calls, no instanced draws.
class GLES2BuffersWithoutInstancing : public GLES2Buffers {
protected:
    // Does not call GLES2Buffers::SetUp, which would create the device without the override. The
    // context must come first, because creating the device queries GL.
    void SetUp() override {
        ASSERT_TRUE(m_Context.Create(kWidth, kHeight));
        MVRGLES2ProbeOverride es2;
        es2.pExtensions = "GL_OES_rgb8_rgba8";
        CreateDevice(&es2);
        // Confirms the premise of this fixture before anything is drawn; with instancing on, its
        // tests would prove nothing.
        ASSERT_FALSE(m_pDevice->m_bInstancingSupported);
        StartDrawing();
    }
};

TEST_F(GLES2BuffersWithoutInstancing, DrawsLeaveTheDivisorsAlone) {
    auto vb = ClientBuffer({ClipVertex(-1, -1), ClipVertex(3, -1), ClipVertex(-1, 3)});
    // The real driver has divisors: one set outside the library stays set,
    // which shows that no draw called glVertexAttribDivisor.
    glVertexAttribDivisor(11, 1);
    vb->Render(MVR_RENDER_MODE_TRIANGLE_LIST);
    vb->SetAsSource();
    EXPECT_EQ(AttribInt(11, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 1);
    glVertexAttribDivisor(11, 0);

    // An instanced draw has nothing to draw with.
    vb->CreateOnVRAM(vb->m_pShadowData, 3 * sizeof(Vertex));
    auto ib = Indices({0, 1, 2});
    MVRVertexDeclaration instanced;
    instanced.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    instanced.AddInstanceElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    EXPECT_EQ(instanced.m_Elements[1].m_iUsageIndex, 0);   // stored as per-vertex
    std::unique_ptr<MVRPlatformVertexDeclaration> decl(Factory()->CreateDeclaration(instanced.m_Elements, nullptr));
    std::unique_ptr<MVRGLES2VertexBuffer> instances(
        static_cast<MVRGLES2VertexBuffer*>(Factory()->CreateVertexBuffer(decl.get(), 8)));
    const float offsets[2] = {0.0f, 0.0f};
    instances->Reserve(1);
    instances->CreateOnVRAM(const_cast<float*>(offsets), sizeof offsets);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // Both vertex buffers are in GL by now, so the missing instancing is the only thing that stops
    // this draw. Had it run, the large red triangle would cover the left sample point.
    vb->RenderInstances(ib.get(), MVR_RENDER_MODE_TRIANGLE_LIST, instances.get(), decl.get(), 1);
    EXPECT_EQ(Left(), kClear);
}
