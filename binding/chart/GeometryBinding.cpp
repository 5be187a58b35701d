#include "binding/chart/GeometryBinding.h"

#include <stdexcept>
#include <string>

#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXVertexTypes.h"
#include "foundation/MVRLog.h"

namespace mvrgeom {

namespace {

constexpr int kBatches = 5;
const char* const kBatchNames[kBatches] = {"plain", "lit", "lines", "points", "instances"};

struct OpenBatch {
    bool bOpen = false;
    bool bWarned = false;        // a dropped vertex was logged since the last begin or end
    unsigned uiSerial = 0;       // the toolkit's scene serial at the begin
    const void* pBuilder = nullptr;
    unsigned uiBegins = 0;       // the builder's begins right after Java's
};

OpenBatch s_aBatches[kBatches];

int Index(Batch eBatch) { return static_cast<int>(eBatch); }

// The plain builder carries the plain, lines and points batches; the lit
// and instances builders one each.
int Builder(Batch eBatch) {
    switch (eBatch) {
    case Batch::Lit: return 1;
    case Batch::Instances: return 2;
    default: return 0;
    }
}

// The builder a batch draws through, and how often it has been begun.
void BuilderState(Batch eBatch, const void*& pBuilder, unsigned& uiBegins) {
    pBuilder = nullptr;
    uiBegins = 0;
    switch (Builder(eBatch)) {
    case 1:
        if (PLXImmediateDraw::g_pDrawLitMesh) {
            pBuilder = PLXImmediateDraw::g_pDrawLitMesh;
            uiBegins = PLXImmediateDraw::g_pDrawLitMesh->m_uiBegins;
        }
        break;
    case 2:
        if (PLXImmediateDraw::m_pInstancesMesh) {
            pBuilder = PLXImmediateDraw::m_pInstancesMesh;
            uiBegins = PLXImmediateDraw::m_pInstancesMesh->m_uiBegins;
        }
        break;
    default:
        if (PLXImmediateDraw::g_pDrawMesh) {
            pBuilder = PLXImmediateDraw::g_pDrawMesh;
            uiBegins = PLXImmediateDraw::g_pDrawMesh->m_uiBegins;
        }
        break;
    }
}

// An open batch whose builder was begun again, or replaced, or whose frame
// has ended holds vertices that are no longer its own: it is dropped.
void DropIfOverrun(Batch eBatch, const char* pNative) {
    OpenBatch& b = s_aBatches[Index(eBatch)];
    if (!b.bOpen) return;
    const void* pBuilder = nullptr;
    unsigned uiBegins = 0;
    BuilderState(eBatch, pBuilder, uiBegins);
    if (b.uiSerial == PLXImmediateDraw::GetSceneSerial() && b.pBuilder == pBuilder && b.uiBegins == uiBegins) return;
    MVRPrintln("%s: the %s batch begun from Java was left open while a frame ended or other drawing began again; "
               "it is dropped",
               pNative, kBatchNames[Index(eBatch)]);
    b.bOpen = false;
    b.bWarned = false;
}

}  // namespace

void Open(Batch eBatch, const char* pNative) {
    const int iBuilder = Builder(eBatch);
    for (int i = 0; i < kBatches; ++i) {
        const Batch eOther = static_cast<Batch>(i);
        if (Builder(eOther) != iBuilder || !s_aBatches[i].bOpen) continue;
        // The toolkit's begin has just restarted the builder: what the open
        // batch held is gone, which the line says before the batch is closed.
        MVRPrintln("%s: the %s batch begun from Java had not ended; it is dropped", pNative, kBatchNames[i]);
        s_aBatches[i].bOpen = false;
    }
    OpenBatch& b = s_aBatches[Index(eBatch)];
    BuilderState(eBatch, b.pBuilder, b.uiBegins);
    b.uiSerial = PLXImmediateDraw::GetSceneSerial();
    b.bOpen = b.pBuilder != nullptr;
    b.bWarned = false;
}

bool InBatch(Batch eBatch, const char* pNative) {
    DropIfOverrun(eBatch, pNative);
    OpenBatch& b = s_aBatches[Index(eBatch)];
    if (b.bOpen) return true;
    if (!b.bWarned) {
        MVRPrintln("%s: no %s batch begun from Java is open; the vertex is dropped", pNative,
                   kBatchNames[Index(eBatch)]);
        b.bWarned = true;
    }
    return false;
}

bool Close(Batch eBatch, const char* pNative) {
    DropIfOverrun(eBatch, pNative);
    OpenBatch& b = s_aBatches[Index(eBatch)];
    b.bWarned = false;
    if (!b.bOpen) {
        MVRPrintln("%s: no %s batch begun from Java is open; nothing is drawn or made", pNative,
                   kBatchNames[Index(eBatch)]);
        return false;
    }
    b.bOpen = false;
    return true;
}

void RequireToolkit(const char* pNative) {
    if (PLXImmediateDraw::g_pDrawMesh == nullptr || PLXImmediateDraw::GetDefaultVertexDeclaration() == nullptr)
        throw std::logic_error(std::string(pNative) + ": the chart toolkit is not set up (no engine is running)");
}

// --- state stacks ------------------------------------------------------------

namespace {

const char* const kStackNames[3] = {"blend", "rasterizer", "depth-stencil"};

struct Pushes {
    int iCount = 0;
    unsigned uiSerial = 0;
};

Pushes s_aPushes[3];

Pushes& Current(Stack eStack) {
    Pushes& p = s_aPushes[static_cast<int>(eStack)];
    if (p.uiSerial != PLXImmediateDraw::GetSceneSerial()) {
        // The stacks are emptied when a scene ends.
        p.iCount = 0;
        p.uiSerial = PLXImmediateDraw::GetSceneSerial();
    }
    return p;
}

}  // namespace

void Pushed(Stack eStack) { ++Current(eStack).iCount; }

bool Pop(Stack eStack, const char* pNative) {
    Pushes& p = Current(eStack);
    if (p.iCount <= 0) {
        MVRPrintln("%s: no %s state pushed from Java in this frame is on the stack; nothing is popped", pNative,
                   kStackNames[static_cast<int>(eStack)]);
        return false;
    }
    --p.iCount;
    return true;
}

void SceneBegun() {
    for (Stack e : {Stack::Blend, Stack::Rasterizer, Stack::DepthStencil}) Pushed(e);
}

void SceneEnded() {
    for (Pushes& p : s_aPushes) {
        p.iCount = 0;
        p.uiSerial = PLXImmediateDraw::GetSceneSerial();
    }
}

void CheckVertexSpan(const sIMVertex* p, int iCount) {
    if (p == nullptr || iCount <= 0) return;
    if (static_cast<unsigned long long>(iCount) > mvrbind::ArrayLength(p))
        throw std::out_of_range("vertex count beyond the array's length");
}

void CheckRawBytes(const void* p, unsigned uiBytes) {
    const size_t uiRecords = p ? mvrbind::RegisteredArrayLength(p) : 0;
    if (uiRecords != 0 && uiBytes > static_cast<unsigned long long>(uiRecords) * sizeof(sIMVertex))
        throw std::out_of_range("byte count beyond the vertex array's length");
}

}  // namespace mvrgeom
