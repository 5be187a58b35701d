#pragma once

#include <vector>

#include "foundation/MVRSingleton.h"

class MVRSceneEntity;

// One entity's consecutive range of selection ids [m_iFirstID, m_iEndID).
// Element i of the entity is drawn in the colour of id m_iFirstID + i.
class MVRSelectionHelper {
public:
    int EncodeSelectionID(int iIndex) const { return m_iFirstID + iIndex; }
    int DecodeSelectionID(int iID) const { return iID - m_iFirstID; }
    int GetCount() const { return m_iCount; }
    void SetEntity(MVRSceneEntity* pEntity) { m_pEntity = pEntity; }
    // The id of element iIndex as a packed vertex colour (byte 0 is read as
    // red). A D3D9 renderer reads the bytes the other way round: bytes 0 and
    // 2 are exchanged for it and byte 3 is dropped; any other renderer gets
    // the id unchanged.
    int EncodeSelectionIDAsVertexColor(int iIndex) const;
    // True when EncodeSelectionIDAsVertexColor(i) is the first id plus i for
    // every i (every renderer but D3D9), so that a loop over many elements
    // can add instead of calling it per element.
    bool EncodesIDsInOrder() const;

    MVRSceneEntity* m_pEntity;   // not owned
    int m_iFirstID;
    int m_iEndID;                // m_iFirstID + m_iCount
    int m_iCount;
};

// What an id read back from the screen belongs to.
struct MVRSelectionInfo {
    MVRSceneEntity* m_pEntity;        // null when no range holds the id
    unsigned int m_uiSelectionIndex;  // the element inside the entity's range
};

// Hands out consecutive id ranges from 1 (0 is the selection pass's
// background) and maps an id back to its entity and element. Ids are not
// reused while any range is registered; the next id returns to 1 when the
// last range goes. Only ids the screen can hold (24 bits) are handed out.
class MVRSelectionManager : public MVRSingleton<MVRSelectionManager> {
public:
    MVRSelectionManager();
    // Deletes every helper still registered.
    ~MVRSelectionManager() override;

    MVRSelectionManager(const MVRSelectionManager&) = delete;
    MVRSelectionManager& operator=(const MVRSelectionManager&) = delete;

    // A new range of iCount ids, owned by the manager. Null (logged) for a
    // negative count, which would move the next id back over ranges in use,
    // and for a range ending above 0x1000000, whose ids would alias others on
    // the 24-bit screen.
    MVRSelectionHelper* RegisterHelper(MVRSceneEntity* pEntity, int iCount);
    // Removes and deletes that very helper; one not registered is ignored.
    void UnregisterHelper(MVRSelectionHelper* pHelper);
    // The first range in registration order holding the id; {null, 0} when none.
    MVRSelectionInfo GetSelectionInfo(int iID) const;

    static MVRSelectionManager* GetInstance() { return ms_Singleton; }

    // Managers are made by the chart pipeline and by Java; these tell the
    // binding's deleters whether an address still is a live manager, and
    // whether a live manager still lists a helper (it is then the manager's
    // to delete).
    static bool IsLive(const MVRSelectionManager* pManager);
    static bool IsListedByAny(const MVRSelectionHelper* pHelper);

    int m_iNextID;
    std::vector<MVRSelectionHelper*> m_Helpers;   // owned, in registration order
};

// One past the largest id a selection pixel can hold.
enum : int { MVR_SELECTION_ID_LIMIT = 0x1000000 };
