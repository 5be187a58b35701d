#pragma once

// The engine's begin / vertex / end drawing toolkit: set a current colour and
// texture coordinate, emit vertices one call at a time, end the batch to upload
// and draw it at once. Also thick screen-space lines, full-screen and unit
// quads, camera-facing billboards and a unit circle. Static functions over
// static state that Init creates during the graphics start-up (after the
// built-in effects) and Shutdown destroys; graphics thread only.
//
// Colours are words 0xAARRGGBB; the float forms pack each component as
// trunc(component × 255) without clamping (components are expected in 0-1),
// the three-component forms with alpha 0xFF.

#include "foundation/MVRColor.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRPlatformInterfaces.h"

class MVRImmediateLinesMesh;
class MVRImmediateMesh;
class MVRIndexedMesh;
class MVRMesh;
class MVRShaderEffect;
class MVRVertexDeclaration;

class MVRImmediateDraw {
public:
    static void Init();
    // Safe to call again: what is already released is skipped.
    static void Shutdown();

    // Batch drawing.
    static void Begin(eMVRRenderMode mode);
    static void Color3f(float r, float g, float b);
    static void Color3fv(const float* pRgb);
    static void Color4f(float r, float g, float b, float a);
    static void Color4fv(const float* pRgba);
    static void Color(int iColor);
    static void TexCoord2f(float u, float v);
    static void TexCoord2fv(const float* pUV);
    static void Vertex2f(float x, float y);
    static void Vertex2fv(const float* pXY);
    static void Vertex3f(float x, float y, float z);
    static void Vertex3fv(const float* pXYZ);
    static void Vertex4f(float x, float y, float z, float w);
    static void Vertex4fv(const float* pXYZW);
    // The built-in vertex-colour-and-texture effect with the debug material.
    static void End();
    static void End(MVRShaderEffect* pEffect);
    static MVRMesh* CreateMesh();

    // Thick lines: BeginLines pairs the vertices into separate segments,
    // BeginLineStrips continues one strip from vertex to vertex. The width is
    // in pixels of the screen EndLines is given.
    static void BeginLines(float fWidth);
    static void BeginLineStrips(float fWidth);
    static void LineColor3f(float r, float g, float b);
    static void LineColor3fv(const float* pRgb);
    static void LineColor4f(float r, float g, float b, float a);
    static void LineColor4fv(const float* pRgba);
    static void LineColor(int iColor);
    static void LineVertex3f(float x, float y, float z);
    static void LineVertex3fv(const float* pXYZ);
    // Draws the lines with the lines effect for a screen of width × height
    // pixels (the primary target's size when either is not positive).
    static void EndLines(int iWidth, int iHeight);
    static MVRIndexedMesh* CreateLinesMesh();

    // Points: no point vertex is ever appended, so EndPoints draws nothing.
    static void BeginPoints(float fSize);
    static void SetPointsSize(float fSize);
    static void PointVertex3f(float x, float y, float z);
    static void PointVertex3fv(const float* pXYZ);
    static void EndPoints();

    // Activates the effect and draws the full-screen quad in the 2D mode.
    static void RenderFullScreenQuad(MVRShaderEffect* pEffect);
    // The 2D space of the primary target (800 × 600 without one) covered by
    // white vertices with the texture rectangle (u0, v0, u1, v1); the caller
    // provides the 2D mode.
    static void RenderFullScreenTexturedQuad(MVRShaderEffect* pEffect, const MVRVector4& rect);
    // The quad from (-1, -1) to (1, 1).
    static void RenderUnitQuad(MVRShaderEffect* pEffect);
    // Appends billboard corner 0-3 (others append nothing) of a square of
    // half-size fSize around the centre, spanned by right and up.
    static void BillBoardCornerVertex(const MVRVector3& right, const MVRVector3& up, float fSize,
                                      const MVRVector3& centre, unsigned uiCorner, MVRColor3& color);
    // Corners 0, 1, 2, 0, 2, 3: two triangles; the batch is neither begun nor ended.
    static void BillBoardQuad(const MVRVector3& right, const MVRVector3& up, float fSize, const MVRVector3& centre,
                              MVRColor3& color);
    // The unit circle scaled by the radius in the plane of the x and y axes,
    // through the active effect.
    static void BillBoardCircle(const MVRVector3& xAxis, const MVRVector3& yAxis, const MVRVector3& zAxis,
                                float fRadius);

    static MVRShaderEffect* GetPointsShader() { return m_pPointsShader; }
    static MVRShaderEffect* GetLinesShader() { return m_pLinesShader; }
    static MVRVertexDeclaration* GetTexturedColorDeclaration() { return m_pTexturedColorDeclaration; }
    static MVRVertexDeclaration* GetLinesDeclaration() { return m_pLinesDeclaration; }

    static MVRShaderEffect* m_pPointsShader;                 // "points.fx", flags 0
    static MVRVertexDeclaration* m_pTexturedColorDeclaration; // 28 bytes: position 4, uv 2, colour 4 bytes
    static MVRShaderEffect* m_pLinesShader;                  // "lines.fx", flags 0
    static MVRVertexDeclaration* m_pLinesDeclaration;        // 60 bytes
};

// The static meshes of the toolkit (owned by it, null outside Init ... Shutdown).
extern MVRImmediateMesh* g_pDrawMesh;                  // the Begin ... End batch
extern MVRImmediateLinesMesh* g_pLinesMesh;            // the BeginLines ... EndLines batch
extern MVRMesh* g_ImmediateDrawFullScreenQuadMesh;     // 800 × 600 triangle strip
extern MVRMesh* g_pUnitCircleMesh;                     // 16 triangles around the origin
extern float g_fPointsSize;                            // stored, never read

// Packs a float component as trunc(f × 255), the value the colour functions
// shift into their byte.
int MVRPackColorComponent(float f);
