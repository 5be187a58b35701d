#pragma once

#include <map>
#include <memory>
#include <vector>

#include "foundation/MVRColor.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRRenderPassType.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTGAImage.h"
#include "graphics/MVRViewPort.h"

class MVRDepthStencilTarget;
class MVRIndexedMesh;
class MVRRenderTarget;
class MVRRenderingPipeline;
class MVRSceneEntity;
class MVRSceneWorldInterface;
class MVRSelectionPass;
class MVRShaderEffect;

// Hooks of the forward-lighting and sky-box passes. Not owned by the pass.
class MVRRenderPassCallBack {
public:
    virtual void OnUpdate(float fDeltaTime) = 0;
    virtual void OnSubmitRendering() = 0;
};

// One step of a frame: prepares the device (target, viewport, states,
// clear) and draws its world's entities in its own way. The entity vector
// handed to SubmitRendering is ignored: passes draw their world's own lists.
class MVRRenderPass {
public:
    // The viewport covers the primary target ({0, 0, 1, 1} without one).
    MVRRenderPass(MVRRenderingPipeline* pPipeline, eMVRRenderPassType type);
    virtual ~MVRRenderPass() {}

    MVRRenderPass(const MVRRenderPass&) = delete;
    MVRRenderPass& operator=(const MVRRenderPass&) = delete;

    virtual void Update(float fDeltaTime) = 0;
    virtual void SubmitRendering(std::vector<MVRSceneEntity*>& entities) = 0;
    virtual void OnResize(unsigned int uiWidth, unsigned int uiHeight) = 0;
    // The viewport takes the primary target's size; nothing without one.
    virtual void UpdateViewport();

    void SetViewport(const MVRViewPort& viewPort) { m_ViewPort = viewPort; }
    void SetWorld(MVRSceneWorldInterface* pWorld) { m_pWorld = pWorld; }
    void SetCallback(MVRRenderPassCallBack* pCallback) { m_pCallback = pCallback; }
    eMVRRenderPassType GetType() const { return m_Type; }

    MVRSceneWorldInterface* m_pWorld;      // not owned
    MVRRenderPassCallBack* m_pCallback;    // not owned
    MVRRenderingPipeline* m_pPipeline;
    MVRViewPort m_ViewPort;
    bool m_bEnabled;
    eMVRRenderPassType m_Type;
};

// Frame hooks of a pipeline (inside BeginScene/EndScene).
class MVRRenderingPipelineCallBack {
public:
    virtual void OnBeginScene() = 0;
    virtual void OnEndScene() = 0;
};

// An ordered list of passes, run in insertion order; owns them.
class MVRRenderingPipeline {
public:
    MVRRenderingPipeline();
    // Deletes every pass.
    virtual ~MVRRenderingPipeline();

    MVRRenderingPipeline(const MVRRenderingPipeline&) = delete;
    MVRRenderingPipeline& operator=(const MVRRenderingPipeline&) = delete;

    // The last pass added with that type; null when none was.
    virtual MVRRenderPass* FindPassByType(eMVRRenderPassType type);
    // Update of every enabled pass in run order.
    virtual void Update(float fDeltaTime);
    // The frame: BeginScene and OnBeginScene, every enabled pass, OnEndScene
    // and EndScene; the device's active effect is forgotten; a swap when
    // m_bSwapBuffers.
    virtual void SubmitPasses(std::vector<MVRSceneEntity*>& entities);
    virtual void SetWorld(MVRSceneWorldInterface* pWorld) = 0;
    // The selection pass the picking queries read: the pass of type
    // MVR_RENDER_PASS_SELECTION when it is a selection pass, else null. A
    // pipeline that keeps its selection pass answers it directly.
    virtual MVRSelectionPass* GetSelectionPass() const;
    // OnResize of every pass, enabled or not; nothing when a side is 0.
    virtual void Resize(unsigned int uiWidth, unsigned int uiHeight);

    // Appends the pass (owned from now on); a second pass of a type replaces
    // the lookup entry while both keep running.
    void AddRenderPass(eMVRRenderPassType type, MVRRenderPass* pPass);

    std::vector<MVRRenderPass*> m_Passes;                           // owned, run order
    std::map<eMVRRenderPassType, MVRRenderPass*> m_PassesByType;
    bool m_bBeginEndScene;
    bool m_bSwapBuffers;
    MVRRenderingPipelineCallBack* m_pCallBack;                      // not owned
};

// Draws the world's depth into a depth target of the primary target's size,
// published as "DepthTexture": the target is drawn into for the pass, the
// primary target and the device's clear colour are back after it.
class MVRDepthPass : public MVRRenderPass {
public:
    MVRDepthPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld);
    ~MVRDepthPass() override;

    void Update(float) override {}
    void SubmitRendering(std::vector<MVRSceneEntity*>& entities) override;
    // The depth target keeps its creation size.
    void OnResize(unsigned int, unsigned int) override {}

    std::unique_ptr<MVRDepthStencilTarget> m_pDepthTarget;
};

// The world lit by the lighting manager, once per lighting context, on the
// primary target. Clears depth only when the pipeline has no depth pass;
// never clears colour.
class MVRForwardLightingPass : public MVRRenderPass {
public:
    MVRForwardLightingPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld);

    void Update(float fDeltaTime) override;
    void SubmitRendering(std::vector<MVRSceneEntity*>& entities) override;
    void OnResize(unsigned int uiWidth, unsigned int uiHeight) override;
};

// The world's sky cube map on a box around the eye ("skybox.fx"), with the
// sun drawn in along the world's main light.
class MVRSkyBoxPass : public MVRRenderPass {
public:
    MVRSkyBoxPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld);
    ~MVRSkyBoxPass() override;

    // Rebuilds the box mesh with sides of fSize.
    void Create(float fSize);

    void Update(float fDeltaTime) override;
    void SubmitRendering(std::vector<MVRSceneEntity*>& entities) override;
    void OnResize(unsigned int uiWidth, unsigned int uiHeight) override;

    std::unique_ptr<MVRShaderEffect> m_pEffect;
    MVRShaderConstant m_SunShininessStrengthConstant;
    MVRShaderConstant m_SunDirectionConstant;
    MVRShaderConstant m_SunColorConstant;
    MVRShaderConstant m_SkyCubeTextureConstant;
    std::unique_ptr<MVRIndexedMesh> m_pBoxMesh;   // drawn with m_pEffect: deleted first
    MVRVector2 m_SunShininessStrength;
    MVRVector3 m_SunDirection;
    MVRColor3 m_SunColor;
};

// The overlays: the engine callbacks' OnDrawInterface on the primary target.
class MVRGuiPass : public MVRRenderPass {
public:
    explicit MVRGuiPass(MVRRenderingPipeline* pPipeline);

    void Update(float) override { UpdateViewport(); }
    void SubmitRendering(std::vector<MVRSceneEntity*>& entities) override;
    void OnResize(unsigned int, unsigned int) override {}
};

// Draws every entity's selection ids ("selection.fx") and keeps them for
// picking: on a device that reads the back buffer, a CPU copy of it taken
// right after the ids are drawn (the back buffer is then cleared again for
// the passes that follow); otherwise a colour target of its own.
class MVRSelectionPass : public MVRRenderPass {
public:
    MVRSelectionPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld);
    ~MVRSelectionPass() override;

    void Update(float) override { UpdateViewport(); }
    void SubmitRendering(std::vector<MVRSceneEntity*>& entities) override;
    // A new CPU copy of w x h pixels (or new targets), then the viewport of
    // the primary target. A side above MVR_SELECTION_MAX_SIDE, or a copy that
    // cannot be allocated, is refused with a log line and everything stays.
    void OnResize(unsigned int uiWidth, unsigned int uiHeight) override;

    MVRRenderTarget* GetRenderTarget() { return m_pColorTarget.get(); }
    // The id at (x, y), x from the left and y from the top edge; 0 on the
    // last column and row of the viewport and beyond, and outside the copy.
    unsigned int ReadPixel(unsigned int uiX, unsigned int uiY);
    // The width x height block at (x, y): row j at out[j * width]. False, and
    // nothing written, when (x, y) is refused as ReadPixel refuses it.
    bool ReadPixels(int iX, int iY, int iWidth, int iHeight, int* pOut);

    MVRImage m_SelectionImage;                 // rows bottom first, 4 bytes a pixel
    std::unique_ptr<MVRRenderTarget> m_pColorTarget;
    std::unique_ptr<MVRDepthStencilTarget> m_pDepthTarget;
    std::unique_ptr<MVRShaderEffect> m_pEffect;

private:
    void ReleaseTargets();
};

// The largest side of the selection pass's copy or targets.
enum : unsigned int { MVR_SELECTION_MAX_SIDE = 16384 };
