#pragma once

// Drawing inside a transform: pushes pre × top onto a matrix stack of the
// global shader constants (the world stack or the current one) and pops it
// again, refreshing the common shader constants each time.

#include "graphics/MVRGlobalShaderConstants.h"

inline MVRMatrixStack* PLXWorldMatrixStack() {
    MVRGlobalShaderConstants* g = MVRGlobalShaderConstants::ms_Singleton;
    return g ? &g->m_MatrixStacks[MVR_MATRIX_MODE_WORLD] : nullptr;
}

inline MVRMatrixStack* PLXCurrentMatrixStack() {
    MVRGlobalShaderConstants* g = MVRGlobalShaderConstants::ms_Singleton;
    return g ? g->m_pCurrentMatrixStack : nullptr;
}

// False, and nothing pushed, without a stack or on a full one.
inline bool PLXPushTransform(MVRMatrixStack* pStack, const MVRMatrix4& pre) {
    if (pStack == nullptr || pStack->m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return false;
    pStack->m_Matrices[pStack->m_iTop + 1] = pre * pStack->Top();
    ++pStack->m_iTop;
    MVRGlobalShaderConstants::ms_Singleton->RefreshCommonShaderConstants();
    return true;
}

// The bottom entry stays.
inline void PLXPopTransform(MVRMatrixStack* pStack) {
    if (pStack == nullptr) return;
    if (pStack->m_iTop > 0) --pStack->m_iTop;
    MVRGlobalShaderConstants::ms_Singleton->RefreshCommonShaderConstants();
}
