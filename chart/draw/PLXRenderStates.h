#pragma once

// Facades through which chart code and the Java binding reach the graphics
// device's built-in states and the global shader constants. Every getter
// answers null while there is no graphics device.
//
// The three state sets are empty classes of static getters; Java may still
// make (and free) an instance of one, which holds nothing.

class MVRBlendState;
class MVRDepthStencilState;
class MVRRasterizerState;
class MVRShaderConstant;
struct MVRMaterial;

class PLXBlendStates {
public:
    static MVRBlendState* GetDefaultBlendState();    // built-in 0
    static MVRBlendState* GetAlphaBlendState();      // built-in 2
    static MVRBlendState* GetHudAlphaBlendState();   // built-in 4
};

class PLXDepthStencilStates {
public:
    static MVRDepthStencilState* GetDefaultDepthState();         // built-in 0
    static MVRDepthStencilState* GetDepthWriteDisabledState();   // built-in 5
    static MVRDepthStencilState* GetDepthTestDisabledState();    // built-in 6
};

class PLXRasterizerStates {
public:
    static MVRRasterizerState* GetCullBackFacesState();     // built-in 0
    static MVRRasterizerState* GetFillDoubleSideState();    // built-in 2
    static MVRRasterizerState* GetWireframeState();         // built-in 3
    static MVRRasterizerState* GetCoplanarLinesState();     // the toolkit's coplanar-lines state
};

// Java may construct one (an empty object); everything is static.
class PLXGlobalShaderConstants {
public:
    static void SetMaterial(MVRMaterial& material);
    // The "DiffuseTexture" constant.
    static MVRShaderConstant* GetDiffuseTexture();

    // Shader flag values Java reads and may change; no library code reads them.
    static unsigned int SHADER_FLAG_LIGHTING;       // 0x10000 at load
    static unsigned int SHADER_FLAG_VERTEXCOLORS;   // 0x20000 at load
};
