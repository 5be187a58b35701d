#pragma once

#include <memory>
#include <string>

#include "chart/scene/PLXSceneEntity.h"
#include "foundation/MVRColor.h"

class MVRFont;

// The pixel size an overlay font is made with: the requested size held to
// 1..256, so that a size from Java can make neither an empty nor a huge face.
unsigned PLXOverlayFontPixelSize(unsigned uiSize);
// 0xFF000000 | R << 16 | G << 8 | B, each channel the component x 255
// truncated toward zero (clamped to 0..255).
unsigned PLXOverlayColorWord(const MVRColor3& c);

// Prints the engine's frame rate at the origin of the 2D mode while the chart
// callbacks' draw-FPS switch is on. A 2D screen overlay (kind 3).
class PLXFpsEntity : public PLXSceneEntity {
public:
    PLXFpsEntity();
    ~PLXFpsEntity() override;

    void Render() override;
    void OnEngineRestart() override;
    int GetKind() override { return 3; }

    const char* GetFontName() const { return m_strFontName.c_str(); }
    unsigned GetFontSize() const { return m_uiFontSize; }
    MVRColor3 GetTextColor() const { return m_TextColor; }
    void SetFontName(const char* pName);
    void SetFontSize(unsigned uiSize);
    void SetTextColor(const MVRColor3& c) { m_TextColor = c; }
    void SetTextColor(float r, float g, float b) { m_TextColor = MVRColor3(r, g, b); }
    void InvalidateFont();

    std::unique_ptr<MVRFont> m_pFont;   // made by the first Render after it was dropped
    std::string m_strFontName;
    unsigned m_uiFontSize;
    MVRColor3 m_TextColor;
};

// A small axis tripod near the 2D origin: the chart's X, Y and Z directions
// as the camera sees them, each labelled. Drawn while the callbacks'
// draw-gizmo switch or its own override flag is on. Kind 3.
class PLXXyzGizmoEntity : public PLXSceneEntity {
public:
    PLXXyzGizmoEntity();
    ~PLXXyzGizmoEntity() override;

    void Render() override;
    void OnEngineRestart() override;
    int GetKind() override { return 3; }

    bool GetOverrideEnableGizmo() const { return m_bOverrideEnable; }
    void SetOverrideEnableGizmo(bool b) { m_bOverrideEnable = b; }
    float GetAxisLength() const { return m_fAxisLength; }
    void SetAxisLength(float f) { m_fAxisLength = f; }
    float GetCornerDistance() const { return m_fCornerDistance; }
    void SetCornerDistance(float f) { m_fCornerDistance = f; }
    float GetLineThickness() const { return m_fLineThickness; }
    void SetLineThickness(float f) { m_fLineThickness = f; }
    const char* GetLabelsFontName() const { return m_strFontName.c_str(); }
    void SetLabelsFontName(const char* pName);
    unsigned GetLabelsFontSize() const { return m_uiFontSize; }
    void SetLabelsFontSize(unsigned uiSize);
    const char* GetLabelXText() const { return m_strX.c_str(); }
    void SetLabelXText(const char* p) { m_strX = p ? p : ""; }
    const char* GetLabelYText() const { return m_strY.c_str(); }
    void SetLabelYText(const char* p) { m_strY = p ? p : ""; }
    const char* GetLabelZText() const { return m_strZ.c_str(); }
    void SetLabelZText(const char* p) { m_strZ = p ? p : ""; }
    MVRColor3 GetLabelXColor() const { return m_XColor; }
    void SetLabelXColor(const MVRColor3& c) { m_XColor = c; }
    void SetLabelXColor(float r, float g, float b) { m_XColor = MVRColor3(r, g, b); }
    MVRColor3 GetLabelYColor() const { return m_YColor; }
    void SetLabelYColor(const MVRColor3& c) { m_YColor = c; }
    void SetLabelYColor(float r, float g, float b) { m_YColor = MVRColor3(r, g, b); }
    MVRColor3 GetLabelZColor() const { return m_ZColor; }
    // The Z setter keeps the getter's name (the binding's interface).
    void GetLabelZColor(const MVRColor3& c) { m_ZColor = c; }
    void SetLabelZColor(float r, float g, float b) { m_ZColor = MVRColor3(r, g, b); }
    void InvalidateFont();

    float m_fAxisLength;
    float m_fCornerDistance;
    float m_fLineThickness;
    bool m_bOverrideEnable;
    std::string m_strFontName;
    unsigned m_uiFontSize;
    std::string m_strX;
    MVRColor3 m_XColor;
    std::string m_strY;
    MVRColor3 m_YColor;
    std::string m_strZ;
    MVRColor3 m_ZColor;
    std::unique_ptr<MVRFont> m_pFont;   // made by the first Render after it was dropped
};
