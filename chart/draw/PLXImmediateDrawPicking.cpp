// The selection pass switch and the picking queries. They read what the
// last frame drawn with the selection pass enabled left in its copy, let the
// selection manager map the id to an entity and element, and answer in the
// chart's terms (entity id in the high word, element index in the low word).

#include <algorithm>
#include <new>

#include "chart/draw/PLXImmediateDraw.h"
#include "engine/MVREngine.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVRRenderPass.h"
#include "engine/MVRSceneEntity.h"
#include "engine/MVRSelectionManager.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRTexture.h"

MVRSelectionPass* PLXImmediateDraw::GetSelectionPass() {
    MVREngine* pEngine = MVREngine::ms_Singleton;
    if (!pEngine || !pEngine->m_pCallbacks) return nullptr;
    MVRRenderingPipeline* pPipeline = pEngine->m_pCallbacks->GetRenderingPipeline();
    if (!pPipeline) return nullptr;
    return pPipeline->GetSelectionPass();
}

void PLXImmediateDraw::SetIsEnabledSelectionPass(bool bEnabled) {
    if (MVRSelectionPass* pPass = GetSelectionPass()) pPass->m_bEnabled = bEnabled;
}

bool PLXImmediateDraw::GetIsEnabledSelectionPass() {
    MVRSelectionPass* pPass = GetSelectionPass();
    return pPass && pPass->m_bEnabled;
}

long long PLXImmediateDraw::GetSelectionID(int iX, int iY) {
    MVRSelectionPass* pPass = GetSelectionPass();
    if (!pPass) return 0;
    const unsigned int uiPixel = pPass->ReadPixel(static_cast<unsigned int>(iX), static_cast<unsigned int>(iY));
    if (uiPixel == 0) return 0;
    MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton;
    if (!pManager) return static_cast<long long>(uiPixel);
    const MVRSelectionInfo info = pManager->GetSelectionInfo(static_cast<int>(uiPixel));
    int iKey = 0;
    if (info.m_pEntity && info.m_pEntity->GetPickKey(iKey))
        return EncodeSelectionId(iKey, static_cast<int>(info.m_uiSelectionIndex));
    return static_cast<long long>(uiPixel);
}

PLXSelectionInfo PLXImmediateDraw::GetSelectionInfo(int iX, int iY) {
    PLXSelectionInfo result{nullptr, 0, 0, 0};
    MVRSelectionPass* pPass = GetSelectionPass();
    MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton;
    if (!pPass || !pManager) return result;
    const unsigned int uiPixel = pPass->ReadPixel(static_cast<unsigned int>(iX), static_cast<unsigned int>(iY));
    if (uiPixel == 0) return result;
    const MVRSelectionInfo info = pManager->GetSelectionInfo(static_cast<int>(uiPixel));
    result.m_pEntity = info.m_pEntity;
    result.m_uiSelectionIndex = info.m_uiSelectionIndex + 1;
    MVRTexture* pHeightMap = info.m_pEntity ? info.m_pEntity->GetPickHeightMap() : nullptr;
    if (pHeightMap && pHeightMap->m_pPointer) {
        // One texel per grid vertex: w - 1 cells a row. A map one texel wide
        // has no cells; both indices stay 0.
        const int iCellsPerRow = static_cast<int>(pHeightMap->GetWidth()) - 1;
        if (iCellsPerRow > 0) {
            const int iIndex = static_cast<int>(info.m_uiSelectionIndex);
            result.m_uiHeightMapIndexI = static_cast<unsigned int>(iIndex % iCellsPerRow);
            result.m_uiHeightMapIndexJ = static_cast<unsigned int>(iIndex / iCellsPerRow);
        }
    }
    return result;
}

void PLXImmediateDraw::GatherSelectionInfoRect(int iX, int iY, int iWidth, int iHeight,
                                               std::vector<PLXSelectionInfo>& out) {
    MVRSelectionPass* pPass = GetSelectionPass();
    if (!pPass) return;
    out.clear();
    if (iWidth <= 0 || iHeight <= 0) return;
    // Nothing past the selection image can be read: the block (and so the
    // buffer sized from the caller's numbers) stops at its edges.
    const int iImageWidth = std::max(1, static_cast<int>(pPass->m_ViewPort.Width));
    const int iImageHeight = std::max(1, static_cast<int>(pPass->m_ViewPort.Height));
    iWidth = std::min(iWidth, iX >= 0 && iX < iImageWidth ? iImageWidth - iX : 1);
    iHeight = std::min(iHeight, iY >= 0 && iY < iImageHeight ? iImageHeight - iY : 1);

    const size_t uiCount = static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight);
    int* pValues = new (std::nothrow) int[uiCount]();
    if (!pValues) {
        MVRPrintln("PLXImmediateDraw::GatherSelectionInfoRect: out of memory for %d x %d ids: refused", iWidth,
                   iHeight);
        return;
    }
    pPass->ReadPixels(iX, iY, iWidth, iHeight, pValues);
    std::sort(pValues, pValues + uiCount);
    int* pEnd = std::unique(pValues, pValues + uiCount);

    MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton;
    if (pManager) {
        for (int* p = pValues; p != pEnd; ++p) {
            const MVRSelectionInfo info = pManager->GetSelectionInfo(*p);
            out.push_back(PLXSelectionInfo{info.m_pEntity, info.m_uiSelectionIndex + 1, 0, 0});
        }
    }
    delete[] pValues;
}

bool PLXImmediateDraw::GetHeightmapIndices(int iX, int iY, short& i, short& j) {
    const long long id = GetSelectionID(iX, iY);
    if (id == 0) return false;
    const uint32_t uiLow = static_cast<uint32_t>(static_cast<unsigned long long>(id) & 0xFFFFFFFFull);
    i = static_cast<short>(uiLow >> 16);
    j = static_cast<short>(uiLow & 0xFFFFu);
    return true;
}
