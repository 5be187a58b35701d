#pragma once

#include <cstdint>
#include <map>

#include "engine/MVRModel.h"
#include "foundation/MVRResourceManager.h"
#include "foundation/MVRTimeStamp.h"

// The engine's cache of models by path: one shared model per path, created
// (and loaded) on its first Aquire and deleted with the manager. It keeps
// when each model was acquired, so that Refresh can reload in place the
// models whose files changed, and owns the two scratch buffers through which
// the model reader uploads vertex and index blocks that are not read in
// place. Created by the graphics start-up after the lighting manager,
// deleted first among the managers at shut-down.
class MVRModelManager : public MVRResourceManager<MVRModel, MVRModelManager> {
public:
    static const uint32_t s_uiLoadingIndexBufferSize = 8388608;     // 8 MiB
    static const uint32_t s_uiLoadingVertexBufferSize = 16777216;   // 16 MiB

    // Becomes the singleton; allocates the index, then the vertex scratch
    // buffer.
    MVRModelManager();
    ~MVRModelManager() override;

    MVRModelManager(const MVRModelManager&) = delete;
    MVRModelManager& operator=(const MVRModelManager&) = delete;

    // The model of the path (loaded on first use), counted one more
    // reference; its time stamp becomes now.
    MVRModel* Aquire(const char* pPath);

    // Reloads in place, in path order, every model whose file is newer than
    // its time stamp (or cannot be examined on disk) and still exists.
    void Refresh();

    std::map<MVRModel*, MVRTimeStamp> m_TimeStamps;
    uint8_t* m_pLoadingVertexBuffer;   // owned
    uint8_t* m_pLoadingIndexBuffer;    // owned
};
