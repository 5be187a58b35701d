/*
 * Collects vertices for immediate drawing in one shared triangle batch and one shared line batch,
 * and draws simple shapes through them. Colour and texture coordinate calls only change the
 * current state; each vertex call then copies that state into the batch, and an end call uploads
 * and draws it. The shape helpers either fill the same triangle batch or render meshes that Init
 * has baked from it. Init has to run before anything else here, because nearly every call
 * dereferences the batches without a check.
 */
#include "graphics/MVRImmediateDraw.h"

#include <cmath>
#include <limits>

#include "graphics/MVRDrawingStack.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

MVRShaderEffect* MVRImmediateDraw::m_pPointsShader = nullptr;
MVRVertexDeclaration* MVRImmediateDraw::m_pTexturedColorDeclaration = nullptr;
MVRShaderEffect* MVRImmediateDraw::m_pLinesShader = nullptr;
MVRVertexDeclaration* MVRImmediateDraw::m_pLinesDeclaration = nullptr;

MVRImmediateMesh* g_pDrawMesh = nullptr;
MVRImmediateLinesMesh* g_pLinesMesh = nullptr;
MVRMesh* g_ImmediateDrawFullScreenQuadMesh = nullptr;
MVRMesh* g_pUnitCircleMesh = nullptr;
float g_fPointsSize = 0.0f;

int MVRPackColorComponent(float f) {
    const float v = f * 255.0f;
    // Truncation; values beyond the range of an int (or NaN) saturate instead
    // of being undefined.
    if (!(v > static_cast<float>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    // The largest int becomes 2147483648.0f when converted to float, so a value that passes this
    // test is below 2^31 and the cast below cannot overflow.
    if (!(v < static_cast<float>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

namespace {

// Pack3(1, 0.5, 0) gives 255, 127 and 0, since 127.5 is truncated, and so 0xFFFF7F00. Components
// have to stay in 0 to 1: 2.0 would pack as 510, or 0x1FE, whose ninth bit lands in the
// neighbouring channel.
uint32_t Pack3(float r, float g, float b) {
    return 0xFF000000u | static_cast<uint32_t>(MVRPackColorComponent(r)) << 16 |
           static_cast<uint32_t>(MVRPackColorComponent(g)) << 8 | static_cast<uint32_t>(MVRPackColorComponent(b));
}

// Alpha goes into the top byte although it is the last argument: Pack4(1, 0.5, 0, 0.25) gives
// 0x3FFF7F00, as 63.75 truncates to 63.
uint32_t Pack4(float r, float g, float b, float a) {
    return static_cast<uint32_t>(MVRPackColorComponent(a)) << 24 |
           static_cast<uint32_t>(MVRPackColorComponent(r)) << 16 |
           static_cast<uint32_t>(MVRPackColorComponent(g)) << 8 | static_cast<uint32_t>(MVRPackColorComponent(b));
}

// Appends a vertex at (x, y, z, w) with the current texture coordinate and colour.
void Append(float x, float y, float z, float w) {
    // Only the position is replaced, so the colour and texture coordinate set earlier carry on to
    // later vertices until they are changed.
    g_pDrawMesh->m_Current.m_Position = MVRVector4(x, y, z, w);
    g_pDrawMesh->AddCurrentVertex();
}

void AppendTextured(float u, float v, float x, float y) {
    g_pDrawMesh->m_Current.m_TexCoord = MVRVector2(u, v);
    Append(x, y, 0.0f, 1.0f);
}

// The 2D space of the device's 2D mode: the primary target's virtual screen.
void Screen2DSize(float& fW, float& fH) {
    const MVRPrimaryTarget* pTarget = MVRGraphicsSubSystem::ms_Singleton->GetPrimaryTarget();
    fW = pTarget ? static_cast<float>(pTarget->m_iVirtualWidth) : 800.0f;
    fH = pTarget ? static_cast<float>(pTarget->m_iVirtualHeight) : 600.0f;
}

// Takes the pointer by reference so that the caller's static becomes null and a second call
// returns at once. The platform declaration goes first because it is reachable only through the
// wrapper.
void DeleteDeclaration(MVRVertexDeclaration*& pDeclaration) {
    if (!pDeclaration) return;
    delete pDeclaration->m_pPlatformDeclaration;
    pDeclaration->m_pPlatformDeclaration = nullptr;
    delete pDeclaration;
    pDeclaration = nullptr;
}

// Deleting null does nothing, which makes a repeated call harmless. T must be a complete type here
// for its destructor to run, so the headers of the deleted classes have to stay included.
template <class T>
void DeleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

}  // namespace

// The order matters: each declaration is finished before the meshes, whose constructors fetch it
// through the getters, and the draw mesh must exist before the two shapes are recorded with it.
void MVRImmediateDraw::Init() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton;

    m_pPointsShader = new MVRShaderEffect("points.fx", 0, nullptr, MVR_SHADER_COMPILE_OPTION);

    m_pTexturedColorDeclaration = new MVRVertexDeclaration();
    m_pTexturedColorDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    m_pTexturedColorDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    m_pTexturedColorDeclaration->AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
    // The declaration is created against the device's built-in effect, so that effect must already
    // exist when Init runs.
    m_pTexturedColorDeclaration->m_pPlatformDeclaration =
        pFactory->CreateDeclaration(m_pTexturedColorDeclaration->m_Elements, pDevice->m_pVertexColorTexturedEffect);
    m_pTexturedColorDeclaration->m_uiShaderFlags = m_pTexturedColorDeclaration->CalculateShaderFlags();

    m_pLinesShader = new MVRShaderEffect("lines.fx", 0, nullptr, MVR_SHADER_COMPILE_OPTION);
    m_pLinesDeclaration = new MVRVertexDeclaration();
    m_pLinesDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    m_pLinesDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    m_pLinesDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 0);
    m_pLinesDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_TEXCOORD, 1);
    m_pLinesDeclaration->AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
    // This declaration is matched to the lines effect, which is why that effect is created a few
    // lines earlier.
    m_pLinesDeclaration->m_pPlatformDeclaration =
        pFactory->CreateDeclaration(m_pLinesDeclaration->m_Elements, m_pLinesShader);
    m_pLinesDeclaration->m_uiShaderFlags = m_pLinesDeclaration->CalculateShaderFlags();

    g_pLinesMesh = new MVRImmediateLinesMesh();
    g_pDrawMesh = new MVRImmediateMesh();

    // The full-screen quad over the 800 × 600 space of the 2D mode.
    Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    Color(static_cast<int>(0xFFFFFFFFu));
    // The strip forms two triangles, from vertices 0, 1, 2 and 1, 2, 3, so the corners must
    // alternate between right and left. The v coordinate is 1 at y = 0 and 0 at y = 600.
    AppendTextured(1.0f, 1.0f, 800.0f, 0.0f);
    AppendTextured(0.0f, 1.0f, 0.0f, 0.0f);
    AppendTextured(1.0f, 0.0f, 800.0f, 600.0f);
    AppendTextured(0.0f, 0.0f, 0.0f, 600.0f);
    // CreateMesh fills a separate mesh from the batch, so the batch can be reused for the circle
    // straight away.
    g_ImmediateDrawFullScreenQuadMesh = CreateMesh();

    // The unit circle: sixteen triangles around the origin; the texture
    // coordinate stays (0, 0), that of the quad's last vertex.
    Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    Color(static_cast<int>(0xFFFFFFFFu));
    // One step is 22.5 degrees. The first triangle is (0, 0), (1, 0), (0.924, 0.383), and the
    // sixteen triangles make 48 unindexed vertices.
    const float kStep = 2.0f * 3.14159265358979f / 16.0f;
    for (int i = 0; i < 16; ++i) {
        const float a0 = static_cast<float>(i) * kStep, a1 = static_cast<float>(i + 1) * kStep;
        Append(0.0f, 0.0f, 0.0f, 1.0f);
        Append(std::cos(a0), std::sin(a0), 0.0f, 1.0f);
        Append(std::cos(a1), std::sin(a1), 0.0f, 1.0f);
    }
    g_pUnitCircleMesh = CreateMesh();
}

// Meshes are released before the declarations they were built with, so no mesh outlives its vertex
// layout.
void MVRImmediateDraw::Shutdown() {
    DeleteAndClear(g_ImmediateDrawFullScreenQuadMesh);
    DeleteAndClear(g_pLinesMesh);
    DeleteAndClear(g_pDrawMesh);
    DeleteAndClear(g_pUnitCircleMesh);
    DeleteAndClear(m_pLinesShader);
    DeleteAndClear(m_pPointsShader);
    DeleteDeclaration(m_pLinesDeclaration);
    DeleteDeclaration(m_pTexturedColorDeclaration);
}

// --- batch -------------------------------------------------------------------

void MVRImmediateDraw::Begin(eMVRRenderMode mode) { g_pDrawMesh->Begin(mode); }

void MVRImmediateDraw::Color3f(float r, float g, float b) { g_pDrawMesh->m_Current.m_uiColor = Pack3(r, g, b); }

void MVRImmediateDraw::Color3fv(const float* p) { Color3f(p[0], p[1], p[2]); }

void MVRImmediateDraw::Color4f(float r, float g, float b, float a) {
    g_pDrawMesh->m_Current.m_uiColor = Pack4(r, g, b, a);
}

void MVRImmediateDraw::Color4fv(const float* p) { Color4f(p[0], p[1], p[2], p[3]); }

void MVRImmediateDraw::Color(int iColor) { g_pDrawMesh->m_Current.m_uiColor = static_cast<uint32_t>(iColor); }

void MVRImmediateDraw::TexCoord2f(float u, float v) { g_pDrawMesh->m_Current.m_TexCoord = MVRVector2(u, v); }

void MVRImmediateDraw::TexCoord2fv(const float* p) { TexCoord2f(p[0], p[1]); }

void MVRImmediateDraw::Vertex2f(float x, float y) { Append(x, y, 0.0f, 1.0f); }

void MVRImmediateDraw::Vertex2fv(const float* p) { Append(p[0], p[1], 0.0f, 1.0f); }

void MVRImmediateDraw::Vertex3f(float x, float y, float z) { Append(x, y, z, 1.0f); }

void MVRImmediateDraw::Vertex3fv(const float* p) { Append(p[0], p[1], p[2], 1.0f); }

void MVRImmediateDraw::Vertex4f(float x, float y, float z, float w) { Append(x, y, z, w); }

void MVRImmediateDraw::Vertex4fv(const float* p) { Append(p[0], p[1], p[2], p[3]); }

void MVRImmediateDraw::End() { g_pDrawMesh->End(); }

void MVRImmediateDraw::End(MVRShaderEffect* pEffect) { g_pDrawMesh->End(pEffect); }

MVRMesh* MVRImmediateDraw::CreateMesh() { return g_pDrawMesh->CreateMesh(); }

// --- lines -------------------------------------------------------------------

void MVRImmediateDraw::BeginLines(float fWidth) {
    g_pLinesMesh->m_pCPUMesh->Clear();
    g_pLinesMesh->m_bWaiting = true;
    g_pLinesMesh->m_bStrip = false;
    g_pLinesMesh->m_fLineWidth = fWidth;
}

void MVRImmediateDraw::BeginLineStrips(float fWidth) {
    BeginLines(fWidth);
    // Has to follow BeginLines, which resets the flag to false.
    g_pLinesMesh->m_bStrip = true;
}

void MVRImmediateDraw::LineColor3f(float r, float g, float b) { g_pLinesMesh->m_uiCurrentColor = Pack3(r, g, b); }

void MVRImmediateDraw::LineColor3fv(const float* p) { LineColor3f(p[0], p[1], p[2]); }

void MVRImmediateDraw::LineColor4f(float r, float g, float b, float a) {
    g_pLinesMesh->m_uiCurrentColor = Pack4(r, g, b, a);
}

void MVRImmediateDraw::LineColor4fv(const float* p) { LineColor4f(p[0], p[1], p[2], p[3]); }

void MVRImmediateDraw::LineColor(int iColor) { g_pLinesMesh->m_uiCurrentColor = static_cast<uint32_t>(iColor); }

// The first vertex only starts a segment. Given A, B, C, D, separate lines produce AB and CD,
// while a strip produces AB, BC and CD. A start vertex left without a partner adds nothing to the
// batch.
void MVRImmediateDraw::LineVertex3f(float x, float y, float z) {
    MVRImmediateLinesMesh& lines = *g_pLinesMesh;
    MVRVector3 v(x, y, z);
    if (lines.m_bWaiting) {
        lines.m_bWaiting = false;
    } else {
        // AddLine reads the previous and current colours from the mesh, so it must run before the
        // previous colour is overwritten below.
        lines.AddLine(lines.m_vPreviousPosition, v);
        if (!lines.m_bStrip) lines.m_bWaiting = true;
    }
    // Recorded for start vertices too, so that the next segment begins with the colour and
    // position that were current here.
    lines.m_uiPreviousColor = lines.m_uiCurrentColor;
    lines.m_vPreviousPosition = v;
}

void MVRImmediateDraw::LineVertex3fv(const float* p) { LineVertex3f(p[0], p[1], p[2]); }

// The null effect makes the lines mesh choose the lines effect itself.
void MVRImmediateDraw::EndLines(int iWidth, int iHeight) { g_pLinesMesh->End(iWidth, iHeight, nullptr); }

MVRIndexedMesh* MVRImmediateDraw::CreateLinesMesh() { return g_pLinesMesh->CreateMesh(); }

// --- points ------------------------------------------------------------------

void MVRImmediateDraw::BeginPoints(float fSize) {
    g_fPointsSize = fSize;
    Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
}

void MVRImmediateDraw::SetPointsSize(float fSize) { g_fPointsSize = fSize; }

void MVRImmediateDraw::PointVertex3f(float, float, float) {}

void MVRImmediateDraw::PointVertex3fv(const float*) {}

void MVRImmediateDraw::EndPoints() { End(m_pPointsShader); }

// --- shapes ------------------------------------------------------------------

void MVRImmediateDraw::RenderFullScreenQuad(MVRShaderEffect* pEffect) {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // With a null effect, the quad is drawn with whatever effect is already active.
    if (pEffect) pEffect->Activate();
    pDevice->Begin2DMode();
    g_ImmediateDrawFullScreenQuadMesh->Render();
    pDevice->End2DMode();
}

// Uses the shared batch, so a batch that is still being collected is discarded, and the current
// colour is left white. A rectangle of (0, 0, 1, 1) gives the same texture coordinates as the quad
// made in Init.
void MVRImmediateDraw::RenderFullScreenTexturedQuad(MVRShaderEffect* pEffect, const MVRVector4& rect) {
    float fW, fH;
    Screen2DSize(fW, fH);
    Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    Color(static_cast<int>(0xFFFFFFFFu));
    AppendTextured(rect.z, rect.w, fW, 0.0f);
    AppendTextured(rect.x, rect.w, 0.0f, 0.0f);
    AppendTextured(rect.z, rect.y, fW, fH);
    AppendTextured(rect.x, rect.y, 0.0f, fH);
    End(pEffect);
}

// Restarts the shared batch as well, so it must not be called between another Begin and its End.
// The v coordinate is 1 at y = -1 and 0 at y = 1.
void MVRImmediateDraw::RenderUnitQuad(MVRShaderEffect* pEffect) {
    Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
    Color(static_cast<int>(0xFFFFFFFFu));
    AppendTextured(1.0f, 1.0f, 1.0f, -1.0f);
    AppendTextured(0.0f, 1.0f, -1.0f, -1.0f);
    AppendTextured(1.0f, 0.0f, 1.0f, 1.0f);
    AppendTextured(0.0f, 0.0f, -1.0f, 1.0f);
    End(pEffect);
}

void MVRImmediateDraw::BillBoardCornerVertex(const MVRVector3& right, const MVRVector3& up, float fSize,
                                             const MVRVector3& centre, unsigned uiCorner, MVRColor3& color) {
    static const float kCorners[4][4] = {
        // offset x, offset y, u, v
        {-1.0f, 1.0f, 0.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, -1.0f, 1.0f, 0.0f},
        {-1.0f, -1.0f, 0.0f, 0.0f},
    };
    // Keeps the table lookup below in bounds, and leaves the current colour and texture coordinate
    // unchanged for an invalid corner.
    if (uiCorner > 3) return;
    const float* k = kCorners[uiCorner];
    g_pDrawMesh->m_Current.m_uiColor = Pack3(color.r, color.g, color.b);
    g_pDrawMesh->m_Current.m_TexCoord = MVRVector2(k[2], k[3]);
    // With right (1, 0, 0), up (0, 1, 0), size 2 and centre (5, 5, 0), corner 0 has offsets -2 and
    // 2 and lands at (3, 7, 0) with texture coordinate (0, 1).
    const float sx = k[0] * fSize, sy = k[1] * fSize;
    Append(centre.x + right.x * sx + up.x * sy, centre.y + right.y * sx + up.y * sy,
           centre.z + right.z * sx + up.z * sy, 1.0f);
}

void MVRImmediateDraw::BillBoardQuad(const MVRVector3& right, const MVRVector3& up, float fSize,
                                     const MVRVector3& centre, MVRColor3& color) {
    // Corners 0 and 2 are sent twice because the batch has no indices. The caller must have begun
    // a triangle list; a strip would join these six vertices differently.
    for (unsigned uiCorner : {0u, 1u, 2u, 0u, 2u, 3u})
        BillBoardCornerVertex(right, up, fSize, centre, uiCorner, color);
}

void MVRImmediateDraw::BillBoardCircle(const MVRVector3& xAxis, const MVRVector3& yAxis, const MVRVector3& zAxis,
                                       float fRadius) {
    // Starting from the identity keeps the fourth row and column unchanged, so the loop adds only
    // rotation and scale: each axis times the radius fills one row.
    MVRMatrix4 m = MVRMatrix4::Identity;
    const MVRVector3* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = axes[r]->v[c] * fRadius;
    MVRMatrixStack& stack = mvr_drawing::CurrentStack();
    // Returning on a failed push leaves the stack as it was; going on would make the Pop below
    // remove an entry that belongs to the caller.
    if (!mvr_drawing::Push(stack)) return;
    mvr_drawing::PreMultiply(stack, m);
    mvr_drawing::Refresh();
    g_pUnitCircleMesh->Render();
    mvr_drawing::Pop(stack);
    // The stack is refreshed again after the pop, just as after the multiply, so that later draws
    // do not keep the circle's matrix.
    mvr_drawing::Refresh();
}
