#pragma once

// The batches of the immediate drawing (MVRImmediateDraw): vertices collected
// one call at a time on the CPU and uploaded and drawn at the end.
//   MVRImmediateMesh       textured-colour vertices that take the current
//                          position, texture coordinate and colour;
//   MVRImmediateLinesMesh  thick lines, each segment a quad of four vertices
//                          that carry both ends, a side offset and the width,
//                          widened in screen space by the lines effect.
// Both use the declarations that MVRImmediateDraw::Init creates, so they can
// only be made after it.

#include <cstdint>

#include "foundation/MVRVector.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRMesh.h"

class MVRShaderEffect;

// One vertex of the textured-colour layout (28 bytes). The colour is a word
// 0xAARRGGBB stored little-endian, read as four normalised bytes.
struct sMVRTexturedColorVertex {
    MVRVector4 m_Position;
    MVRVector2 m_TexCoord;
    uint32_t m_uiColor;
};
static_assert(sizeof(sMVRTexturedColorVertex) == 28, "a textured-colour vertex is 28 bytes");

// One vertex of the lines layout (60 bytes).
struct sMVRLineVertex {
    float m_afPosition[4];    // this end of the segment, w = 0
    float m_afOtherEnd[3];    // the segment's other end (the normal element)
    float m_afTexCoord0[4];   // second width twice, then u, v (0 or 0.25)
    float m_afTexCoord1[3];   // side offset (-width or +width), end selector (0 or 1), width
    uint32_t m_uiColor;       // 0xAARRGGBB
};
static_assert(sizeof(sMVRLineVertex) == 60, "a line vertex is 60 bytes");

// The material the immediate drawing sets before it draws.
void MVRSetDebugMaterial();

// Appends one vertex given as a record of uiBytes bytes. The mesh's stride
// follows its declaration, whose element sizes come from the writable
// g_MalvornDataTypeSize: when the two differ, what fits of the record is
// copied and the rest of the vertex is zero, so no byte past the record is
// read.
void MVRAppendVertexRecord(MVRCPUMesh& mesh, const void* pRecord, size_t uiBytes);

class MVRImmediateMesh {
public:
    MVRImmediateMesh();
    virtual ~MVRImmediateMesh();

    MVRImmediateMesh(const MVRImmediateMesh&) = delete;
    MVRImmediateMesh& operator=(const MVRImmediateMesh&) = delete;

    // Upload the batch; when it holds vertices, draw it with the built-in
    // vertex-colour-and-texture effect and the debug material, or with the
    // given effect and the material as it is. The batch is kept.
    void End();
    void End(MVRShaderEffect* pEffect);
    // A new mesh holding the batch, with the batch's render mode (caller owns).
    MVRMesh* CreateMesh();

    // Appends the current vertex.
    void AddCurrentVertex();
    // Empties the batch and sets its render mode.
    void Begin(eMVRRenderMode mode) {
        m_pCPUMesh->Clear();
        m_pMesh->m_RenderMode = mode;
    }

    MVRMesh* m_pMesh;                    // owned
    MVRCPUMesh* m_pCPUMesh;              // owned
    sMVRTexturedColorVertex m_Current;   // position (0, 0, 0, 1), uv (0, 0), colour 0xFFFFFFFF at first
};

class MVRImmediateLinesMesh {
public:
    MVRImmediateLinesMesh();
    virtual ~MVRImmediateLinesMesh();

    MVRImmediateLinesMesh(const MVRImmediateLinesMesh&) = delete;
    MVRImmediateLinesMesh& operator=(const MVRImmediateLinesMesh&) = delete;

    // A segment with the line width, from the previous to the current colour.
    void AddLine(MVRVector3& from, MVRVector3& to);
    void AddLine(const MVRVector3& from, const MVRVector3& to, float fWidth, int iColorA, int iColorB);
    // Appends the four vertices and six indices of one segment.
    void AddLine(const MVRVector3& from, const MVRVector3& to, float fWidth, int iColorA, int iColorB,
                 float fSecondWidth);
    // Uploads and, when there are segments, draws them with the effect (the
    // lines effect when null) for a screen of iWidth × iHeight pixels (the
    // primary target's size when either is not positive).
    void End(int iWidth, int iHeight, MVRShaderEffect* pEffect);
    // A new triangle-list mesh holding the segments (caller owns).
    MVRIndexedMesh* CreateMesh();

    // Vertices one draw of 16-bit indices can address; End draws a longer
    // batch in parts of this many vertices, whose indices count from the
    // part's first vertex.
    static constexpr unsigned kVerticesPer16BitDraw = 65536;

    MVRIndexedMesh* m_pMesh;          // owned
    MVRCPUIndexedMesh* m_pCPUMesh;    // owned
    bool m_bWaiting;                  // the next line vertex only starts a segment
    bool m_bStrip;                    // consecutive vertices continue one strip
    uint32_t m_uiPreviousColor;
    uint32_t m_uiCurrentColor;
    MVRVector3 m_vPreviousPosition;
    float m_fLineWidth;               // 0.01 at first

private:
    static eMVRDataType DeviceIndexType();
};
