/*
 * Binds the engine-wide constant names in enum order, writes starting values for effect, material
 * and particle parameters, and passes later values on to the same slots. Matrices take a longer
 * way: callers edit the stacks directly, and the constants see nothing of it until
 * RefreshCommonShaderConstants reads the tops, multiplies them and writes the results. The other
 * setters write their constants at once and touch no matrix state.
 */
#include "graphics/MVRGlobalShaderConstants.h"

#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRMaterial.h"

namespace {

// One row of the binding table. The code uses one index for this table and for m_Constants, so a
// row and its enumerator must move together. Sizes are in bytes: a matrix takes 64, so the 1536 of
// the skinning array hold 24 matrices.
struct GlobalConstantName {
    const char* pcName;
    unsigned uiBytes;
};

// Binding order, which is also the registry index of each name; one entry
// per eMVRGlobalShaderConstant.
const GlobalConstantName kGlobalConstants[] = {
    {"CameraPosition", 16},                     // MVR_GSC_CAMERA_POSITION
    {"matWorld", 64},                           // MVR_GSC_MAT_WORLD
    {"matView", 64},                            // MVR_GSC_MAT_VIEW
    {"matProj", 64},                            // MVR_GSC_MAT_PROJ
    {"matWorldView", 64},                       // MVR_GSC_MAT_WORLD_VIEW
    {"matViewProj", 64},                        // MVR_GSC_MAT_VIEW_PROJ
    {"matWorldViewProj", 64},                   // MVR_GSC_MAT_WORLD_VIEW_PROJ
    {"DiffuseTexture", 80},                     // MVR_GSC_DIFFUSE_TEXTURE
    {"NormalTexture", 80},                      // MVR_GSC_NORMAL_TEXTURE
    {"SpecularTexture", 80},                    // MVR_GSC_SPECULAR_TEXTURE
    {"LightMapTexture", 80},                    // MVR_GSC_LIGHTMAP_TEXTURE
    {"ShadowMap", 80},                          // MVR_GSC_SHADOW_MAP
    {"DecalTexture", 80},                       // MVR_GSC_DECAL_TEXTURE
    {"DuDvTexture", 80},                        // MVR_GSC_DUDV_TEXTURE
    {"TextureScale", 80},                       // MVR_GSC_TEXTURE_SCALE
    {"ProjectedTexture", 80},                   // MVR_GSC_PROJECTED_TEXTURE
    {"EnvMapTexture", 80},                      // MVR_GSC_ENVMAP_TEXTURE
    {"DepthTexture", 80},                       // MVR_GSC_DEPTH_TEXTURE
    {"BackBufferTexture", 80},                  // MVR_GSC_BACKBUFFER_TEXTURE
    {"ParallaxBiasScale", 80},                  // MVR_GSC_PARALLAX_BIAS_SCALE
    {"ShadowBiasScale", 80},                    // MVR_GSC_SHADOW_BIAS_SCALE
    {"RefractionParams", 80},                   // MVR_GSC_REFRACTION_PARAMS
    {"matBindSkinTransform", 80},               // MVR_GSC_MAT_BIND_SKIN_TRANSFORM
    {"matSkinningTransforms", 1536},            // MVR_GSC_MAT_SKINNING_TRANSFORMS
    {"SelectionIndex", 16},                     // MVR_GSC_SELECTION_INDEX
    {"Material.m_DiffuseColor", 80},            // MVR_GSC_MATERIAL_DIFFUSE
    {"Material.m_SpecularColor", 80},           // MVR_GSC_MATERIAL_SPECULAR
    {"Material.m_SpecularPowerBumpiness", 80},  // MVR_GSC_MATERIAL_SPECULAR_POWER_BUMPINESS
    {"Light0", 80},                             // MVR_GSC_LIGHT0
    {"Light1", 80},                             // MVR_GSC_LIGHT1
    {"Light2", 80},                             // MVR_GSC_LIGHT2
    {"Light3", 80},                             // MVR_GSC_LIGHT3
    {"TexCoordsPosDeltaMap", 64},               // MVR_GSC_TEXCOORDS_POS_DELTA_MAP
    {"TexCoordsSizeMultMap", 64},               // MVR_GSC_TEXCOORDS_SIZE_MULT_MAP
    {"ParticlesAtlasInfo", 16},                 // MVR_GSC_PARTICLES_ATLAS_INFO
    {"screenSize", 16},                         // MVR_GSC_SCREEN_SIZE
};

}  // namespace

// The binds run through indexes 0 to 31, then 32, then 33 and 34, and last 35. This unbroken order
// makes a registry index equal its enumerator. Writes are mixed in between, but each follows the
// bind of its own constant.
MVRGlobalShaderConstants::MVRGlobalShaderConstants()
    : m_MatrixMode(MVR_MATRIX_MODE_WORLD), m_pCurrentMatrixStack(&m_MatrixStacks[MVR_MATRIX_MODE_WORLD]) {
    for (MVRMatrixStack& stack : m_MatrixStacks) {
        // Slot 0 alone needs a value, because a push fills the next slot from the top.
        stack.m_iTop = 0;
        stack.m_Matrices[0] = MVRMatrix4::Identity;
    }
    // These copies now match the stack tops, but the six matrix constants are not written until
    // the first refresh.
    m_World = m_View = m_Projection = MVRMatrix4::Identity;
    m_ViewProjection = m_WorldView = m_WorldViewProjection = MVRMatrix4::Identity;

    for (int i = 0; i <= MVR_GSC_LIGHT3; ++i)
        m_Constants[i].BindToName(kGlobalConstants[i].pcName, kGlobalConstants[i].uiBytes);

    m_Constants[MVR_GSC_REFRACTION_PARAMS].Set(MVRVector4(0.01f, 1.0f, 1.0f, 1.0f));
    const float afParallax[2] = {0.02f, 0.06f};
    // Writes 8 bytes, although the name is bound with 80: a write may be shorter than its slot.
    m_Constants[MVR_GSC_PARALLAX_BIAS_SCALE].SetRaw(afParallax, sizeof afParallax);
    const float afShadowBias[2] = {0.001f, 0.00148f};
    m_Constants[MVR_GSC_SHADOW_BIAS_SCALE].SetRaw(afShadowBias, sizeof afShadowBias);

    m_Constants[MVR_GSC_TEXCOORDS_POS_DELTA_MAP].BindToName(kGlobalConstants[MVR_GSC_TEXCOORDS_POS_DELTA_MAP].pcName,
                                                            kGlobalConstants[MVR_GSC_TEXCOORDS_POS_DELTA_MAP].uiBytes);
    const MVRMatrix4 posDelta(1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    m_Constants[MVR_GSC_TEXCOORDS_POS_DELTA_MAP].SetRaw(posDelta.d, sizeof posDelta.d);

    for (int i = MVR_GSC_TEXCOORDS_SIZE_MULT_MAP; i <= MVR_GSC_PARTICLES_ATLAS_INFO; ++i)
        m_Constants[i].BindToName(kGlobalConstants[i].pcName, kGlobalConstants[i].uiBytes);
    m_Constants[MVR_GSC_PARTICLES_ATLAS_INFO].Set(MVRVector4(1.0f, 1.0f, 1.0f, 1.0f));
    const MVRMatrix4 sizeMult(0, 1, -1, 1, 1, 1, 1, 1, 1, 0, 1, -1, 0, 0, -1, -1);
    m_Constants[MVR_GSC_TEXCOORDS_SIZE_MULT_MAP].SetRaw(sizeMult.d, sizeof sizeMult.d);

    MVRMaterial material;
    material.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    material.m_vSpecularColor = MVRVector4(0.4f, 0.4f, 0.4f, 1.0f);
    material.m_vSpecularPowerBumpiness = MVRVector2(64.0f, 0.5f);
    // The material slots, 25 to 27, were bound by the first loop, so the ordinary setter works
    // here.
    SetMaterial(material);

    m_Constants[MVR_GSC_SCREEN_SIZE].BindToName(kGlobalConstants[MVR_GSC_SCREEN_SIZE].pcName,
                                                kGlobalConstants[MVR_GSC_SCREEN_SIZE].uiBytes);
    m_Constants[MVR_GSC_SCREEN_SIZE].Set(MVRVector4(1.0f, 1.0f, 1.0f, 1.0f));
}

// The constants are members and go with the object, which the device deletes before the registry
// they are bound in.
MVRGlobalShaderConstants::~MVRGlobalShaderConstants() {}

// Only redirects the pointer that callers push and pop through; no matrix changes. The mode
// indexes the stacks unchecked, so it must be one of the three enumerators.
void MVRGlobalShaderConstants::SetMatrixMode(eMVRMatrixMode mode) {
    m_MatrixMode = mode;
    m_pCurrentMatrixStack = &m_MatrixStacks[mode];
}

// Reads all three stacks, whichever one is current, so the matrix mode has no influence. Run it
// after the last stack change and before a draw that relies on the matrices.
void MVRGlobalShaderConstants::RefreshCommonShaderConstants() {
    m_World = m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top();
    m_View = m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top();
    m_Projection = m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top();
    // This product comes first because the full one reuses it: world × (view × projection) needs
    // one multiplication more, not two.
    m_ViewProjection.Multiply(m_View, m_Projection);
    m_WorldView.Multiply(m_World, m_View);
    m_WorldViewProjection.Multiply(m_World, m_ViewProjection);
    // A mirrored world-view matrix turns the faces over on the screen: the
    // device keeps culling the same faces of every mesh.
    if (MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton) {
        // The sign of the determinant tells a mirror from a rotation. A scale of (-1, 1, 1) gives
        // -1 and reports a mirror; (-1, -1, 1) gives 1 and does not, since two mirrors make a half
        // turn. Every refresh with a device reports the result, so a plain matrix also switches
        // the mirrored winding off again.
        MVRMatrix3 linear;
        m_WorldView.Get3x3SubMatrix(linear, 3, 3);
        pDevice->SetMirroredWinding(linear.Determinant() < 0.0f);
    }

    m_Constants[MVR_GSC_MAT_WORLD].SetRaw(m_World.d, sizeof m_World.d);
    m_Constants[MVR_GSC_MAT_WORLD_VIEW].SetRaw(m_WorldView.d, sizeof m_WorldView.d);
    m_Constants[MVR_GSC_MAT_VIEW].SetRaw(m_View.d, sizeof m_View.d);
    m_Constants[MVR_GSC_MAT_VIEW_PROJ].SetRaw(m_ViewProjection.d, sizeof m_ViewProjection.d);
    m_Constants[MVR_GSC_MAT_PROJ].SetRaw(m_Projection.d, sizeof m_Projection.d);
    m_Constants[MVR_GSC_MAT_WORLD_VIEW_PROJ].SetRaw(m_WorldViewProjection.d, sizeof m_WorldViewProjection.d);
}

void MVRGlobalShaderConstants::SetMaterial(const MVRMaterial& material) {
    m_Constants[MVR_GSC_MATERIAL_DIFFUSE].SetRaw(material.m_vDiffuseColor.v, sizeof material.m_vDiffuseColor.v);
    m_Constants[MVR_GSC_MATERIAL_SPECULAR].SetRaw(material.m_vSpecularColor.v, sizeof material.m_vSpecularColor.v);
    m_Constants[MVR_GSC_MATERIAL_SPECULAR_POWER_BUMPINESS].SetRaw(material.m_vSpecularPowerBumpiness.v,
                                                                  sizeof material.m_vSpecularPowerBumpiness.v);
}

void MVRGlobalShaderConstants::SetParticlesInfo(const MVRVector4& info) {
    m_Constants[MVR_GSC_PARTICLES_ATLAS_INFO].Set(info);
}

// Slots are consecutive, so index 2 lands on 28 + 2 = 30, which is MVR_GSC_LIGHT2. The index is
// unsigned, so a converted negative number is large and is dropped too.
void MVRGlobalShaderConstants::WriteLight(unsigned uiIndex, const void* pLight, int iBytes) {
    // Only four light slots exist; a light for any other index has nowhere to go.
    if (uiIndex > 3) return;
    m_Constants[MVR_GSC_LIGHT0 + static_cast<int>(uiIndex)].SetRaw(pLight, iBytes);
}

// The struct goes out as raw bytes, so the order and padding of its fields are the layout in the
// slot. Changing a light type changes what is written.
void MVRGlobalShaderConstants::SetLight(unsigned uiIndex, const MVRDirectionalLight& light) {
    WriteLight(uiIndex, &light, sizeof light);
}

void MVRGlobalShaderConstants::SetLight(unsigned uiIndex, const MVRPointLight& light) {
    WriteLight(uiIndex, &light, sizeof light);
}

void MVRGlobalShaderConstants::SetLight(unsigned uiIndex, const MVRSpotLight& light) {
    WriteLight(uiIndex, &light, sizeof light);
}

// A scale of (4, 2) is stored as (0.25, 0.5, 4, 2). Both factors must be nonzero, as they are
// divided by without a check.
void MVRGlobalShaderConstants::SetTextureScale(float fU, float fV) {
    m_Constants[MVR_GSC_TEXTURE_SCALE].Set(MVRVector4(1.0f / fU, 1.0f / fV, fU, fV));
}
