// Test doubles of the graphics backend: a factory that records every object
// it creates (with a copy of what it was created from) and every deletion, and
// a device that records the states applied to it. Neither draws anything.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPlatformEffect.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderEffect.h"

namespace mvrtest {

// What the recording factory saw: one line per creation or deletion, in order.
struct FactoryLog {
    // Object events come from the factory methods and from the destructors of the recorded
    // objects. TestDevice adds "apply" lines when its pLog points here, so one list can show
    // creations, uses and deletions in their real order.
    std::vector<std::string> events;
    // Raised and lowered by the recorded states, textures and swap chains. Declarations, constant
    // buffers and effects do not touch it, so zero says nothing about those.
    int live = 0;   // platform objects created and not yet deleted
};

// One template serves the four state kinds: Base is the platform class handed back to the engine,
// Descriptor the matching description. The descriptor is copied, so later changes to the caller's
// one do not alter the record.
template <class Base, class Descriptor>
class RecordedState : public Base {
public:
    RecordedState(FactoryLog* pLog, const char* pcKind, const Descriptor& d, int iSerial)
        : m_Descriptor(d), m_pLog(pLog), m_strKind(pcKind), m_iSerial(iSerial) {
        ++m_pLog->live;
    }
    // Runs when the object is deleted through its base pointer as well. It writes through m_pLog,
    // so the log has to outlive the object. A blend state with serial 3 leaves "delete blend #3".
    ~RecordedState() override {
        --m_pLog->live;
        m_pLog->events.push_back("delete " + m_strKind + " #" + std::to_string(m_iSerial));
    }
    Descriptor m_Descriptor;
    FactoryLog* m_pLog;
    std::string m_strKind;
    // Taken from the factory's single counter, which the four state kinds share; it ties a
    // "delete" line to its creation line.
    int m_iSerial;
};

typedef RecordedState<MVRPlatformRasterizerState, MVRRasterizerDescriptor> RecordedRasterizerState;
typedef RecordedState<MVRPlatformDepthStencilState, MVRDepthStencilDescriptor> RecordedDepthStencilState;
typedef RecordedState<MVRPlatformBlendState, MVRBlendDescriptor> RecordedBlendState;
typedef RecordedState<MVRPlatformSamplerState, MVRSamplerDescriptor> RecordedSamplerState;

// Has no log pointer: the factory records its creation, but its deletion leaves no event.
class RecordedDeclaration : public MVRPlatformVertexDeclaration {
public:
    // Keeps a copy of the element list and ignores the effect argument; the factory fills
    // m_pEffect itself.
    void Compile(const MVRVertexElementList& elements, MVRPlatformEffect*) override { m_Elements = elements; }
    MVRVertexElementList m_Elements;
    // Borrowed pointer, not deleted here; it stays null on a declaration made without the factory.
    MVRShaderEffect* m_pEffect = nullptr;
};

// Holds the creation arguments only, with no storage behind them. Like a declaration, it is
// deleted without an event.
class RecordedConstantBuffer : public MVRPlatformConstantBuffer {
public:
    RecordedConstantBuffer(int iBytes, eMVRConstantBufferType type) : m_iBytes(iBytes), m_Type(type) {}
    int m_iBytes;
    eMVRConstantBufferType m_Type;
};

// Counts activations and keeps the refreshed entry indices in call order, repeats included. Init
// succeeds without any shader, and neither creation nor deletion is logged.
class RecordedEffect : public MVRPlatformEffect {
public:
    void Activate() override { ++m_iActivations; }
    void RefreshConstant(int iEntryIndex) override { m_Refreshed.push_back(iEntryIndex); }
    bool Init() override { return true; }
    int m_iActivations = 0;
    std::vector<int> m_Refreshed;
};

class RecordedTexture : public MVRPlatformTexture {
public:
    // The size and format go into the m_Info inherited from the base, where engine code can query
    // them as on a real texture; what is left goes to m_Args.
    RecordedTexture(FactoryLog* pLog, std::string strKind, int iWidth, int iHeight, eMVRTextureFormat format,
                    std::vector<int> args)
        : m_pLog(pLog), m_strKind(std::move(strKind)), m_Args(std::move(args)) {
        m_Info.m_iWidth = iWidth;
        m_Info.m_iHeight = iHeight;
        m_Info.m_Format = format;
        ++m_pLog->live;
    }
    ~RecordedTexture() override {
        --m_pLog->live;
        // Textures carry no serial, so the deletions of two textures of one kind read the same in
        // the log.
        m_pLog->events.push_back("delete " + m_strKind);
    }
    // The pixel operations do nothing; ReadPixels leaves the caller's buffer as it was.
    void FillPixelData(unsigned, unsigned, eMVRTextureFormat, void*) override {}
    void ReadPixels(int, int, int, int, eMVRTextureFormat, void*) override {}
    void CopyToTexture(MVRPlatformTexture*) override {}
    FactoryLog* m_pLog;
    std::string m_strKind;
    std::vector<int> m_Args;   // the integer arguments after width, height and format
};

class RecordedSwapChain : public MVRPlatformSwapChain {
public:
    // The descriptor is handed to the base class, so no separate copy is kept here.
    RecordedSwapChain(FactoryLog* pLog, const MVRSwapChainDescriptor& d) : MVRPlatformSwapChain(d), m_pLog(pLog) {
        ++m_pLog->live;
    }
    ~RecordedSwapChain() override {
        --m_pLog->live;
        m_pLog->events.push_back("delete swapchain");
    }
    FactoryLog* m_pLog;
};

// The factory double. States, declarations, constant buffers, textures and
// swap chains are recorded; buffers, effects and the texture loader are not
// needed by these tests and are not made.
class RecordingFactory : public MVRGraphicsFactory {
public:
    MVRPlatformVertexBuffer* CreateVertexBuffer(MVRPlatformVertexDeclaration*, int) override { return nullptr; }
    MVRPlatformIndexBuffer* CreateIndexBuffer(eMVRDataType) override { return nullptr; }
    // Only the mip count survives, as m_Args[0]; the data pointer and the last flag are dropped.
    MVRPlatformTexture* CreateInternalTexture(int w, int h, int iMips, eMVRTextureFormat f, void*, bool) override {
        log.events.push_back("texture");
        return new RecordedTexture(&log, "texture", w, h, f, {iMips});
    }
    MVRPlatformTexture* CreateInternalColorTarget(int w, int h, eMVRTextureFormat f, int i) override {
        log.events.push_back("colortarget");
        return new RecordedTexture(&log, "colortarget", w, h, f, {i});
    }
    MVRPlatformTexture* CreateInternalDepthStencilTarget(int w, int h, eMVRTextureFormat f, int a, int b, int c,
                                                         bool bFlag) override {
        log.events.push_back("depthtarget");
        // The flag is stored as 0 or 1 so that it fits in the integer list, giving four entries:
        // a, b, c, flag.
        return new RecordedTexture(&log, "depthtarget", w, h, f, {a, b, c, bFlag ? 1 : 0});
    }
    MVRPlatformEffect* CreatePlatformEffect() override { return new RecordedEffect(); }
    MVRPlatformVertexDeclaration* CreateDeclaration(const MVRVertexElementList& elements,
                                                    MVRShaderEffect* pEffect) override {
        log.events.push_back("declaration");
        RecordedDeclaration* p = new RecordedDeclaration();
        // Compile gets a null effect because this double ignores it; the real one is stored on the
        // next line.
        p->Compile(elements, nullptr);
        p->m_pEffect = pEffect;
        return p;
    }
    using MVRGraphicsFactory::CreateDeclaration;
    MVRPlatformRasterizerState* CreateInternalRasterizerState(const MVRRasterizerDescriptor& d) override {
        // Incremented before use, so the first state is #1. A rasterizer, a blend and another
        // rasterizer state made in that order are #1, #2 and #3.
        const int n = ++serial;
        log.events.push_back("rasterizer #" + std::to_string(n));
        return new RecordedRasterizerState(&log, "rasterizer", d, n);
    }
    MVRPlatformDepthStencilState* CreateInternalDepthStencilState(const MVRDepthStencilDescriptor& d) override {
        const int n = ++serial;
        log.events.push_back("depthstencil #" + std::to_string(n));
        return new RecordedDepthStencilState(&log, "depthstencil", d, n);
    }
    MVRPlatformBlendState* CreateInternalBlendState(const MVRBlendDescriptor& d) override {
        const int n = ++serial;
        log.events.push_back("blend #" + std::to_string(n));
        return new RecordedBlendState(&log, "blend", d, n);
    }
    // Sampler states are made only when asked to; otherwise the base answer (null).
    MVRPlatformSamplerState* CreateInternalSamplerState(const MVRSamplerDescriptor& d) override {
        // A refused sampler uses up no serial and leaves no event, so the numbering of the other
        // states does not shift.
        if (!makeSamplers) return MVRGraphicsFactory::CreateInternalSamplerState(d);
        const int n = ++serial;
        log.events.push_back("sampler #" + std::to_string(n));
        return new RecordedSamplerState(&log, "sampler", d, n);
    }
    MVRPlatformConstantBuffer* CreateConstantBuffer(int iBytes, eMVRConstantBufferType type) override {
        // The type is written as its integer value, so expected strings in tests need the number
        // and not the enumerator's name.
        log.events.push_back("constantbuffer " + std::to_string(iBytes) + " " + std::to_string(type));
        return new RecordedConstantBuffer(iBytes, type);
    }
    MVRTextureLoader* GetTextureLoader() override { return nullptr; }
    MVRPlatformSwapChain* CreateSwapChain(const MVRSwapChainDescriptor& d) override {
        // Off by default: the caller gets null and the log stays untouched.
        if (!makeSwapChains) return nullptr;
        log.events.push_back("swapchain " + std::to_string(d.m_iWidth) + "x" + std::to_string(d.m_iHeight));
        return new RecordedSwapChain(&log, d);
    }

    // Created objects keep the address of this member and write to it when they die, so they must
    // be deleted while it still exists.
    FactoryLog log;
    int serial = 0;
    bool makeSamplers = true;
    bool makeSwapChains = false;
};

// The device double: every backend operation does nothing but record the
// states applied to it.
class TestDevice : public MVRGraphicsSubSystem {
public:
    // The empty overrides leave output arguments untouched: after GetViewPort or
    // ReadBackBufferPixel the caller still sees its own initial values.
    void InitGraphics(MVRScreenMode&) override {}
    void ShutDownGraphics() override {}
    void ReadBackBufferPixel(int, int, unsigned char*) override {}
    void SetStreamOutput(MVRMesh*) override {}
    void GetViewPort(MVRViewPort*) override {}
    void SwapBuffers() override {}
    void Clear(int) override {}
    void BeginScene() override {}
    void EndScene() override {}
    void RestoreToPrimaryTarget() override {}
    void SetRenderTarget(MVRRenderTarget*, int) override {}
    void StallUntilGPUIsIdle() override {}
    void SetViewport(const MVRViewPort&) override {}
    void SetScissorRect(int, int, int, int) override {}
    void SetMultipleViewports(int, MVRViewPort*) override {}
    void SetRenderTargets(int, MVRRenderTarget**, MVRDepthStencilTarget*, int) override {}
    // m_pPointer is read at the time of the call, so the record names the platform object in use
    // then, even if the state is given another one later.
    void SetRasterizerState(MVRRasterizerState& s) override { Apply({"rasterizer", s.m_pPointer, nullptr, 0}); }
    void SetDepthStencilState(MVRDepthStencilState& s) override { Apply({"depthstencil", s.m_pPointer, nullptr, 0}); }
    void SetBlendState(MVRBlendState& s, const float* pFactors, int iMask) override {
        // Only the address of the factors is kept, not the four values; read through it only while
        // the caller's array lives.
        Apply({"blend", s.m_pPointer, pFactors, iMask});
    }
    void ResetSamplers() override {}
    void SetConstantBuffer(MVRConstantBuffer&, int, int) override {}
    void CopyBackBufferToTexture(MVRTexture&) override {}
    void CopyDepthBufferToTexture(MVRTexture&) override {}
    void CopyBackBufferToImage(MVRImage&) override {}
    void AcquireThreadOwnership() override {}
    void ReleaseThreadOwnership() override {}

    // pState is untyped so that one record fits the three state kinds; compare it by address with
    // the object the factory returned. Rasterizer and depth-stencil entries carry null factors and
    // a zero mask.
    struct Applied {
        std::string kind;
        const void* pState;
        const float* pFactors;
        int iSampleMask;
    };
    // Grows with each application, repeats included; nothing here clears it.
    std::vector<Applied> applied;
    // When set, applications are also entered in this log ("apply <kind>").
    FactoryLog* pLog = nullptr;

private:
    // The log line carries the kind without a serial; to learn which object was applied, look at
    // pState in the matching entry of applied.
    void Apply(const Applied& a) {
        applied.push_back(a);
        if (pLog) pLog->events.push_back("apply " + a.kind);
    }
};

}  // namespace mvrtest
