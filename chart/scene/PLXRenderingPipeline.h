#pragma once

#include <memory>
#include <vector>

#include "chart/scene/PLXRenderPassInfo.h"
#include "engine/MVRRenderPass.h"
#include "graphics/MVRViewPort.h"

class MVRCamera;
class MVRSelectionManager;
class MVRTexture;

// The chart's rendering pipeline. At construction it decides which passes
// exist: a depth pass on devices without standard derivatives, a selection
// pass (created disabled, with a new selection manager) with flag bit 0x100,
// a sky-box pass with flag bit 0x10, then the forward lighting and GUI passes.
// Around every frame's passes it prepares the device (world matrix, the
// chart's state stacks, the "screenSize" constant, the camera's aspect ratio,
// the clear), and it owns an overlay mark that DrawWaterMark draws.
class PLXRenderingPipeline : public MVRRenderingPipeline, public MVRRenderingPipelineCallBack {
public:
    PLXRenderingPipeline(MVRSceneWorldInterface* pWorld, unsigned int uiFlags);
    // Deletes the overlay texture and the selection manager (if any); the
    // base deletes the passes.
    ~PLXRenderingPipeline() override;

    MVRRenderPass* FindPassByType(eMVRRenderPassType type) override { return MVRRenderingPipeline::FindPassByType(type); }
    void Update(float fDeltaTime) override { MVRRenderingPipeline::Update(fDeltaTime); }
    void SubmitPasses(std::vector<MVRSceneEntity*>& entities) override {
        MVRRenderingPipeline::SubmitPasses(entities);
    }
    // Every pass gets the world; the world's main camera is cached (none
    // for a null world).
    void SetWorld(MVRSceneWorldInterface* pWorld) override;
    // The selection pass only.
    void Resize(unsigned int uiWidth, unsigned int uiHeight) override;
    void OnBeginScene() override;
    void OnEndScene() override;

    // To the selection, sky-box and forward lighting passes.
    void SetViewport(const MVRViewPort& viewPort);
    void SetOverrideViewport(const MVRViewPort& viewPort, bool bEnabled);
    void SetClearColor(float r, float g, float b, float a);
    // The overlay mark at the top-left corner of the screen, over a white
    // quad of its size, in the 800 x 600 virtual screen.
    void DrawWaterMark();

    MVRDepthPass* GetDepthPass() const { return m_pDepthPass; }
    MVRForwardLightingPass* GetForwardLightingPass() const { return m_pForwardLightingPass; }
    MVRSkyBoxPass* GetSkyBoxPass() const { return m_pSkyBoxPass; }
    MVRSelectionPass* GetSelectionPass() const override { return m_pSelectionPass; }
    MVRCamera* GetCamera() const { return m_pCamera; }
    MVRTexture* GetOverlayTexture() const { return m_pOverlayTexture.get(); }

    MVRDepthPass* m_pDepthPass;
    MVRForwardLightingPass* m_pForwardLightingPass;
    MVRSkyBoxPass* m_pSkyBoxPass;
    MVRSelectionPass* m_pSelectionPass;
    MVRCamera* m_pCamera;          // the world's main camera; not owned
    float m_afClearColor[4];
    std::unique_ptr<MVRTexture> m_pOverlayTexture;
    bool m_bOverrideViewport;
    // The selection manager this pipeline made (it may have stopped being
    // the singleton: a manager Java makes takes that place).
    MVRSelectionManager* m_pOwnSelectionManager = nullptr;
    MVRViewPort m_OverrideViewport;
};

// Flag bits of the pipeline's construction.
enum : unsigned int {
    PLX_PIPELINE_SKYBOX_PASS = 0x10,
    PLX_PIPELINE_SELECTION_PASS = 0x100,
};
