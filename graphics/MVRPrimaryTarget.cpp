/*
 * Keeps the window's size and format together with the swap chain or colour target and the depth
 * target that the graphics factory makes for them, and switches the global matrix stacks to and
 * from 2D drawing. Resize replaces the size-dependent objects while carrying over their other
 * settings. Begin2DMode and End2DMode work on the stacks of the shader-constant singleton, not on
 * this object, so they are called in pairs around 2D drawing. The factory singleton must exist
 * before the descriptor constructor or a rebuilding Resize runs.
 */
#include "graphics/MVRPrimaryTarget.h"

#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsFactory.h"

MVRPrimaryTarget::MVRPrimaryTarget()
    : m_iWidth(0),
      m_iHeight(0),
      m_Format(MVR_TEXTURE_FORMAT_UNKNOWN),
      m_pSwapChain(nullptr),
      m_pColorTarget(nullptr),
      m_pDepthStencilTarget(nullptr),
      m_iVirtualWidth(800),
      m_iVirtualHeight(600) {}

// Delegating first sets the three pointers to null, so a target that is not made below stays null
// and the destructor can delete it without effect.
MVRPrimaryTarget::MVRPrimaryTarget(const MVRSwapChainDescriptor& descriptor, eMVRTextureFormat depthFormat)
    : MVRPrimaryTarget() {
    MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton;
    m_pSwapChain = pFactory->CreateSwapChain(descriptor);
    // The colour target only stands in for a missing swap chain, so at most one of the two exists;
    // the depth target is made in either case.
    if (!m_pSwapChain)
        m_pColorTarget = pFactory->CreateInternalColorTarget(descriptor.m_iWidth, descriptor.m_iHeight,
                                                             descriptor.m_Format, descriptor.m_iSampleCount);
    if (depthFormat != 0)
        m_pDepthStencilTarget = pFactory->CreateInternalDepthStencilTarget(
            descriptor.m_iWidth, descriptor.m_iHeight, depthFormat, descriptor.m_iSampleCount,
            descriptor.m_iSampleQuality, 1, false);
    m_iWidth = descriptor.m_iWidth;
    m_iHeight = descriptor.m_iHeight;
    m_Format = descriptor.m_Format;
}

MVRPrimaryTarget::~MVRPrimaryTarget() {
    delete m_pSwapChain;
    delete m_pColorTarget;
    delete m_pDepthStencilTarget;
}

bool MVRPrimaryTarget::TryResize(int iWidth, int iHeight) {
    if (iWidth == m_iWidth && iHeight == m_iHeight) return false;
    Resize(iWidth, iHeight);
    return true;
}

void MVRPrimaryTarget::Resize(int iWidth, int iHeight) {
    // The new size is stored even when nothing is rebuilt, because TryResize compares against
    // these members.
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    if (!m_pSwapChain) return;
    const MVRSwapChainDescriptor& recorded = m_pSwapChain->m_Descriptor;
    // The swap chain's own record is compared, since m_iWidth and m_iHeight already hold the new
    // size at this point.
    if (recorded.m_iWidth == iWidth && recorded.m_iHeight == iHeight) return;

    MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton;
    // A copy is needed: recorded refers into the swap chain deleted below. It also carries format,
    // buffer count and sampling over to the new one.
    MVRSwapChainDescriptor descriptor = recorded;
    descriptor.m_iWidth = iWidth;
    descriptor.m_iHeight = iHeight;
    delete m_pSwapChain;
    m_pSwapChain = pFactory->CreateSwapChain(descriptor);
    if (m_pDepthStencilTarget && m_pDepthStencilTarget->m_Info.m_Format != 0) {
        // The format is kept only in the old target, so it must be read before the delete.
        const eMVRTextureFormat depthFormat = m_pDepthStencilTarget->m_Info.m_Format;
        delete m_pDepthStencilTarget;
        m_pDepthStencilTarget = pFactory->CreateInternalDepthStencilTarget(
            iWidth, iHeight, depthFormat, descriptor.m_iSampleCount, descriptor.m_iSampleQuality, 1, false);
    }
}

// Push: the top is copied into the next slot, which becomes the top.
static MVRMatrix4& Push(MVRMatrixStack& stack) {
    // No bounds check here: the caller must have made sure that slot m_iTop + 1 exists.
    stack.m_Matrices[stack.m_iTop + 1] = stack.m_Matrices[stack.m_iTop];
    ++stack.m_iTop;
    return stack.Top();
}

void MVRPrimaryTarget::Begin2DMode(int iWidth, int iHeight, bool bScaleToVirtualScreen) {
    MVRGlobalShaderConstants* pConstants = MVRGlobalShaderConstants::ms_Singleton;
    // Each of the three stacks takes one more matrix. When one of them is
    // full the 2D mode is not entered at all, rather than written past the
    // stack's last slot.
    for (const MVRMatrixStack& stack : pConstants->m_MatrixStacks)
        if (stack.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return;
    const float fW = static_cast<float>(iWidth);
    const float fH = static_cast<float>(iHeight);
    float fSx = 1.0f, fSy = 1.0f;
    // With a 1600 pixel width and the virtual width of 800, fSx is 2, so x = 400 lands at pixel
    // 800, the middle.
    if (bScaleToVirtualScreen) {
        fSx = fW / static_cast<float>(m_iVirtualWidth);
        fSy = fH / static_cast<float>(m_iVirtualHeight);
    }
    MVRMatrix4 ortho;
    // This projection is centred on the origin. The later shift moves the origin to a corner: for
    // a width of 800, x = 0 becomes -400 and x = 800 becomes 400, the two edges of the range.
    ortho.SetOrthogonalProjection(-fW / 2.0f, fW / 2.0f, -fH / 2.0f, fH / 2.0f, -200.0f, 200.0f);

    pConstants->SetMatrixMode(MVR_MATRIX_MODE_PROJECTION);
    // The reference points into the stack itself, so the assignments below change the live top and
    // each is followed by a refresh.
    MVRMatrix4& proj = Push(*pConstants->m_pCurrentMatrixStack);
    proj = MVRMatrix4::Identity;
    pConstants->RefreshCommonShaderConstants();
    proj = ortho;
    pConstants->RefreshCommonShaderConstants();
    // Translation by (-w/2, -h/2, 0) applied before the projection.
    for (int c = 0; c < 4; ++c) proj.m[3][c] = proj.m[3][c] - (fW / 2.0f) * proj.m[0][c] - (fH / 2.0f) * proj.m[1][c];
    pConstants->RefreshCommonShaderConstants();

    pConstants->SetMatrixMode(MVR_MATRIX_MODE_VIEW);
    Push(*pConstants->m_pCurrentMatrixStack) = MVRMatrix4::Identity;
    pConstants->RefreshCommonShaderConstants();

    pConstants->SetMatrixMode(MVR_MATRIX_MODE_WORLD);
    MVRMatrix4& world = Push(*pConstants->m_pCurrentMatrixStack);
    world = MVRMatrix4::Identity;
    pConstants->RefreshCommonShaderConstants();
    world.Scale(fSx, fSy, 1.0f);
    pConstants->RefreshCommonShaderConstants();
}

void MVRPrimaryTarget::End2DMode() {
    MVRGlobalShaderConstants* pConstants = MVRGlobalShaderConstants::ms_Singleton;
    // World comes last so that the matrix mode ends at world, as it does after Begin2DMode.
    const eMVRMatrixMode modes[3] = {MVR_MATRIX_MODE_PROJECTION, MVR_MATRIX_MODE_VIEW, MVR_MATRIX_MODE_WORLD};
    for (eMVRMatrixMode mode : modes) {
        pConstants->SetMatrixMode(mode);
        // A pop without its push never leaves the first slot.
        if (pConstants->m_pCurrentMatrixStack->m_iTop > 0) --pConstants->m_pCurrentMatrixStack->m_iTop;
        pConstants->RefreshCommonShaderConstants();
    }
}
