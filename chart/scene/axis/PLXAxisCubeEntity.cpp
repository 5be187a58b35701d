/*
 * Keeps the chart's axis box in step with its settings and the camera. Update hands the axis
 * descriptors and fonts to three plane entities and re-places their walls when the box size or
 * handedness differs from the last stored one. UpdateVisibility then turns the camera direction,
 * or a projection test using the wall matrices Update prepared, into two flags per wall, facing
 * and visible, and copies them to the planes. The planes hold raw pointers to fonts owned here, so
 * a font may only be replaced where those pointers are renewed or cleared as well. The walls and
 * their texts belong to the planes; Render here only publishes the box's footprint.
 */
#include "chart/scene/axis/PLXAxisCubeEntity.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/axis/PLXAxisPlaneCalculator.h"
#include "chart/scene/axis/PLXAxisPlaneEntity.h"
#include "chart/scene/axis/PLXAxisPlaneTextRenderer.h"
#include "engine/MVRCamera.h"
#include "engine/MVRFont.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"

// Both limits are tested before the cast because converting a negative, NaN or too large float to
// unsigned is undefined. A size of 12.7 gives 12, and 0.5 gives 1.
unsigned PLXAxisFontPixelSize(float fSize) {
    if (!(fSize >= 1.0f)) return 1;   // NaN and sizes below 1
    if (fSize >= 256.0f) return 256;
    return static_cast<unsigned>(fSize);
}

// A 3-4-5 triangle has s = 6 and the area sqrt(6 * 3 * 2 * 1) = 6. The order of the corners does
// not matter, so the result carries no winding; TestCameraFacing takes that from a cross product.
float CalculateTriangleArea(float x1, float y1, float x2, float y2, float x3, float y3) {
    const float l1 = std::hypot(x2 - x1, y2 - y1);
    const float l2 = std::hypot(x3 - x2, y3 - y2);
    const float l3 = std::hypot(x1 - x3, y1 - y3);
    const float s = (l1 + l2 + l3) * 0.5f;
    return std::sqrt(s * (s - l1) * (s - l2) * (s - l3));
}

PLXAxisCubeEntity::PLXAxisCubeEntity()
    : m_fSizeX(0.0f),
      m_fSizeY(0.0f),
      m_fSizeZ(0.0f),
      m_bLeftHanded(false),
      m_Descriptor(),
      m_pXAxisDesc(&m_Descriptor.m_xAxisDesc),
      m_pYAxisDesc(&m_Descriptor.m_yAxisDesc),
      m_pZAxisDesc(&m_Descriptor.m_zAxisDesc),
      m_pFontX(),
      m_pFontY(),
      m_pFontZ(),
      m_abFacing(),
      m_abVisible{true, true, true, true, true, true},
      m_iPlaneVisibilityMode(0),
      m_pPlaneXY(),
      m_pPlaneZY(),
      m_pPlaneXZ(),
      m_Calculator() {
    // The planes are made in the body because m_Calculator is declared after them: in the
    // initialiser list they would be given a calculator that is not constructed yet. The child
    // list gets raw pointers while the unique_ptr members keep ownership.
    m_pPlaneXZ = std::make_unique<PLXAxisPlaneEntity>(PLX_AXIS_PLANE_XZ, m_Descriptor, m_Calculator);
    AddChildEntityInternal(m_pPlaneXZ.get());
    m_pPlaneZY = std::make_unique<PLXAxisPlaneEntity>(PLX_AXIS_PLANE_ZY, m_Descriptor, m_Calculator);
    AddChildEntityInternal(m_pPlaneZY.get());
    m_pPlaneXY = std::make_unique<PLXAxisPlaneEntity>(PLX_AXIS_PLANE_XY, m_Descriptor, m_Calculator);
    AddChildEntityInternal(m_pPlaneXY.get());
    // Without a graphics device the fonts stay null, which RequiresFontChange reports as a needed
    // change, so the first Update of a visible cube with a device makes them.
    if (MVRGraphicsSubSystem::ms_Singleton) {
        m_pFontX = MakeFont(m_pXAxisDesc->m_TextStyle);
        m_pFontY = MakeFont(m_pYAxisDesc->m_TextStyle);
        m_pFontZ = MakeFont(m_pZAxisDesc->m_TextStyle);
    }
    m_iPlaneVisibilityMode = m_Descriptor.m_ePlaneVisibilityMode;
}

// Planes first (XZ, ZY, XY), then the fonts (Z, Y, X); the calculator and
// the descriptor copy go with the members after that.
PLXAxisCubeEntity::~PLXAxisCubeEntity() {
    // Left to implicit destruction, the calculator, as the last declared member, would go before
    // the planes that were constructed with it.
    m_pPlaneXZ.reset();
    m_pPlaneZY.reset();
    m_pPlaneXY.reset();
    DropFonts();
}

void PLXAxisCubeEntity::DropFonts() {
    m_pFontZ.reset();
    m_pFontY.reset();
    m_pFontX.reset();
}

// The size must pass through the same function that RequiresFontChange compares with. With a style
// size of 12.7 both sides then say 12 and the font is kept; comparing with the raw size would
// rebuild it on every Update.
std::unique_ptr<MVRFont> PLXAxisCubeEntity::MakeFont(const PLXTextStyle& style) {
    return std::make_unique<MVRFont>(style.m_strFont.c_str(), PLXAxisFontPixelSize(style.m_fSize),
                                     MVR_FONT_STYLE_REGULAR, MVR_FONT_ATLAS_PLAIN);
}

bool PLXAxisCubeEntity::RequiresFontChange(const PLXTextStyle* pStyle, const MVRFont* pFont) {
    if (!pFont) return true;
    if (pFont->GetSize() != PLXAxisFontPixelSize(pStyle->m_fSize)) return true;
    return pFont->GetFaceName() != pStyle->m_strFont;
}

// Copies into the existing descriptor, so m_pXAxisDesc, m_pYAxisDesc and m_pZAxisDesc keep
// pointing at valid axis settings. Fonts and walls are not touched here; the next Update finds the
// differences by comparison.
void PLXAxisCubeEntity::SetDescriptor(const PLXAxisCubeDescriptor& desc) {
    if (&desc == &m_Descriptor) return;
    m_Descriptor.m_bIsAxisCubeVisible = desc.m_bIsAxisCubeVisible;
    m_Descriptor.m_xAxisDesc = desc.m_xAxisDesc;
    m_Descriptor.m_yAxisDesc = desc.m_yAxisDesc;
    m_Descriptor.m_zAxisDesc = desc.m_zAxisDesc;
    m_Descriptor.m_ePlaneVisibilityMode = desc.m_ePlaneVisibilityMode;
    m_Descriptor.m_eZxPlaneDrawLabelsMode = desc.m_eZxPlaneDrawLabelsMode;
    m_Descriptor.m_eXyPlaneDrawLabelsMode = desc.m_eXyPlaneDrawLabelsMode;
    m_Descriptor.m_eZyPlaneDrawLabelsMode = desc.m_eZyPlaneDrawLabelsMode;
}

void PLXAxisCubeEntity::Update(float fDeltaTime) {
    // A hidden cube skips the base class update too. Nothing is lost: fonts and sizes are compared
    // with the stored state, so changes made meanwhile are picked up by the first Update after the
    // cube is shown again.
    if (!m_Descriptor.m_bIsAxisCubeVisible) return;
    m_pPlaneXY->m_pFirstAxisDesc = m_pXAxisDesc;
    m_pPlaneXY->m_pSecondAxisDesc = m_pYAxisDesc;
    m_pPlaneZY->m_pFirstAxisDesc = m_pZAxisDesc;
    m_pPlaneZY->m_pSecondAxisDesc = m_pYAxisDesc;
    m_pPlaneXZ->m_pFirstAxisDesc = m_pXAxisDesc;
    m_pPlaneXZ->m_pSecondAxisDesc = m_pZAxisDesc;
    m_iPlaneVisibilityMode = m_Descriptor.m_ePlaneVisibilityMode;

    // Holds references, so the loop below replaces the font members themselves and not copies.
    struct FontSlot {
        std::unique_ptr<MVRFont>& pFont;
        const PLXTextStyle& style;
    };
    FontSlot fonts[3] = {{m_pFontX, m_pXAxisDesc->m_TextStyle},
                         {m_pFontY, m_pYAxisDesc->m_TextStyle},
                         {m_pFontZ, m_pZAxisDesc->m_TextStyle}};
    // Fonts are made only while the graphics device exists (a world may
    // update its entities before the first init): one made without the
    // engine's files would keep no face after the engine starts.
    const bool bDevice = MVRGraphicsSubSystem::ms_Singleton != nullptr;
    for (FontSlot& f : fonts) {
        if (!RequiresFontChange(&f.style, f.pFont.get()) || !bDevice) continue;
        // The old font is released before its successor is made, so the two never exist together.
        // The planes' raw pointers dangle from here until they are renewed after the loop.
        f.pFont.reset();
        f.pFont = MakeFont(f.style);
    }
    // Renewed on every Update, since the loop may have replaced a font. The pairs must match the
    // descriptors handed down above: XY takes X and Y, ZY takes Z and Y, XZ takes X and Z.
    m_pPlaneXY->m_pFirstFont = m_pFontX.get();
    m_pPlaneXZ->m_pFirstFont = m_pFontX.get();
    m_pPlaneXY->m_pSecondFont = m_pFontY.get();
    m_pPlaneZY->m_pSecondFont = m_pFontY.get();
    m_pPlaneXZ->m_pSecondFont = m_pFontZ.get();
    m_pPlaneZY->m_pFirstFont = m_pFontZ.get();

    PLXSceneWorld* pWorld = PLXSceneWorld::GetActiveWorld();
    // With no active world the last known handedness stays, so its absence alone does not cause
    // the walls to be placed again.
    const bool bLeft = pWorld ? pWorld->IsLeftHanded() : m_bLeftHanded;
    const float sx = m_pXAxisDesc->m_fRangeSize;
    const float sy = m_pYAxisDesc->m_fRangeSize;
    const float sz = m_pZAxisDesc->m_fRangeSize;
    // Written as "not equal" so that a NaN always counts as a change.
    if (!(sx == m_fSizeX) || !(sy == m_fSizeY) || !(sz == m_fSizeZ) || bLeft != m_bLeftHanded) {
        // Stored before the call because UpdateTransforms reads these members. They start at 0, so
        // a default range size of 250 already counts as a change on the first Update.
        m_fSizeX = sx;
        m_fSizeY = sy;
        m_fSizeZ = sz;
        m_bLeftHanded = bLeft;
        UpdateTransforms();
    }
    // Called last, so that the child planes have their new descriptors, fonts and matrices before
    // the base class runs its update.
    PLXSceneEntity::Update(fDeltaTime);
}

// Works on a local calculator that gets the box size first, since the matrices and extents taken
// from it depend on that size. The projection test in UpdateVisibility reads these matrices, so it
// gives useful results only after this has run.
void PLXAxisCubeEntity::UpdateTransforms() {
    PLXAxisPlaneCalculator calc;
    calc.SetSize(m_fSizeX, m_fSizeY, m_fSizeZ);
    calc.ApplyTransformPositiveXY(m_pPlaneXY->m_PositiveWallMatrix);
    calc.ApplyTransformNegativeXY(m_pPlaneXY->m_NegativeWallMatrix);
    m_pPlaneXY->m_fWidth = calc.GetWidthXY();
    m_pPlaneXY->m_fHeight = calc.GetHeightXY();
    calc.ApplyTransformPositiveZY(m_pPlaneZY->m_PositiveWallMatrix);
    calc.ApplyTransformNegativeZY(m_pPlaneZY->m_NegativeWallMatrix);
    m_pPlaneZY->m_fWidth = calc.GetWidthZY();
    m_pPlaneZY->m_fHeight = calc.GetHeightZY();
    calc.ApplyTransformPositiveXZ(m_pPlaneXZ->m_PositiveWallMatrix);
    calc.ApplyTransformNegativeXZ(m_pPlaneXZ->m_NegativeWallMatrix);
    m_pPlaneXZ->m_fWidth = calc.GetWidthXZ();
    m_pPlaneXZ->m_fHeight = calc.GetHeightXZ();
}

// Compares a wall with a reference of the same edge lengths that is turned square to the camera.
// Both are projected with V; the outputs say how much the wall shrinks against the reference, and
// the return value says which way its edges turn on the screen. The signs of a and b matter:
// negating one mirrors that edge and flips the turn.
bool PLXAxisCubeEntity::TestCameraFacing(const MVRMatrix4& V, const MVRMatrix4& W, float a, float b, float& fRatio,
                                         float& fScaleX, float& fScaleY) {
    const MVRVector3 O = W.TransformCoordinate(MVRVector3(0.0f, 0.0f, 0.0f));
    const MVRVector3 X = W.TransformCoordinate(MVRVector3(a, 0.0f, 0.0f));
    const MVRVector3 Y = W.TransformCoordinate(MVRVector3(0.0f, b, 0.0f));
    // The world's x and y axes serve as the reference directions when there is no main camera.
    MVRVector3 s(1.0f, 0.0f, 0.0f), u(0.0f, 1.0f, 0.0f);
    PLXSceneWorld* pWorld = PLXSceneWorld::GetActiveWorld();
    if (MVRCamera* pCamera = pWorld ? pWorld->GetMainCamera() : nullptr) {
        MVRVector3 f;
        f.Subtract(pCamera->m_At, pCamera->m_Loc);
        f.Normalize();
        s.Cross(pCamera->m_Up, f);
        s.Normalize();
        u.Cross(f, s);
        u.Normalize();
    }
    // The reference starts from the wall's own origin, so both share the same projected corner and
    // differ only in the direction of their edges.
    const MVRVector3 P1(O.x + s.x * a, O.y + s.y * a, O.z + s.z * a);
    const MVRVector3 P2(O.x + u.x * b, O.y + u.y * b, O.z + u.z * b);
    const MVRVector3 o = V.TransformCoordinate(O), x = V.TransformCoordinate(X), y = V.TransformCoordinate(Y);
    const MVRVector3 p1 = V.TransformCoordinate(P1), p2 = V.TransformCoordinate(P2);
    // Gives the squared distance in the projected plane and ignores depth. The two scales are
    // therefore squared ratios: an edge that appears half as long as its reference yields 0.25.
    auto d2 = [](const MVRVector3& p, const MVRVector3& q) {
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    fScaleX = d2(x, o) / d2(p1, o);
    fScaleY = d2(y, o) / d2(p2, o);
    // Triangles are enough: each is half of the parallelogram spanned by its two edges, and the
    // halves cancel in the ratio.
    const float wall = CalculateTriangleArea(o.x, o.y, x.x, x.y, y.x, y.y);
    const float ref = CalculateTriangleArea(o.x, o.y, p1.x, p1.y, p2.x, p2.y);
    // std::fmin returns the other operand when one is NaN, so a 0/0 from two collapsed triangles
    // gives 1.
    fRatio = std::fmin(1.0f, wall / ref);
    // The sign of the cross product of the projected edges. With o = (0,0), x = (1,0) and y =
    // (0,-1) it is -1 and the wall counts as visible; with y = (0,1) it is +1 and it does not.
    return (x.x - o.x) * (y.y - o.y) - (x.y - o.y) * (y.x - o.x) < 0.0f;
}

// Facing flags follow the view direction, while visible flags depend on the mode: 0 copies the
// facing flags, 1 runs the projection test, and other values leave what SetWallVisible stored.
// Without a camera the facing flags keep their last values, and so do the visible flags in mode 1.
void PLXAxisCubeEntity::UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) {
    PLXSceneWorld* pWorld = PLXSceneWorld::GetActiveWorld();
    const bool bLeft = pWorld ? pWorld->IsLeftHanded() : m_bLeftHanded;
    if (pCamera) {
        const MVRVector3 d(pCamera->m_At.x - pCamera->m_Loc.x, pCamera->m_At.y - pCamera->m_Loc.y,
                           pCamera->m_At.z - pCamera->m_Loc.z);
        // Exactly one wall of each opposite pair faces the camera, also when the component is 0.
        // Looking from x = -10 towards x = 0 gives d.x = 10, which picks wall 1, the far one at
        // +sx/2.
        m_abFacing[1] = d.x > 0.0f;
        m_abFacing[0] = !m_abFacing[1];
        m_abFacing[4] = d.y > 0.0f;
        m_abFacing[5] = !m_abFacing[4];
        // The XY pair swaps with the handedness: d.z = 5 picks wall 2 in a left-handed world and
        // wall 3 in a right-handed one.
        m_abFacing[2] = bLeft ? d.z > 0.0f : !(d.z > 0.0f);
        m_abFacing[3] = !m_abFacing[2];
    }
    if (m_iPlaneVisibilityMode == 0) {
        for (int i = 0; i < 6; ++i) m_abVisible[i] = m_abFacing[i];
    } else if (m_iPlaneVisibilityMode == 1 && pCamera) {
        // Must precede the two getters below, whose matrices are combined once for all six walls.
        pCamera->ComputeMatrices();
        const MVRMatrix4 V = pCamera->GetViewMatrix() * pCamera->GetProjectionMatrix();
        const float hx = m_fSizeX * 0.5f, hy = m_fSizeY * 0.5f, hz = m_fSizeZ * 0.5f;
        PLXAxisPlaneEntity& zy = *m_pPlaneZY;
        PLXAxisPlaneEntity& xy = *m_pPlaneXY;
        PLXAxisPlaneEntity& xz = *m_pPlaneXZ;
        // Some widths are passed negated so that one and the same sign test in TestCameraFacing
        // serves walls whose matrices turn opposite ways. In the ratio and scale arrays, index 0
        // belongs to the positive wall and index 1 to the negative one.
        m_abVisible[1] = TestCameraFacing(V, zy.m_NegativeWallMatrix, hz, hy, zy.m_afRatio[1], zy.m_afScaleX[1],
                                          zy.m_afScaleY[1]);
        m_abVisible[0] = TestCameraFacing(V, zy.m_PositiveWallMatrix, -hz, hy, zy.m_afRatio[0], zy.m_afScaleX[0],
                                          zy.m_afScaleY[0]);
        const bool bPos = TestCameraFacing(V, xy.m_PositiveWallMatrix, -hx, hy, xy.m_afRatio[0], xy.m_afScaleX[0],
                                           xy.m_afScaleY[0]);
        const bool bNeg = TestCameraFacing(V, xy.m_NegativeWallMatrix, hx, hy, xy.m_afRatio[1], xy.m_afScaleX[1],
                                           xy.m_afScaleY[1]);
        // Only the visible flags swap with the handedness. The ratios and scales stay with the
        // matrix they were measured on, whichever wall number it stands for.
        m_abVisible[bLeft ? 2 : 3] = bPos;
        m_abVisible[bLeft ? 3 : 2] = bNeg;
        m_abVisible[4] = TestCameraFacing(V, xz.m_PositiveWallMatrix, hx, hz, xz.m_afRatio[0], xz.m_afScaleX[0],
                                          xz.m_afScaleY[0]);
        m_abVisible[5] = TestCameraFacing(V, xz.m_NegativeWallMatrix, -hx, hz, xz.m_afRatio[1], xz.m_afScaleX[1],
                                          xz.m_afScaleY[1]);
    }

    // The four indices refer to the wall numbers 0 to 5; iFirstEdge and iSecondEdge name the wall
    // whose facing flag decides the edge for the plane's first and second axis.
    struct PlaneFlags {
        PLXAxisPlaneEntity* pPlane;
        int iPositive, iNegative, iFirstEdge, iSecondEdge;
        int iLabelsMode;
    };
    const PlaneFlags planes[3] = {
        {m_pPlaneXY.get(), 2, 3, 4, 1, m_Descriptor.m_eXyPlaneDrawLabelsMode},
        {m_pPlaneZY.get(), 0, 1, 4, 2, m_Descriptor.m_eZyPlaneDrawLabelsMode},
        {m_pPlaneXZ.get(), 4, 5, 2, 1, m_Descriptor.m_eZxPlaneDrawLabelsMode},
    };
    for (const PlaneFlags& p : planes) {
        PLXAxisPlaneEntity& e = *p.pPlane;
        e.m_bPositiveFacing = m_abFacing[p.iPositive];
        e.m_bPositiveVisible = m_abVisible[p.iPositive];
        e.m_bNegativeFacing = m_abFacing[p.iNegative];
        e.m_bNegativeVisible = m_abVisible[p.iNegative];
        // The edges follow the facing flags and not the visible ones, so they keep following the
        // camera when walls are switched by SetWallVisible.
        e.m_bFirstAxisEdge = m_abFacing[p.iFirstEdge];
        e.m_bSecondAxisEdge = m_abFacing[p.iSecondEdge];
        // Mode 0 labels both axes, 2 only the first, 3 only the second, and other values neither.
        // For the XZ plane, mode 2 thus leaves the X labels and drops the Z labels.
        e.m_bFirstAxisLabels = p.iLabelsMode == 0 || p.iLabelsMode == 2;
        e.m_bSecondAxisLabels = p.iLabelsMode == 0 || p.iLabelsMode == 3;
    }
    // Comes after the flags are copied, so that the base class finds the child planes with this
    // frame's state.
    PLXSceneEntity::UpdateVisibility(pCamera, uiMask);
}

void PLXAxisCubeEntity::Render() {
    if (!m_Descriptor.m_bIsAxisCubeVisible) return;
    // The box is centred on the origin in x and z, so the footprint starts at minus half the size.
    // Sizes of 250 by 100 give (-125, -50, 250, 100).
    PLXImmediateDraw::SetWorldXZOffsetSize(MVRVector4(-m_fSizeX * 0.5f, -m_fSizeZ * 0.5f, m_fSizeX, m_fSizeZ));
}

// Drops the fonts without making new ones; the null members make the next Update of a visible cube
// build them again.
void PLXAxisCubeEntity::OnEngineRestart() {
    DropFonts();
    // Nothing below keeps a pointer to a deleted font until the next Update
    // hands down the new ones.
    for (PLXAxisPlaneEntity* p : {m_pPlaneXY.get(), m_pPlaneZY.get(), m_pPlaneXZ.get()}) {
        p->m_pFirstFont = nullptr;
        p->m_pSecondFont = nullptr;
        // The text renderers hold font pointers of their own, so clearing those of the plane is
        // not enough. Both renderers must exist, as they are used without a null test.
        for (PLXAxisPlaneTextRenderer* t : {p->m_pPositiveText.get(), p->m_pNegativeText.get()}) {
            t->m_pFirstFont = nullptr;
            t->m_pSecondFont = nullptr;
        }
    }
    PLXSceneEntity::OnEngineRestart();
}

void PLXAxisCubeEntity::DestroyMeshes() {
    m_pPlaneXY->DestroyMeshes();
    m_pPlaneXZ->DestroyMeshes();
    m_pPlaneZY->DestroyMeshes();
}

// Answers from the camera direction of the last UpdateVisibility, not from the flags
// SetWallVisible stores. Before the first call with a camera it is false for all six walls.
bool PLXAxisCubeEntity::IsWallVisible(eAxisCubePlane wall) const {
    const int i = static_cast<int>(wall);
    return i >= 0 && i < 6 && m_abFacing[i];
}

// The stored flag lasts only in a visibility mode other than 0 and 1; in mode 0 the next
// UpdateVisibility overwrites it.
void PLXAxisCubeEntity::SetWallVisible(eAxisCubePlane wall, bool bVisible) {
    const int i = static_cast<int>(wall);
    if (i >= 0 && i < 6) m_abVisible[i] = bVisible;
}

MVRVector3 PLXAxisCubeEntity::TransformCoordinateToWorld(const MVRVector3& p) const {
    return m_Transform.TransformCoordinate(p);
}

namespace {

// The title as UTF-8, the way the device's C library writes "%ls" (its C
// locale is UTF-8): a title from Java holds one wide character per UTF-16
// unit, so a surrogate pair becomes one code point and a lone surrogate
// U+FFFD. A C library whose C locale is ASCII would write nothing at all for
// a title with a character beyond ASCII ("Temperature (°C)").
std::string TitleUtf8(const std::wstring& title) {
    std::string out;
    out.reserve(title.size());
    for (size_t i = 0; i < title.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(title[i]);
        // The length test keeps a high surrogate at the very end from reading past the title; it
        // falls through to the replacement below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < title.size()) {
            const uint32_t d = static_cast<uint32_t>(title[i + 1]);
            if (d >= 0xDC00 && d <= 0xDFFF) {
                // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, and the extra step of i skips the second half.
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                ++i;
            }
        }
        // Complete pairs are already combined, so a value still in the surrogate range has no
        // partner. The upper limit also catches a negative wchar_t, which becomes a huge unsigned
        // value.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte tells the length of the sequence and each following byte carries six
            // bits. The degree sign U+00B0 becomes C2 B0.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // U+1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

void PLXAxisCubeEntity::DebugDescriptor() const {
    const PLXAxisDescriptor& x = *m_pXAxisDesc;
    const PLXAxisDescriptor& y = *m_pYAxisDesc;
    const PLXAxisDescriptor& z = *m_pZAxisDesc;
    // The temporary string lives until the end of the full statement, so its c_str() stays valid
    // during the call.
    MVRPrintln("x axis title = %s", TitleUtf8(x.m_strTitle).c_str());
    MVRPrintln("y axis title = %s", TitleUtf8(y.m_strTitle).c_str());
    MVRPrintln("z axis title = %s", TitleUtf8(z.m_strTitle).c_str());
    MVRPrintln("x offset = %f", static_cast<double>(x.m_fTitleOffset));
    MVRPrintln("y offset = %f", static_cast<double>(y.m_fTitleOffset));
    MVRPrintln("z offset = %f", static_cast<double>(z.m_fTitleOffset));
    MVRPrintln("x draw Bands = %d", x.m_bBandsEnabled ? 1 : 0);
    MVRPrintln("y draw Bands = %d", y.m_bBandsEnabled ? 1 : 0);
    MVRPrintln("z draw Bands = %d", z.m_bBandsEnabled ? 1 : 0);
    MVRPrintln("x label style alignment = %d", x.m_TextStyle.m_alignement);
    MVRPrintln("y label style alignment = %d", y.m_TextStyle.m_alignement);
    MVRPrintln("z label style alignment = %d", z.m_TextStyle.m_alignement);
    // size() is a size_t while %i reads an int, so the cast is needed in a variadic call. The
    // values that follow are listed for the x axis alone.
    MVRPrintln("X MAJORS = %i", static_cast<int>(x.m_afMajors.size()));
    for (float m : x.m_afMajors) MVRPrintln("major = %f", static_cast<double>(m));
}
