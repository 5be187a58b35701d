// What the model tests stand on: the graphics layer started as the engine
// starts it (DrawingTest: the OpenGL ES device on a headless context, the
// built packages mounted, the managers made, an orthogonal camera of 32
// pixels per unit), crafted files registered as buffers under a name, and
// readers of what a model's GPU meshes hold.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/MVRModel.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/DrawingTestSupport.h"
#include "graphics/MVRMesh.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/LogCapture.h"
#include "tools/modelwriter/MVRModelWriter.h"

namespace mvrtest {

namespace mw = mvrmodelwriter;

// Debian's assimp-testmodels.
constexpr const char* kAssimpModels = "/usr/share/assimp/models";

inline std::string ReadHostFile(const std::string& strPath) {
    std::string bytes;
    if (FILE* pFile = std::fopen(strPath.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) bytes.append(buffer, n);
        std::fclose(pFile);
    }
    return bytes;
}

struct Vertex24 {
    float p[3];
    float n[3];
};

class ModelTest : public DrawingTest {
protected:
    void TearDown() override {
        for (const std::string& strName : m_Registered) MVRFileSystem::UnregisterBufferFileStream(strName.c_str());
        m_Registered.clear();
        DrawingTest::TearDown();
    }

    // Registers the bytes under the name (kept until the test ends).
    void Register(const std::string& strName, const std::string& bytes) {
        m_Buffers.push_back(bytes);
        std::string& rKept = m_Buffers.back();
        MVRFileSystem::RegisterBufferFileStream(strName.c_str(), rKept.empty() ? nullptr : &rKept[0],
                                                static_cast<unsigned>(rKept.size()));
        m_Registered.push_back(strName);
    }

    // Registers a host file's bytes; false when the file is missing or empty.
    bool RegisterHostFile(const std::string& strName, const std::string& strPath) {
        const std::string bytes = ReadHostFile(strPath);
        if (bytes.empty()) return false;
        Register(strName, bytes);
        return true;
    }

    static MVRModelManager& Models() { return *MVRModelManager::ms_Singleton; }

    std::deque<std::string> m_Buffers;
    std::vector<std::string> m_Registered;
};

// The whole vertices a GPU mesh's CPU copy holds, as records V.
template <class V>
std::vector<V> MeshVertices(MVRMesh& mesh) {
    const auto& buffer = *static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer());
    std::vector<V> out(buffer.m_uiVertexCount);
    if (!out.empty()) std::memcpy(out.data(), buffer.m_pShadowData, out.size() * sizeof(V));
    return out;
}

// True when every count of the model is 0 and the root has no children: what
// a refused file leaves.
inline bool IsEmptyModel(const MVRModel& m) {
    return m.m_uiNumGeometries == 0 && m.m_uiNumSkinnedGeometries == 0 && m.m_uiNumMaterials == 0 &&
           m.m_uiNumTextures == 0 && m.m_uiNumAnimations == 0 && m.m_uiNumLights == 0 && m.m_uiNumEffects == 0 &&
           m.m_uiNumRenderNodes == 0 && m.m_uiNumSkinnedRenderNodes == 0 && m.m_uiNumBoneSlots == 0 &&
           m.m_uiNumLightInstances == 0 && m.m_RootNode.m_uiNumChildren == 0 &&
           m.m_BoundingBox.min.x > m.m_BoundingBox.max.x;
}

}  // namespace mvrtest
