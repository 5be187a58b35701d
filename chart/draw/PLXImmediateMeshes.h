#pragma once

// The chart toolkit's builders: geometry collected on the CPU and drawn at
// once or handed over as a GPU mesh.
//   PLXImmediateMesh       plain 36-byte vertices (sIMVertex);
//   PLXImmediateLitMesh    lit 48-byte vertices (sIMLitVertex);
//   PLXImmediateLinesMesh  thick segments, widened on the screen by the
//                          lines effect;
//   PLXInstancesMesh       44-byte instance records repeating a template mesh.
// They use the toolkit's declarations and effects, so they are made after
// PLXImmediateDraw::Init.

#include <cstdint>
#include <memory>

#include "chart/draw/PLXMesh.h"
#include "chart/draw/PLXVertexTypes.h"
#include "graphics/MVRPlatformInterfaces.h"

class MVRCPUIndexedMesh;
class MVRCPUMesh;
class MVRIndexedMesh;
class MVRMesh;
class MVRShaderEffect;
class MVRVertexDeclaration;

class PLXImmediateMesh {
public:
    PLXImmediateMesh();
    virtual ~PLXImmediateMesh();

    PLXImmediateMesh(const PLXImmediateMesh&) = delete;
    PLXImmediateMesh& operator=(const PLXImmediateMesh&) = delete;

    void Begin(eMVRRenderMode mode);
    void Vertex4f(float x, float y, float z, float w);
    void Vertex4fv(const float* v) { Vertex4f(v[0], v[1], v[2], v[3]); }
    void Vertex3f(float x, float y, float z) { Vertex4f(x, y, z, 1.0f); }
    void Vertex3fv(const float* v) { Vertex4f(v[0], v[1], v[2], 1.0f); }
    void Vertex2f(float x, float y) { Vertex4f(x, y, 0.0f, 1.0f); }
    void Vertex2fv(const float* v) { Vertex4f(v[0], v[1], 0.0f, 1.0f); }
    void TexCoord2f(float u, float v) {
        m_Current.m_TexCoord[0] = u;
        m_Current.m_TexCoord[1] = v;
    }
    void TexCoord2fv(const float* v) { TexCoord2f(v[0], v[1]); }
    void Color3f(float r, float g, float b) { Color4f(r, g, b, 1.0f); }
    void Color3fv(const float* v) { Color4f(v[0], v[1], v[2], 1.0f); }
    void Color4f(float r, float g, float b, float a);
    void Color4fv(const float* v) { Color4f(v[0], v[1], v[2], v[3]); }
    // The packed colour only.
    void Color(unsigned uiColor) { m_Current.m_uiColor = uiColor; }
    void SelectionColorA(unsigned uiValue) { m_Current.m_uiSelectionColorA = uiValue; }
    void SelectionColorB(unsigned uiValue) { m_Current.m_uiSelectionColorB = uiValue; }
    // Appends count raw records; a negative count or a null array appends nothing.
    void SetVertices(const sIMVertex* pVertices, int iCount);
    // Appends the current vertex as it is.
    void AddCurrentVertex();

    // Upload; when there are vertices, activate the effect (the toolkit's
    // textured-colour models effect for End()) and draw. The batch stays.
    void End();
    void End(MVRShaderEffect* pEffect);
    // A new mesh holding a copy of the batch, with its render mode (caller
    // owns); null (logged) when its vertices cannot be allocated.
    MVRMesh* CreateMesh();

    std::unique_ptr<MVRMesh> m_pMesh;
    std::unique_ptr<MVRCPUMesh> m_pCPUMesh;
    sIMVertex m_Current;
    float m_afColor[4];
    // Begins so far: whoever left a batch open can tell that the builder was
    // started again since.
    unsigned m_uiBegins = 0;
};

class PLXImmediateLitMesh {
public:
    PLXImmediateLitMesh();
    virtual ~PLXImmediateLitMesh();

    PLXImmediateLitMesh(const PLXImmediateLitMesh&) = delete;
    PLXImmediateLitMesh& operator=(const PLXImmediateLitMesh&) = delete;

    void Begin(eMVRRenderMode mode);
    void Vertex4f(float x, float y, float z, float w);
    void Color4f(float r, float g, float b, float a);
    void AddCurrentVertex();
    void End();
    void End(MVRShaderEffect* pEffect);
    MVRMesh* CreateMesh();

    std::unique_ptr<MVRMesh> m_pMesh;
    std::unique_ptr<MVRCPUMesh> m_pCPUMesh;
    sIMLitVertex m_Current;
    float m_afColor[4];
    unsigned m_uiBegins = 0;   // as PLXImmediateMesh's
};

class PLXImmediateLinesMesh : public PLXMesh {
public:
    PLXImmediateLinesMesh();
    ~PLXImmediateLinesMesh() override;

    PLXImmediateLinesMesh(const PLXImmediateLinesMesh&) = delete;
    PLXImmediateLinesMesh& operator=(const PLXImmediateLinesMesh&) = delete;

    void SetAntiAliased(bool bAntiAliased) { m_bAntiAliased = bAntiAliased ? 1 : 0; }
    bool IsAntiAliased() const { return m_bAntiAliased != 0; }

    // One segment from p0 to p1 (one record with instancing, else four
    // corners and six indices).
    void AddLine(const MVRVector3& p0, const MVRVector3& p1);
    // Uploads and draws the segments; without instancing a batch that 16-bit
    // indices cannot address draws in parts.
    void End();
    // A new triangle-list indexed mesh holding a copy of the segments (caller
    // owns); null (logged) when its vertices cannot be allocated.
    MVRIndexedMesh* CreateMesh();

    // Corners one draw of 16-bit indices addresses: the indices of a segment
    // count from the start of its part, and End draws part by part.
    static constexpr unsigned kVerticesPer16BitPart = 65536;

    std::unique_ptr<MVRIndexedMesh> m_pMesh;
    std::unique_ptr<MVRCPUIndexedMesh> m_pCPUMesh;
    uint8_t m_bStart;
    uint8_t m_bAntiAliased;
    uint8_t m_bStrip;
    uint32_t m_uiPreviousColor;
    uint32_t m_uiCurrentColor;
    float m_afPreviousPoint[3];
    uint32_t m_uiPreviousSelectionColorA;
    uint32_t m_uiCurrentSelectionColorA;
    uint32_t m_uiPreviousSelectionColorB;
    uint32_t m_uiCurrentSelectionColorB;
    float m_fWidth;
    float m_afColor[4];

private:
    static eMVRDataType IndexType();
};

class PLXInstancesMesh {
public:
    explicit PLXInstancesMesh(MVRIndexedMesh* pTemplate);
    virtual ~PLXInstancesMesh();

    PLXInstancesMesh(const PLXInstancesMesh&) = delete;
    PLXInstancesMesh& operator=(const PLXInstancesMesh&) = delete;

    // (Re)builds both declarations, the GPU stream and the CPU list. A null
    // template gives a compound declaration of the instance elements only.
    void InitInstancesMesh(MVRIndexedMesh* pTemplate);
    void BeginInstances();
    void AddInstance(const PLXIndexedMeshInstance& instance);
    void EndInstances();
    void FillInstancesMesh(MVRCPUMesh* pInstances);
    // Instanced (one draw) or per instance (one draw each with its material,
    // selection index and world matrix). Nothing without a template.
    void Render(MVRIndexedMesh* pTemplate, MVRShaderEffect* pEffect, bool bPerInstance);
    MVRCPUMesh* GetCpuInstancesMesh() { return m_pCPUInstances; }

    MVRMesh* m_pInstances;                        // owned
    MVRCPUMesh* m_pCPUInstances;                  // owned
    MVRVertexDeclaration* m_pInstanceDeclaration; // owned
    MVRVertexDeclaration* m_pCompoundDeclaration; // owned
    unsigned m_uiInstanceCount;
    unsigned m_uiBegins = 0;   // BeginInstances calls so far
};

// Deletes a declaration with its platform declaration.
void PLXDeleteDeclaration(MVRVertexDeclaration*& pDeclaration);
