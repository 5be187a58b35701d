/*
 * Draws two overlays, a frame rate text and an axis tripod that turns with the main camera. Both
 * build their font in Render when it is needed and keep it until its name or size changes or the
 * engine restarts. Render first checks its switches and the engine objects it needs, so an overlay
 * that is off creates no font and pushes no state. After that, pushed states and matrices are
 * popped before it returns.
 */
#include "chart/scene/PLXOverlayEntities.h"

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"
#include "engine/MVREngine.h"
#include "engine/MVRFont.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"

namespace {

// Truncates and does not round: 0.5 gives 127.5 and so 127. The limits come first because
// converting a NaN, negative or too large float to unsigned is undefined.
unsigned Channel(float f) {
    if (!(f > 0.0f)) return 0;   // NaN and negatives
    if (f >= 1.0f) return 255;
    return static_cast<unsigned>(f * 255.0f);
}

// The limits on the size apply only to the font made here; the entity keeps the size as it was
// set.
std::unique_ptr<MVRFont> MakeOverlayFont(const std::string& strName, unsigned uiSize) {
    return std::make_unique<MVRFont>(strName.c_str(), PLXOverlayFontPixelSize(uiSize), MVR_FONT_STYLE_REGULAR,
                                     MVR_FONT_ATLAS_PLAIN);
}

// Stores a font setting; true when it changed, so that the font is dropped.
bool StoreFontName(std::string& rstrName, const char* pName) {
    // Names are compared by content after null becomes empty, so setting the same name again keeps
    // the existing font.
    const std::string strNew = pName ? pName : "";
    if (strNew == rstrName) return false;
    rstrName = strNew;
    return true;
}

bool StoreFontSize(unsigned& ruiSize, unsigned uiSize) {
    if (uiSize == ruiSize) return false;
    ruiSize = uiSize;
    return true;
}

}  // namespace

unsigned PLXOverlayFontPixelSize(unsigned uiSize) {
    if (uiSize < 1) return 1;
    if (uiSize > 256) return 256;
    return uiSize;
}

// For example, (1, 0.5, 0) gives 0xFFFF7F00: opaque alpha, then 255, 127 and 0.
unsigned PLXOverlayColorWord(const MVRColor3& c) {
    return 0xFF000000u | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}

// ---- frame rate ----

PLXFpsEntity::PLXFpsEntity() : m_strFontName("arial"), m_uiFontSize(32), m_TextColor(1, 1, 1) {}

// Defined here because the header only forward-declares MVRFont, and unique_ptr needs the full
// type to delete it.
PLXFpsEntity::~PLXFpsEntity() = default;

void PLXFpsEntity::InvalidateFont() { m_pFont.reset(); }

void PLXFpsEntity::SetFontName(const char* pName) {
    if (StoreFontName(m_strFontName, pName)) InvalidateFont();
}

void PLXFpsEntity::SetFontSize(unsigned uiSize) {
    if (StoreFontSize(m_uiFontSize, uiSize)) InvalidateFont();
}

// The font is dropped rather than carried across the restart; the next Render that gets past its
// checks makes a new one.
void PLXFpsEntity::OnEngineRestart() {
    InvalidateFont();
    PLXSceneEntity::OnEngineRestart();
}

void PLXFpsEntity::Render() {
    PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (!pCallbacks || !pCallbacks->GetDrawFps() || !pDevice || !MVREngine::ms_Singleton) return;
    if (!m_pFont) m_pFont = MakeOverlayFont(m_strFontName, m_uiFontSize);
    PLXImmediateDraw::PushBlendState(pDevice->m_BlendStates[2]);
    m_pFont->Begin(false);
    m_pFont->RenderText(PLXOverlayColorWord(m_TextColor), 0.0f, 0.0f, "%d", MVREngine::ms_Singleton->CalculateFPS());
    m_pFont->End();
    PLXImmediateDraw::PopBlendState();
}

// ---- gizmo ----

PLXXyzGizmoEntity::PLXXyzGizmoEntity()
    : m_fAxisLength(30.0f),
      m_fCornerDistance(50.0f),
      m_fLineThickness(3.0f),
      m_bOverrideEnable(false),
      m_strFontName("arial"),
      m_uiFontSize(8),
      m_strX("X"),
      m_XColor(1, 0, 0),
      m_strY("Y"),
      m_YColor(0, 1, 0),
      m_strZ("Z"),
      m_ZColor(0, 0, 1) {}

PLXXyzGizmoEntity::~PLXXyzGizmoEntity() = default;

void PLXXyzGizmoEntity::InvalidateFont() { m_pFont.reset(); }

void PLXXyzGizmoEntity::SetLabelsFontName(const char* pName) {
    if (StoreFontName(m_strFontName, pName)) InvalidateFont();
}

void PLXXyzGizmoEntity::SetLabelsFontSize(unsigned uiSize) {
    if (StoreFontSize(m_uiFontSize, uiSize)) InvalidateFont();
}

void PLXXyzGizmoEntity::OnEngineRestart() {
    InvalidateFont();
    PLXSceneEntity::OnEngineRestart();
}

void PLXXyzGizmoEntity::Render() {
    PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks();
    // The override flag works even when there are no callbacks at all.
    const bool bSwitch = pCallbacks && pCallbacks->GetDrawXyzGizmo();
    if (!bSwitch && !m_bOverrideEnable) return;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* g = MVRGlobalShaderConstants::ms_Singleton;
    PLXSceneWorld* pWorld = PLXSceneWorld::GetActiveWorld();
    MVRCamera* pCamera = pWorld ? pWorld->GetMainCamera() : nullptr;
    if (!pDevice || !g || !pCamera) return;
    MVRMatrixStack& stack = g->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    // One free slot is needed for the copy pushed below. The test stands before the font and the
    // pushes, so returning here leaves nothing to undo.
    if (stack.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return;
    if (!m_pFont) m_pFont = MakeOverlayFont(m_strFontName, m_uiFontSize);

    // The camera's rotation only, mirrored as the world mirrors its axes.
    MVRMatrix4 R = pCamera->GetViewMatrix();
    // Row 3 holds the translation; clearing it makes the tripod turn with the camera but not move
    // with it.
    R.m[3][0] = 0.0f;
    R.m[3][1] = 0.0f;
    R.m[3][2] = 0.0f;
    const MVRVector3 scale = pWorld->GetGlobalScale();
    R.Scale(scale.x, scale.y, scale.z);

    // The changes below are made to a copy of the top matrix, so lowering m_iTop at the end brings
    // the caller's matrix back unchanged.
    stack.m_Matrices[stack.m_iTop + 1] = stack.Top();
    ++stack.m_iTop;
    MVRMatrix4& top = stack.Top();
    const float d = m_fCornerDistance;
    // Moves the origin along the matrix's own X and Y axes: with an identity matrix and the
    // default distance of 50 it lands at (50, 50, 0).
    for (int c = 0; c < 3; ++c) top.m[3][c] += d * top.m[0][c] + d * top.m[1][c];
    g->RefreshCommonShaderConstants();
    // With the translation in row 3, the left factor acts first: the axes turn about their own
    // origin and are then moved to the corner. The other order would swing the whole tripod around
    // the 2D origin.
    top = R * top;
    g->RefreshCommonShaderConstants();

    PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[2]);
    const float L = m_fAxisLength;
    PLXImmediateDraw::BeginLines(m_fLineThickness, true);
    const struct { const MVRColor3& c; float x, y, z; } axes[3] = {
        {m_XColor, L, 0.0f, 0.0f}, {m_YColor, 0.0f, L, 0.0f}, {m_ZColor, 0.0f, 0.0f, L}};
    for (const auto& a : axes) {
        PLXImmediateDraw::LineColor3f(a.c.r, a.c.g, a.c.b);
        PLXImmediateDraw::LineVertex3f(0.0f, 0.0f, 0.0f);
        PLXImmediateDraw::LineVertex3f(a.x, a.y, a.z);
    }
    PLXImmediateDraw::EndLines();

    // Puts the labels beyond the axis tips: by default 8 + 30 = 38, against tips at 30.
    const float offset = static_cast<float>(m_uiFontSize) + L;
    PLXImmediateDraw::PushBlendState(pDevice->m_BlendStates[2]);
    m_pFont->BeginBillboard(MVRVector3::i, MVRVector3::j);
    m_pFont->RenderText(m_strX.c_str(), PLXOverlayColorWord(m_XColor), offset, 0.0f, MVRVector4::Zero);
    m_pFont->RenderText(m_strY.c_str(), PLXOverlayColorWord(m_YColor), 0.0f, offset, MVRVector4::Zero);
    m_pFont->End();
    // RenderText places text by x and y only, so the Z label gets its offset by moving the matrix
    // along its own Z axis. This has to follow the X and Y labels, which are placed with the
    // unmoved matrix.
    for (int c = 0; c < 3; ++c) top.m[3][c] += offset * top.m[2][c];
    g->RefreshCommonShaderConstants();
    m_pFont->BeginBillboard(MVRVector3(-1.0f, 0.0f, 0.0f), MVRVector3::j);
    m_pFont->RenderText(m_strZ.c_str(), PLXOverlayColorWord(m_ZColor), 0.0f, 0.0f, MVRVector4::Zero);
    m_pFont->End();

    // The refresh after the pop hands the restored matrix to the shader constants; later draws
    // would otherwise still use the tripod's. The states are popped in the reverse order of their
    // pushes.
    --stack.m_iTop;
    g->RefreshCommonShaderConstants();
    PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopRasterizerState();
}
