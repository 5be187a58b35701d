// Model loading on Mesa's llvmpipe (headless EGL), each against a reference
// run in the same process:
//   - a 12 MB model file (four geometries of 100,000 vertices and 300,000
//     16-bit indices) from a registered buffer, against memcpy of its bytes
//     plus glBufferData of its vertex and index blocks;
//   - importing Debian's WusonOBJ.obj (assimp-testmodels), against
//     tinyobjloader (libtinyobjloader-dev) parsing the same bytes plus the
//     upload of the same 44-byte vertices.
// Every iteration ends with glFinish.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/MVRModel.h"
#include "engine/MVRObjLoader.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "BenchDevice.h"
#include "support/EGLContext.h"
#include "support/Packages.h"
#include "tools/modelwriter/MVRModelWriter.h"

#ifdef MVR_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

namespace {

namespace mw = mvrmodelwriter;

constexpr uint32_t kGeometries = 4;
// At 100,000 the vertices outnumber what a 16-bit index can reach, so the index pattern in
// BigModelBytes wraps at 65,536 and the later vertices are loaded without being referenced.
constexpr uint32_t kVertices = 100000;
constexpr uint32_t kIndices = 300000;
const char* const kWuson = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";

// The graphics start-up on a headless context, the built packages mounted.
struct Graphics : mvrbench::Graphics {
    // Nothing is drawn in these benchmarks, so a 64 x 64 target is enough.
    Graphics() : mvrbench::Graphics(64, 64) {}
    // Has to hold before the first gl call or model load; a null device means that the start-up
    // failed.
    bool Ok() const { return Device() != nullptr; }
};

// Builds the model in memory with the writer. A geometry takes 100,000 x 24 bytes of vertices and
// 300,000 x 2 bytes of indices, 3,000,000 bytes in all, so four make 12,000,000 plus the small
// records around them. The memcpy reference walks this same layout by hand and has to change with
// it.
std::string BigModelBytes() {
    mw::Model m;
    m.effects = {"supershader.fx"};
    m.materials = {mw::Material()};
    for (uint32_t k = 0; k < kGeometries; ++k) {
        mw::Geometry g;
        g.shaderFlags = 0x10000;
        g.vertexCount = kVertices;
        // Six floats make the 24-byte vertex that the reference's block sizes count on.
        for (uint32_t i = 0; i < kVertices; ++i)
            g.AddFloats({static_cast<float>(i), static_cast<float>(k), 0, 0, 0, 1});
        // The indices run from 0 to 65,535 and start again, so i = 65,536 gives 0. With 100,000
        // vertices the second modulo changes nothing; it would keep the indices in range if
        // kVertices were set below 65,536.
        for (uint32_t i = 0; i < kIndices; ++i) g.indices.push_back(static_cast<uint16_t>(i % 65536 % kVertices));
        g.subsets = {mw::Subset{0, kIndices, 0, 1}};
        m.geometries.push_back(g);
    }
    return mw::WriteModel(m);
}

// Returns an empty string when the file can't be opened, which the callers report as a missing
// package. An end of file and a read error both end the loop, since fread returns 0 for either.
std::string ReadFile(const char* pPath) {
    std::string bytes;
    if (FILE* pFile = std::fopen(pPath, "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) bytes.append(buffer, n);
        std::fclose(pFile);
    }
    return bytes;
}

void BM_LoadModelFile12MB(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.Ok()) return state.SkipWithError("no graphics");
    std::string bytes = BigModelBytes();
    // The stream is registered over the string's own storage, so bytes must not be resized or
    // destroyed while the name is in use.
    MVRFileSystem::RegisterBufferFileStream("bench/big.mvn", &bytes[0], static_cast<unsigned>(bytes.size()));
    for (auto _ : state) {
        std::unique_ptr<MVRModel> m(new MVRModel("bench/big.mvn"));
        // Waits for the driver, so that uploads still queued when the constructor returns count in
        // the iteration.
        glFinish();
        if (m->m_uiNumGeometries != kGeometries) return state.SkipWithError("not loaded");
        // Destroying the model is left out of the time, as the reference leaves out its
        // glDeleteBuffers.
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    MVRFileSystem::UnregisterBufferFileStream("bench/big.mvn");
}
// Wall-clock time is used because llvmpipe works on threads of its own, whose work the CPU time of
// the calling thread would miss.
BENCHMARK(BM_LoadModelFile12MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for a load: one copy of the whole file, then eight buffer uploads straight from the
// copy with no parsing or checking.
void BM_MemcpyAndBufferData12MB(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.Ok()) return state.SkipWithError("no graphics");
    const std::string bytes = BigModelBytes();
    // Allocated and zero-filled before the loop, so the iterations don't pay for allocating it.
    std::vector<uint8_t> copy(bytes.size());
    const size_t uiVertexBytes = static_cast<size_t>(kVertices) * 24, uiIndexBytes = static_cast<size_t>(kIndices) * 2;
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        GLuint buffers[2 * kGeometries];
        glGenBuffers(2 * kGeometries, buffers);
        // The blocks follow the five counts of each geometry record.
        size_t at = 8;
        for (uint32_t k = 0; k < kGeometries; ++k) {
            at += 20;
            // Even slots of the array hold vertex buffers and odd slots index buffers: geometry 1
            // uses 2 and 3.
            glBindBuffer(GL_ARRAY_BUFFER, buffers[2 * k]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertexBytes), copy.data() + at, GL_STATIC_DRAW);
            at += uiVertexBytes;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2 * k + 1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndexBytes), copy.data() + at,
                         GL_STATIC_DRAW);
            // Steps over the indices and the 48 bytes between them and the next record. The first
            // record starts at 8, its vertices at 28, its indices at 2,400,028, and the second
            // record at 3,000,076.
            at += uiIndexBytes + 4 + 16 + 24 + 4;
        }
        glFinish();
        state.PauseTiming();
        glDeleteBuffers(2 * kGeometries, buffers);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpyAndBufferData12MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportWusonOBJ(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.Ok()) return state.SkipWithError("no graphics");
    std::string bytes = ReadFile(kWuson);
    if (bytes.empty()) return state.SkipWithError("assimp-testmodels is not installed");
    MVRFileSystem::RegisterBufferFileStream("bench/wuson.obj", &bytes[0], static_cast<unsigned>(bytes.size()));
    for (auto _ : state) {
        MVRBBox box;
        std::unique_ptr<MVRIndexedMesh> mesh(MVRObjLoader::CreateMeshFromFile("bench/wuson.obj", box, nullptr));
        glFinish();
        // Reads the result through the mesh so that the import can't be dropped as unused. The
        // mesh is destroyed at the end of the iteration, inside the timed part.
        benchmark::DoNotOptimize(mesh->GetVertexBuffer()->m_uiVertexCount);
    }
    MVRFileSystem::UnregisterBufferFileStream("bench/wuson.obj");
}
BENCHMARK(BM_ImportWusonOBJ)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef MVR_HAVE_TINYOBJLOADER
// tinyobjloader's parse of the same bytes, then the same vertices (44 bytes:
// position with x mirrored, normal, texture coordinate, no tangent) built in
// reversed corner order and uploaded.
void BM_TinyObjLoaderWusonAndUpload(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.Ok()) return state.SkipWithError("no graphics");
    const std::string bytes = ReadFile(kWuson);
    if (bytes.empty()) return state.SkipWithError("assimp-testmodels is not installed");
    GLuint buffer;
    // One buffer serves all iterations; glBufferData replaces its contents each time.
    glGenBuffers(1, &buffer);
    for (auto _ : state) {
        std::istringstream in(bytes);
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        // The null material reader keeps material files out of the parse, and the last argument
        // has faces split into triangles, so the indices come in threes.
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, nullptr, true);
        std::vector<float> vertices;
        for (const tinyobj::shape_t& s : shapes) {
            // Counts down without an unsigned wrap: three corners are visited as 2, 1, 0.
            // Reversing the corners makes up for the mirrored x, which would otherwise turn the
            // winding around.
            for (size_t i = s.mesh.indices.size(); i-- > 0;) {
                const tinyobj::index_t& c = s.mesh.indices[i];
                const float* p = &attrib.vertices[3 * static_cast<size_t>(c.vertex_index)];
                float v[11] = {-p[0], p[1], p[2], 0, 0, 0, 0, 0, 0, 0, 0};
                // tinyobjloader gives -1 for a corner without a normal or texture coordinate; the
                // zeros set above then stay.
                if (c.normal_index >= 0) {
                    const float* n = &attrib.normals[3 * static_cast<size_t>(c.normal_index)];
                    v[3] = -n[0];
                    v[4] = n[1];
                    v[5] = n[2];
                }
                if (c.texcoord_index >= 0) {
                    v[6] = attrib.texcoords[2 * static_cast<size_t>(c.texcoord_index)];
                    // Flips the vertical texture coordinate, so 0.25 becomes 0.75.
                    v[7] = 1 - attrib.texcoords[2 * static_cast<size_t>(c.texcoord_index) + 1];
                }
                vertices.insert(vertices.end(), v, v + 11);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
        glFinish();
        benchmark::DoNotOptimize(vertices.data());
    }
    glDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_TinyObjLoaderWusonAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
