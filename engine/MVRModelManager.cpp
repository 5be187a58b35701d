/*
 * Hands out shared models by path and reloads changed ones in place. The base class supplies the
 * model and its cache, while this class keeps a time stamp per model for Refresh to compare with
 * the file.
 */
#include "engine/MVRModelManager.h"

#include "foundation/MVRFileSystem.h"

MVRModelManager::MVRModelManager()
    : m_pLoadingVertexBuffer(nullptr), m_pLoadingIndexBuffer(nullptr) {
    m_pLoadingIndexBuffer = new uint8_t[s_uiLoadingIndexBufferSize];
    m_pLoadingVertexBuffer = new uint8_t[s_uiLoadingVertexBufferSize];
}

MVRModelManager::~MVRModelManager() {
    delete[] m_pLoadingVertexBuffer;
    m_pLoadingVertexBuffer = nullptr;
    delete[] m_pLoadingIndexBuffer;
    m_pLoadingIndexBuffer = nullptr;
    m_TimeStamps.clear();
    // The cache deletes the models next; their readers must not find the
    // freed buffers.
}

MVRModel* MVRModelManager::Aquire(const char* pPath) {
    MVRModel* pModel = MVRResourceManager<MVRModel, MVRModelManager>::Aquire(pPath);
    if (!pModel) return nullptr;
    m_TimeStamps[pModel] = MVRTimeStamp();
    return pModel;
}

void MVRModelManager::Refresh() {
    for (auto& entry : m_Resources) {
        const char* pPath = entry.first.c_str();
        MVRModel* pModel = entry.second.m_pResource;
        MVRTimeStamp stamp = m_TimeStamps.count(pModel) ? m_TimeStamps[pModel] : MVRTimeStamp();
        if (MVRFileSystem::FileIsNewerThanTimeStamp(pPath, stamp) && MVRFileSystem::FileExists(pPath)) {
            // The same object is emptied and filled again, so pointers held by instances stay
            // valid while the nodes and arrays inside it are replaced.
            pModel->CleanUpAll();
            MVRModel::LoadModel(pModel, pPath);
            m_TimeStamps[pModel] = stamp;
        }
    }
}
