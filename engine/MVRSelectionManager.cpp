/*
 * Gives each entity a block of consecutive ids to be drawn as colours, and turns an id read back
 * into the entity and element it stands for. RegisterHelper extends the blocks upward from
 * m_iNextID, and GetSelectionInfo searches them linearly. Managers also enter themselves in one
 * shared list from constructor to destructor, which IsLive and IsListedByAny consult without a
 * lock, so they belong on a single thread.
 */
#include "engine/MVRSelectionManager.h"

#include <algorithm>
#include <cstdint>

#include "engine/MVREngine.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRObjectLifetime.h"

bool MVRSelectionHelper::EncodesIDsInOrder() const {
    const MVREngine* pEngine = MVREngine::ms_Singleton;
    // Without an engine this answers true, matching the unswapped path of
    // EncodeSelectionIDAsVertexColor; both tests must name the same renderers.
    return !(pEngine && pEngine->m_RendererType == MVR_RENDERER_TYPE_D3D9);
}

int MVRSelectionHelper::EncodeSelectionIDAsVertexColor(int iIndex) const {
    const unsigned uiID = static_cast<unsigned>(m_iFirstID) + static_cast<unsigned>(iIndex);
    const MVREngine* pEngine = MVREngine::ms_Singleton;
    if (pEngine && pEngine->m_RendererType == MVR_RENDERER_TYPE_D3D9) {
        // Id 0x010203 becomes 0x030201: the low byte moves to bits 16 to 23, the middle byte stays
        // and the third byte moves down.
        const unsigned uiSwapped = ((uiID & 0xFFu) << 16) | (uiID & 0xFF00u) | ((uiID >> 16) & 0xFFu);
        return static_cast<int>(uiSwapped);
    }
    return static_cast<int>(uiID);
}

namespace {

// Every manager alive, in construction order (the engine's thread only).
std::vector<const MVRSelectionManager*>& LiveManagers() {
    static std::vector<const MVRSelectionManager*> s_Live;
    return s_Live;
}

}  // namespace

MVRSelectionManager::MVRSelectionManager() : m_iNextID(1) {
    m_Helpers.reserve(32);
    LiveManagers().push_back(this);
}

MVRSelectionManager::~MVRSelectionManager() {
    for (MVRSelectionHelper* pHelper : m_Helpers) delete pHelper;
    m_Helpers.clear();
    std::vector<const MVRSelectionManager*>& live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Java may have made this manager and the chart pipeline deleted it as
    // the singleton: Java owns the address no more.
    MVRObjectDestroyed(this);
}

bool MVRSelectionManager::IsLive(const MVRSelectionManager* pManager) {
    const std::vector<const MVRSelectionManager*>& live = LiveManagers();
    // Compares addresses without reading through pManager, so a pointer to a deleted manager may
    // be asked about.
    return pManager && std::find(live.begin(), live.end(), pManager) != live.end();
}

bool MVRSelectionManager::IsListedByAny(const MVRSelectionHelper* pHelper) {
    for (const MVRSelectionManager* pManager : LiveManagers())
        if (std::find(pManager->m_Helpers.begin(), pManager->m_Helpers.end(), pHelper) != pManager->m_Helpers.end())
            return true;
    return false;
}

MVRSelectionHelper* MVRSelectionManager::RegisterHelper(MVRSceneEntity* pEntity, int iCount) {
    if (iCount < 0) {
        MVRPrintln("MVRSelectionManager::RegisterHelper: a count of %d ids is refused", iCount);
        return nullptr;
    }
    // Summed in 64 bits, since a large count could overflow an int before the check. The end is
    // exclusive: one id from 0xFFFFFF ends at 0x1000000 and still fits.
    const int64_t iEnd = static_cast<int64_t>(m_iNextID) + iCount;
    if (iEnd > MVR_SELECTION_ID_LIMIT) {
        MVRPrintln("MVRSelectionManager::RegisterHelper: %d ids from %d would end above 0x%X, "
                   "past what a selection pixel holds: refused",
                   iCount, m_iNextID, static_cast<unsigned>(MVR_SELECTION_ID_LIMIT));
        return nullptr;
    }
    MVRSelectionHelper* pHelper = new MVRSelectionHelper{pEntity, m_iNextID, static_cast<int>(iEnd), iCount};
    m_iNextID = static_cast<int>(iEnd);
    m_Helpers.push_back(pHelper);
    return pHelper;
}

void MVRSelectionManager::UnregisterHelper(MVRSelectionHelper* pHelper) {
    auto it = std::find(m_Helpers.begin(), m_Helpers.end(), pHelper);
    if (it != m_Helpers.end()) {
        m_Helpers.erase(it);
        delete pHelper;
    }
    if (m_Helpers.empty()) m_iNextID = 1;
}

MVRSelectionInfo MVRSelectionManager::GetSelectionInfo(int iID) const {
    for (const MVRSelectionHelper* pHelper : m_Helpers) {
        // With ranges [1, 11) and [11, 16), id 12 belongs to the second entity as element 1; id 0
        // is in no range.
        if (pHelper->m_iFirstID <= iID && iID < pHelper->m_iEndID)
            return MVRSelectionInfo{pHelper->m_pEntity, static_cast<unsigned int>(iID - pHelper->m_iFirstID)};
    }
    return MVRSelectionInfo{nullptr, 0};
}
