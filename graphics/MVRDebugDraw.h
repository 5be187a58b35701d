#pragma once

// Auxiliary geometry for debugging: axis-aligned boxes as line frames,
// coordinate axes, spheres, cylinders, cones, a texture preview and a viewport
// triangle. Static functions over five unit meshes that Init builds (after
// MVRImmediateDraw::Init) and Shutdown frees. Each shape pushes the current
// matrix stack of the global shader constants, places its unit mesh with a
// local transform, draws it and pops the stack (a shape whose push finds the
// stack full draws nothing). Graphics thread only.

#include "foundation/MVRVector.h"

class MVRMesh;
class MVRShaderEffect;
class MVRTexture;

class MVRDebugDraw {
public:
    static void Init();
    // Safe to call again: what is already released is skipped.
    static void Shutdown();

    // White line frame from min to max, with the default effect and the debug material.
    static void RenderAABB(const MVRVector3& vMin, const MVRVector3& vMax);
    // RenderAABB (-size / 2, size / 2).
    static void RenderBox(const MVRVector3& size);
    static void RenderBox(float x, float y, float z);
    // x red, y green, z blue, each of that length from the origin.
    static void RenderAxis(float fLength);
    // Solid sphere with the effect (the default effect when null); the
    // material is left as it is.
    static void RenderSphere(float fRadius, MVRShaderEffect* pEffect);
    // Along the direction (not normalised: its length scales the height),
    // centred at the origin, with the effect and material that are current.
    static void RenderCylinder(float fHeight, float fRadius, const MVRVector3& direction);
    // Narrow end at the origin, wide end fHeight along the direction.
    static void RenderCone(float fHeight, float fRadius, const MVRVector3& direction);
    // The texture over the lower-left quarter of the 2D space; the caller
    // provides the 2D mode.
    static void ShowTexture(MVRTexture* pTexture);
    // A triangle in clip space; the world stack is selected afterwards.
    static void RenderViewportRect();
};

// The unit meshes (owned, null outside Init ... Shutdown).
extern MVRMesh* g_pUnitAABB;       // line strip over the twelve edges of (0,0,0)-(1,1,1)
extern MVRMesh* g_pUnitAxis;       // three coloured unit lines
extern MVRMesh* g_pUnitSphere;     // radius 1
extern MVRMesh* g_pUnitCylinder;   // height 1, radius 1, along +y
extern MVRMesh* g_pUnitCone;       // height 1, radii 0 and 1, along +y
