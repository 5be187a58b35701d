#pragma once

// A record with a field of every kind the binding converts, for the table of
// natives that tests the generator and runtime over all argument and result
// kinds (kinds.table).

#include <cstdint>
#include <string>

#include "foundation/MVRGeometry.h"
#include "foundation/MVRVector.h"

// A fixed underlying type: the binding passes any int through unchecked.
enum eKindsMode : int { KINDS_MODE_A = 1, KINDS_MODE_B = 2 };

struct KindsRecord {
    char m_szName[8];
    std::string m_strLabel;
    std::wstring m_strTitle;
    uint32_t m_uiColor;
    unsigned int m_uiCount;
    bool m_bFlag;
    short m_sSmall;
    unsigned char m_ucByte;
    long long m_llBig;
    eKindsMode m_eMode;
    MVRBBox m_Box;
    MVRVector3 m_vPos;
    MVRVector3* m_pTarget;   // not owned; may be null
    float m_fFirst;     // with m_fSecond, viewed as one MVRVector2
    float m_fSecond;
    int m_iContext;   // read and written by natives of the object context

    // A writable static value (the `static` row kind).
    static inline unsigned int s_uiShared = 0x10000u;
};
