#pragma once

// What the two surface meshes share: the declaration binding, the selection
// helper's first id, the allocation of per-cell words and their clip planes.

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/MVRSelectionManager.h"
#include "foundation/MVRGeometry.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRVertexDeclaration.h"

namespace plxsurface {

// Whether any of six clip planes is set: a plane of four zeros is unused, and
// a NaN counts as used.
inline bool AnyClipPlaneUsed(const MVRPlane (&planes)[6]) {
    for (const MVRPlane& p : planes)
        for (float f : {p.n.x, p.n.y, p.n.z, p.d})
            if (!(f == 0.0f)) return true;
    return false;
}

// Stores plane i of six; other indexes are ignored.
inline void SetClipPlane(MVRPlane (&planes)[6], const MVRPlane& plane, int iIndex) {
    if (iIndex < 0 || iIndex > 5) return;
    planes[iIndex] = plane;
}

// Replaces the declaration's platform declaration by one for the effect.
inline void BindDeclaration(MVRVertexDeclaration* pDeclaration, MVRShaderEffect* pEffect) {
    delete pDeclaration->m_pPlatformDeclaration;
    pDeclaration->m_pPlatformDeclaration = nullptr;
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        pDeclaration->m_pPlatformDeclaration = pFactory->CreateDeclaration(pDeclaration->m_Elements, pEffect);
    pDeclaration->m_uiShaderFlags = pDeclaration->CalculateShaderFlags();
}

inline void DeleteDeclaration(MVRVertexDeclaration*& pDeclaration) {
    if (pDeclaration) {
        delete pDeclaration->m_pPlatformDeclaration;
        pDeclaration->m_pPlatformDeclaration = nullptr;
    }
    delete pDeclaration;
    pDeclaration = nullptr;
}

inline int HelperFirstId(MVRSelectionHelper* pHelper) { return pHelper->m_iFirstID; }

// count zeroed words; a count the allocator cannot serve is logged and
// raised as std::bad_alloc.
inline uint32_t* NewWords(size_t uiCount, const char* pWhat) {
    uint32_t* p = new (std::nothrow) uint32_t[uiCount > 0 ? uiCount : 1]();
    if (p == nullptr) {
        MVRPrintln("%s: out of memory for %u cells", pWhat, static_cast<unsigned>(uiCount));
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace plxsurface
