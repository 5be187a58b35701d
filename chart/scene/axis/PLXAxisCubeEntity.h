#pragma once

#include <memory>

#include "chart/scene/PLXSceneEntity.h"
#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "chart/scene/axis/PLXAxisPlaneTextCalculator.h"
#include "foundation/MVRMatrix.h"

class MVRFont;
class PLXAxisPlaneEntity;

// The six walls of the axis box.
enum eAxisCubePlane : int {
    PLX_AXIS_CUBE_PLANE_ZY_POSITIVE = 0,   // x = -sx/2
    PLX_AXIS_CUBE_PLANE_ZY_NEGATIVE = 1,   // x = +sx/2
    PLX_AXIS_CUBE_PLANE_XY_POSITIVE = 2,   // z = +sz/2
    PLX_AXIS_CUBE_PLANE_XY_NEGATIVE = 3,   // z = -sz/2
    PLX_AXIS_CUBE_PLANE_XZ_POSITIVE = 4,   // top, y = sy
    PLX_AXIS_CUBE_PLANE_XZ_NEGATIVE = 5,   // floor, y = 0
};

// The pixel size an axis font is made with: the style's size truncated
// toward zero, held to 1..256 (a NaN gives 1), so that sizes from Java can
// neither make a degenerate or huge face nor make the font differ every frame.
unsigned PLXAxisFontPixelSize(float fSize);

// Heron's formula for the triangle with the three corners.
float CalculateTriangleArea(float x1, float y1, float x2, float y2, float x3, float y3);

// The chart's axis box. It keeps its own copy of the settings, one font per
// axis, the label layout shared by its walls and three plane entities (its
// children) that own the wall and text renderers. Each frame it hands the
// descriptors and fonts down, re-places the walls when the box size or the
// world's handedness changes, and shows the walls on the far side of the box
// as seen from the camera.
class PLXAxisCubeEntity : public PLXSceneEntity {
public:
    PLXAxisCubeEntity();
    ~PLXAxisCubeEntity() override;

    void Update(float fDeltaTime) override;
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override;
    void Render() override;
    void RenderRaw() override {}
    void OnEngineRestart() override;
    int GetKind() override { return 0; }
    virtual void UpdateTransforms();

    float GetSizeX() const { return m_fSizeX; }
    float GetSizeY() const { return m_fSizeY; }
    float GetSizeZ() const { return m_fSizeZ; }
    void DestroyMeshes();
    // The facing flag of the wall; false for a wall outside 0 to 5.
    bool IsWallVisible(eAxisCubePlane wall) const;
    // Stores the wall's visible flag; a wall outside 0 to 5 is ignored.
    void SetWallVisible(eAxisCubePlane wall, bool bVisible);
    void SetManualWallsVisibilityEnabled(bool) {}
    MVRVector3 TransformCoordinateToWorld(const MVRVector3& p) const;
    PLXAxisPlaneEntity* GetPlaneXYEntity() const { return m_pPlaneXY.get(); }
    PLXAxisPlaneEntity* GetPlaneZYEntity() const { return m_pPlaneZY.get(); }
    PLXAxisPlaneEntity* GetPlaneXZEntity() const { return m_pPlaneXZ.get(); }
    PLXAxisCubeDescriptor& GetDescriptor() { return m_Descriptor; }
    PLXAxisCubeDescriptor* GetDescriptorPtr() { return &m_Descriptor; }
    void SetDescriptor(const PLXAxisCubeDescriptor& desc);
    void DebugDescriptor() const;
    // True without a font, for another pixel size than the style asks for
    // (held to 1..256) or another face name.
    static bool RequiresFontChange(const PLXTextStyle* pStyle, const MVRFont* pFont);
    static bool TestCameraFacing(const MVRMatrix4& V, const MVRMatrix4& W, float a, float b, float& fRatio,
                                 float& fScaleX, float& fScaleY);

    MVRFont* GetFontX() const { return m_pFontX.get(); }
    MVRFont* GetFontY() const { return m_pFontY.get(); }
    MVRFont* GetFontZ() const { return m_pFontZ.get(); }

    float m_fSizeX;
    float m_fSizeY;
    float m_fSizeZ;
    bool m_bLeftHanded;
    PLXAxisCubeDescriptor m_Descriptor;
    PLXAxisDescriptor* m_pXAxisDesc;
    PLXAxisDescriptor* m_pYAxisDesc;
    PLXAxisDescriptor* m_pZAxisDesc;
    std::unique_ptr<MVRFont> m_pFontX;
    std::unique_ptr<MVRFont> m_pFontY;
    std::unique_ptr<MVRFont> m_pFontZ;
    bool m_abFacing[6];
    bool m_abVisible[6];
    int m_iPlaneVisibilityMode;
    std::unique_ptr<PLXAxisPlaneEntity> m_pPlaneXY;
    std::unique_ptr<PLXAxisPlaneEntity> m_pPlaneZY;
    std::unique_ptr<PLXAxisPlaneEntity> m_pPlaneXZ;
    PLXAxisPlaneTextCalculator m_Calculator;

private:
    static std::unique_ptr<MVRFont> MakeFont(const PLXTextStyle& style);
    // Deletes the Z, Y and X fonts, in that order, and leaves them null.
    void DropFonts();
};
