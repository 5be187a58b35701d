#pragma once

// The matrix-stack steps of the immediate and debug drawing, on a stack of the
// global shader constants: push (copy the top into the next slot and make it
// the top), pop, and edits of the top in local space. A shape is drawn only
// when its push finds room, so a full stack is never written past and every
// pop matches a push.

#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"

namespace mvr_drawing {

inline MVRMatrixStack& CurrentStack() { return *MVRGlobalShaderConstants::ms_Singleton->m_pCurrentMatrixStack; }

// False (and nothing changed) when the stack has no room for another matrix.
inline bool Push(MVRMatrixStack& stack) {
    if (stack.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return false;
    stack.m_Matrices[stack.m_iTop + 1] = stack.m_Matrices[stack.m_iTop];
    ++stack.m_iTop;
    return true;
}

inline void Pop(MVRMatrixStack& stack) {
    if (stack.m_iTop > 0) --stack.m_iTop;
}

inline void Refresh() { MVRGraphicsSubSystem::ms_Singleton->RefreshCommonShaderConstants(); }

// Row 3 += t.x × row 0 + t.y × row 1 + t.z × row 2: a translation applied
// before the existing transform.
inline void TranslateLocal(MVRMatrix4& m, float x, float y, float z) {
    for (int c = 0; c < 4; ++c) m.m[3][c] += x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c];
}

// top = m × top: m applies to each vertex first.
inline void PreMultiply(MVRMatrixStack& stack, const MVRMatrix4& m) {
    const MVRMatrix4 top = stack.Top();
    stack.Top().Multiply(m, top);
}

}  // namespace mvr_drawing
