#pragma once

#include <cstdint>

#include "foundation/MVRMatrix.h"
#include "foundation/MVRSingleton.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRShaderConstant.h"

struct MVRMaterial;
struct MVRDirectionalLight;
struct MVRPointLight;
struct MVRSpotLight;

enum eMVRMatrixMode : int {
    MVR_MATRIX_MODE_WORLD = 0,
    MVR_MATRIX_MODE_VIEW = 1,
    MVR_MATRIX_MODE_PROJECTION = 2,
};

enum : int { MVR_MATRIX_STACK_DEPTH = 32 };

// A stack of matrices. Callers push and pop on it directly: push copies the
// top into the next slot and advances m_iTop; pop moves m_iTop back.
struct MVRMatrixStack {
    MVRMatrix4 m_Matrices[MVR_MATRIX_STACK_DEPTH];
    int32_t m_iTop;

    MVRMatrix4& Top() { return m_Matrices[m_iTop]; }
    const MVRMatrix4& Top() const { return m_Matrices[m_iTop]; }
};

// Registry indexes of the global constants, which are bound first of all.
enum eMVRGlobalShaderConstant : int {
    MVR_GSC_CAMERA_POSITION = 0,
    MVR_GSC_MAT_WORLD,
    MVR_GSC_MAT_VIEW,
    MVR_GSC_MAT_PROJ,
    MVR_GSC_MAT_WORLD_VIEW,
    MVR_GSC_MAT_VIEW_PROJ,
    MVR_GSC_MAT_WORLD_VIEW_PROJ,
    MVR_GSC_DIFFUSE_TEXTURE,
    MVR_GSC_NORMAL_TEXTURE,
    MVR_GSC_SPECULAR_TEXTURE,
    MVR_GSC_LIGHTMAP_TEXTURE,
    MVR_GSC_SHADOW_MAP,
    MVR_GSC_DECAL_TEXTURE,
    MVR_GSC_DUDV_TEXTURE,
    MVR_GSC_TEXTURE_SCALE,
    MVR_GSC_PROJECTED_TEXTURE,
    MVR_GSC_ENVMAP_TEXTURE,
    MVR_GSC_DEPTH_TEXTURE,
    MVR_GSC_BACKBUFFER_TEXTURE,
    MVR_GSC_PARALLAX_BIAS_SCALE,
    MVR_GSC_SHADOW_BIAS_SCALE,
    MVR_GSC_REFRACTION_PARAMS,
    MVR_GSC_MAT_BIND_SKIN_TRANSFORM,
    MVR_GSC_MAT_SKINNING_TRANSFORMS,
    MVR_GSC_SELECTION_INDEX,
    MVR_GSC_MATERIAL_DIFFUSE,
    MVR_GSC_MATERIAL_SPECULAR,
    MVR_GSC_MATERIAL_SPECULAR_POWER_BUMPINESS,
    MVR_GSC_LIGHT0,
    MVR_GSC_LIGHT1,
    MVR_GSC_LIGHT2,
    MVR_GSC_LIGHT3,
    MVR_GSC_TEXCOORDS_POS_DELTA_MAP,
    MVR_GSC_TEXCOORDS_SIZE_MULT_MAP,
    MVR_GSC_PARTICLES_ATLAS_INFO,
    MVR_GSC_SCREEN_SIZE,
    MVR_GSC_COUNT   // 36
};

// The engine-wide shader constants: the world, view and projection matrix
// stacks and the matrices derived from them, the material, four light slots,
// the standard texture slots and a few effect parameters.
class MVRGlobalShaderConstants : public MVRSingleton<MVRGlobalShaderConstants> {
public:
    // Binds the global names in the shader-constant registry (which must
    // exist) and writes their initial values.
    MVRGlobalShaderConstants();
    ~MVRGlobalShaderConstants() override;

    MVRGlobalShaderConstants(const MVRGlobalShaderConstants&) = delete;
    MVRGlobalShaderConstants& operator=(const MVRGlobalShaderConstants&) = delete;

    void SetMatrixMode(eMVRMatrixMode mode);
    // Derives view × projection, world × view and world × view × projection
    // from the three stack tops and writes the six matrix constants.
    void RefreshCommonShaderConstants();
    void SetMaterial(const MVRMaterial& material);
    void SetParticlesInfo(const MVRVector4& info);
    // Light slots 0-3 ("Light0" to "Light3"); other indexes are ignored.
    void SetLight(unsigned uiIndex, const MVRDirectionalLight& light);
    void SetLight(unsigned uiIndex, const MVRPointLight& light);
    void SetLight(unsigned uiIndex, const MVRSpotLight& light);
    // "TextureScale" = (1/u, 1/v, u, v).
    void SetTextureScale(float fU, float fV);

    eMVRMatrixMode m_MatrixMode;
    MVRMatrixStack m_MatrixStacks[3];
    MVRMatrixStack* m_pCurrentMatrixStack;
    MVRMatrix4 m_World;
    MVRMatrix4 m_View;
    MVRMatrix4 m_Projection;
    MVRMatrix4 m_ViewProjection;
    MVRMatrix4 m_WorldView;
    MVRMatrix4 m_WorldViewProjection;
    MVRShaderConstant m_Constants[MVR_GSC_COUNT];

private:
    void WriteLight(unsigned uiIndex, const void* pLight, int iBytes);
};
