/*
 * Draws debug shapes by keeping one mesh per shape at unit size and stretching it through the
 * matrix stack at draw time, so no shape geometry is rebuilt per call. Init fills the five globals
 * through the graphics singleton, and the shape methods draw straight from them, so they work only
 * between Init and Shutdown. A shape method pushes the current stack, edits the new top, refreshes
 * the shader constants, draws, pops and refreshes again. ShowTexture and RenderViewportRect use no
 * unit mesh and send their vertices through MVRImmediateDraw.
 */
#include "graphics/MVRDebugDraw.h"

#include <cmath>

#include "foundation/MVRMemory.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRDrawingStack.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRImmediateMesh.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"

MVRMesh* g_pUnitAABB = nullptr;
MVRMesh* g_pUnitAxis = nullptr;
MVRMesh* g_pUnitSphere = nullptr;
MVRMesh* g_pUnitCylinder = nullptr;
MVRMesh* g_pUnitCone = nullptr;

namespace {

// Position only: the legacy vertex format with no optional element.
constexpr unsigned kPositionOnly = 1;

MVRGraphicsSubSystem& Device() { return *MVRGraphicsSubSystem::ms_Singleton; }

// A solid unit shape, built on the CPU and copied into a mesh bound to the
// default effect.
template <class Build>
MVRMesh* SolidMesh(Build build) {
    // The CPU mesh is scratch data that dies on return; the new mesh goes to the caller, and Init
    // stores it in a global that Shutdown deletes.
    MVRCPUMesh cpu(kPositionOnly);
    build(cpu);
    MVRMesh* pMesh = new MVRMesh(kPositionOnly, Device().m_pDefaultEffect);
    pMesh->Fill(cpu);
    pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_STRIP;
    return pMesh;
}

void Draw(MVRMesh* pMesh) { pMesh->Render(); }

// R: row 1 the direction, rows 0 and 2 completing a basis around it.
MVRMatrix4 DirectionBasis(const MVRVector3& d) {
    MVRMatrix4 r = MVRMatrix4::Identity;
    // The branch keeps the divisor s away from zero for a unit direction: either y and z together
    // are long enough, or x and y hold about half of the squared length or more. Direction (0, 0,
    // 1) comes here with s = 1 and gives rows (0, -1, 0), (0, 0, 1) and (1, 0, 0); the other
    // formula would divide by zero.
    if (std::fabs(d.z) > 0.707f) {
        const float s = std::sqrt(d.y * d.y + d.z * d.z);
        r.GetLocalX() = MVRVector3(0.0f, -d.z / s, d.y / s);
        r.GetLocalZ() = MVRVector3(s, -d.x * d.y / s, -d.x * d.z / s);
    } else {
        // Direction (0, 1, 0) comes here with s = 1 and gives row 0 as (-1, 0, 0) and row 2 as (0,
        // 0, 1).
        const float s = std::sqrt(d.x * d.x + d.y * d.y);
        r.GetLocalX() = MVRVector3(-d.y / s, d.x / s, 0.0f);
        r.GetLocalZ() = MVRVector3(-d.x * d.z / s, -d.y * d.z / s, s);
    }
    r.GetLocalY() = d;
    return r;
}

// Pushes the current stack and sets its top to R × top, scaled by
// (radius, height, radius); false when the stack is full.
bool PlaceAlong(float fHeight, float fRadius, const MVRVector3& direction) {
    // On true the stack is left one level deeper, so the caller has to pop and refresh; on false
    // nothing was pushed and the caller must not pop.
    MVRMatrixStack& stack = mvr_drawing::CurrentStack();
    if (!mvr_drawing::Push(stack)) return false;
    mvr_drawing::PreMultiply(stack, DirectionBasis(direction));
    mvr_drawing::Refresh();
    // The scale comes after the basis so that it acts in the rotated frame: the height stretches
    // along the direction and the radius across it.
    stack.Top().Scale(fRadius, fHeight, fRadius);
    mvr_drawing::Refresh();
    return true;
}

void Screen2DSize(float& fW, float& fH) {
    const MVRPrimaryTarget* pTarget = Device().GetPrimaryTarget();
    fW = pTarget ? static_cast<float>(pTarget->m_iVirtualWidth) : 800.0f;
    fH = pTarget ? static_cast<float>(pTarget->m_iVirtualHeight) : 600.0f;
}

}  // namespace

// The globals are assigned without looking at their old values, so a second Init has to follow a
// Shutdown.
void MVRDebugDraw::Init() {
    {
        MVRImmediateMesh box;
        box.Begin(MVR_RENDER_MODE_LINE_STRIP);
        box.m_Current.m_TexCoord = MVRVector2(0.0f, 0.0f);
        box.m_Current.m_uiColor = 0xFFFFFFFFu;
        // Sixteen points make fifteen segments. A cube's edges cannot be traced in one strip
        // without going back over some, so three segments repeat an edge, such as (1,0,0) to
        // (1,0,1), and twelve distinct edges remain.
        static const float kStrip[16][3] = {
            {0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1},
            {1, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0},
        };
        for (const float* p : kStrip) {
            box.m_Current.m_Position = MVRVector4(p[0], p[1], p[2], 1.0f);
            box.AddCurrentVertex();
        }
        g_pUnitAABB = box.CreateMesh();
    }
    {
        MVRImmediateMesh axis;
        axis.Begin(MVR_RENDER_MODE_LINE_LIST);
        axis.m_Current.m_TexCoord = MVRVector2(0.0f, 0.0f);
        static const uint32_t kColors[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int a = 0; a < 3; ++a) {
            // The colour stays in m_Current while the position changes, so both ends of a line
            // share it and the line has no gradient.
            axis.m_Current.m_uiColor = kColors[a];
            axis.m_Current.m_Position = MVRVector4(0.0f, 0.0f, 0.0f, 1.0f);
            axis.AddCurrentVertex();
            axis.m_Current.m_Position = MVRVector4(a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f, 1.0f);
            axis.AddCurrentVertex();
        }
        g_pUnitAxis = axis.CreateMesh();
    }
    g_pUnitSphere = SolidMesh([](MVRCPUMesh& cpu) { cpu.CreateSphere(1.0f, 20, 20, 1.0f, 1.0f, 1.0f); });
    g_pUnitCylinder = SolidMesh(
        [](MVRCPUMesh& cpu) { cpu.CreateCylinder(1.0f, 1.0f, 1.0f, 25, true, true, true, MVRVector3::j); });
    // The cylinder builder with one radius at 0 gives the cone. RenderCone relies on this mesh
    // being centred on the origin with its narrow end towards -y.
    g_pUnitCone = SolidMesh(
        [](MVRCPUMesh& cpu) { cpu.CreateCylinder(1.0f, 0.0f, 1.0f, 16, true, true, true, MVRVector3::j); });
}

void MVRDebugDraw::Shutdown() {
    MVRDeleteAndClear(g_pUnitCone);
    MVRDeleteAndClear(g_pUnitCylinder);
    MVRDeleteAndClear(g_pUnitAxis);
    MVRDeleteAndClear(g_pUnitAABB);
    MVRDeleteAndClear(g_pUnitSphere);
}

void MVRDebugDraw::RenderAABB(const MVRVector3& vMin, const MVRVector3& vMax) {
    // The material is set before the push and not put back, so it stays changed even when a full
    // stack stops the drawing.
    MVRSetDebugMaterial();
    MVRMatrixStack& stack = mvr_drawing::CurrentStack();
    if (!mvr_drawing::Push(stack)) return;
    // Translating before scaling keeps the offset in unscaled units: for x from 2 to 5 the offset
    // is 2 and the scale 3, so unit corner 0 lands on 2 and corner 1 on 5.
    mvr_drawing::TranslateLocal(stack.Top(), vMin.x, vMin.y, vMin.z);
    mvr_drawing::Refresh();
    stack.Top().Scale(vMax.x - vMin.x, vMax.y - vMin.y, vMax.z - vMin.z);
    mvr_drawing::Refresh();
    if (MVRShaderEffect* pEffect = Device().m_pDefaultEffect) pEffect->Activate();
    Draw(g_pUnitAABB);
    mvr_drawing::Pop(stack);
    // Popping changes only the stack; without this refresh, later drawing would still use the
    // constants of the box's matrix.
    mvr_drawing::Refresh();
}

void MVRDebugDraw::RenderBox(const MVRVector3& size) { RenderBox(size.x, size.y, size.z); }

void MVRDebugDraw::RenderBox(float x, float y, float z) {
    RenderAABB(MVRVector3(-x * 0.5f, -y * 0.5f, -z * 0.5f), MVRVector3(x * 0.5f, y * 0.5f, z * 0.5f));
}

void MVRDebugDraw::RenderAxis(float fLength) {
    MVRSetDebugMaterial();
    MVRGlobalShaderConstants& constants = *MVRGlobalShaderConstants::ms_Singleton;
    MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton;
    // White keeps a texture left by earlier drawing from tinting the axis colours. The binding is
    // not restored afterwards.
    constants.m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pTextures ? pTextures->GetWhite() : nullptr);
    MVRMatrixStack& stack = mvr_drawing::CurrentStack();
    if (!mvr_drawing::Push(stack)) return;
    stack.Top().Scale(fLength, fLength, fLength);
    mvr_drawing::Refresh();
    if (MVRShaderEffect* pEffect = Device().m_pVertexColorTexturedEffect) pEffect->Activate();
    Draw(g_pUnitAxis);
    mvr_drawing::Pop(stack);
    mvr_drawing::Refresh();
}

void MVRDebugDraw::RenderSphere(float fRadius, MVRShaderEffect* pEffect) {
    MVRMatrixStack& stack = mvr_drawing::CurrentStack();
    if (!mvr_drawing::Push(stack)) return;
    stack.Top().Scale(fRadius, fRadius, fRadius);
    mvr_drawing::Refresh();
    // With no default effect either, nothing is activated and the sphere is drawn with whatever is
    // already active.
    if (!pEffect) pEffect = Device().m_pDefaultEffect;
    if (pEffect) pEffect->Activate();
    Draw(g_pUnitSphere);
    mvr_drawing::Pop(stack);
    mvr_drawing::Refresh();
}

void MVRDebugDraw::RenderCylinder(float fHeight, float fRadius, const MVRVector3& direction) {
    if (!PlaceAlong(fHeight, fRadius, direction)) return;
    // The mesh is centred, so no shift is needed: height 4 along a unit direction reaches 2 each
    // way from the origin.
    Draw(g_pUnitCylinder);
    MVRMatrixStack& stack = mvr_drawing::CurrentStack();
    mvr_drawing::Pop(stack);
    mvr_drawing::Refresh();
}

void MVRDebugDraw::RenderCone(float fHeight, float fRadius, const MVRVector3& direction) {
    if (!PlaceAlong(fHeight, fRadius, direction)) return;
    MVRMatrixStack& stack = mvr_drawing::CurrentStack();
    // The shift is in unit-mesh space, after the scale, so it grows with the height: for height 4
    // it moves the cone by 2 along a unit direction, which brings the narrow end from -2 to the
    // origin.
    mvr_drawing::TranslateLocal(stack.Top(), 0.0f, 0.5f, 0.0f);
    mvr_drawing::Refresh();
    Draw(g_pUnitCone);
    mvr_drawing::Pop(stack);
    mvr_drawing::Refresh();
}

void MVRDebugDraw::ShowTexture(MVRTexture* pTexture) {
    MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pTexture);
    float fW, fH;
    Screen2DSize(fW, fH);
    MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    MVRImmediateDraw::Color3f(1.0f, 1.0f, 1.0f);
    // Colour and texture coordinate have to be set before the vertex they belong to. V runs from 1
    // at the bottom to 0 at the top; for an 800 by 600 space the quad spans (0, 0) to (400, 300).
    MVRImmediateDraw::TexCoord2f(1.0f, 1.0f);
    MVRImmediateDraw::Vertex2f(fW * 0.5f, 0.0f);
    MVRImmediateDraw::TexCoord2f(0.0f, 1.0f);
    MVRImmediateDraw::Vertex2f(0.0f, 0.0f);
    MVRImmediateDraw::TexCoord2f(1.0f, 0.0f);
    MVRImmediateDraw::Vertex2f(fW * 0.5f, fH * 0.5f);
    MVRImmediateDraw::TexCoord2f(0.0f, 0.0f);
    MVRImmediateDraw::Vertex2f(0.0f, fH * 0.5f);
    MVRImmediateDraw::End(Device().m_pVertexColorTexturedEffect);
}

void MVRDebugDraw::RenderViewportRect() {
    MVRGlobalShaderConstants& constants = *MVRGlobalShaderConstants::ms_Singleton;
    static const eMVRMatrixMode kPushOrder[3] = {MVR_MATRIX_MODE_WORLD, MVR_MATRIX_MODE_PROJECTION,
                                                 MVR_MATRIX_MODE_VIEW};
    // All three stacks need room; otherwise nothing is drawn or changed.
    for (eMVRMatrixMode mode : kPushOrder)
        if (constants.m_MatrixStacks[mode].m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return;
    // The result of Push can be ignored because the loop above has found room in each stack.
    // Without that check, a failed push would let the identity overwrite the caller's own matrix.
    for (eMVRMatrixMode mode : kPushOrder) {
        constants.SetMatrixMode(mode);
        MVRMatrixStack& stack = mvr_drawing::CurrentStack();
        mvr_drawing::Push(stack);
        stack.Top() = MVRMatrix4::Identity;
        mvr_drawing::Refresh();
    }

    MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    MVRMaterial material;
    material.m_vDiffuseColor = MVRVector4(0.5f, 1.0f, 1.0f, 1.0f);
    material.m_vSpecularColor = MVRVector4(0.4f, 0.4f, 0.4f, 1.0f);
    material.m_vSpecularPowerBumpiness = MVRVector2(64.0f, 0.5f);
    constants.SetMaterial(material);
    MVRImmediateDraw::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    // With three identity matrices these are clip coordinates. The corners are lower left, upper
    // left and upper right, so the triangle covers the upper-left half of the viewport.
    MVRImmediateDraw::Vertex2f(-1.0f, -1.0f);
    MVRImmediateDraw::Vertex2f(-1.0f, 1.0f);
    MVRImmediateDraw::Vertex2f(1.0f, 1.0f);
    MVRImmediateDraw::End(Device().m_pDefaultEffect);

    // The stacks are independent, so the order matters only for the mode left selected: world
    // comes last. The mode that was current on entry is not restored, and neither is the material.
    for (eMVRMatrixMode mode : {MVR_MATRIX_MODE_VIEW, MVR_MATRIX_MODE_PROJECTION, MVR_MATRIX_MODE_WORLD}) {
        constants.SetMatrixMode(mode);
        mvr_drawing::Pop(mvr_drawing::CurrentStack());
        mvr_drawing::Refresh();
    }
}
