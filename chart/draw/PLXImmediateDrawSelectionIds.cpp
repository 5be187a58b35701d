// Selection ids: the 64-bit id is two independent unsigned words, the
// chart entity's id in bits 32 to 63 and the element index in bits 0 to 31.
// The packing works on unsigned values, so a negative word (from Java) keeps
// its bits without a shift of a negative number.

#include <cstdint>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "graphics/MVRShaderConstant.h"

namespace {

// The id becomes unsigned before the shift, so zeros come in from the left: 0x0000000500000007
// gives 5 here and 7 from LowWord.
uint32_t HighWord(long long id) { return static_cast<uint32_t>(static_cast<uint64_t>(id) >> 32); }
uint32_t LowWord(long long id) { return static_cast<uint32_t>(static_cast<uint64_t>(id)); }

void WriteWord(MVRShaderConstant* pConstant, uint32_t uiWord) {
    if (pConstant == nullptr) return;
    MVRVector4 v;
    AssignColorsFromUint(uiWord, v);
    pConstant->Set(v);
}

}  // namespace

// The lowest byte lands in x and the highest in w, each mapped from 0..255 to 0..1. For example
// 0xFF000080 gives x = 128/255 (about 0.502), y = z = 0 and w = 1.
void AssignColorsFromUint(unsigned uiValue, MVRVector4& out) {
    out.x = static_cast<float>(uiValue & 0xFFu) / 255.0f;
    out.y = static_cast<float>((uiValue >> 8) & 0xFFu) / 255.0f;
    out.z = static_cast<float>((uiValue >> 16) & 0xFFu) / 255.0f;
    out.w = static_cast<float>((uiValue >> 24) & 0xFFu) / 255.0f;
}

void PLXImmediateDraw::SplitSelectionId(long long id, int& iHigh, int& iLow) {
    iHigh = static_cast<int>(HighWord(id));
    iLow = static_cast<int>(LowWord(id));
}

long long PLXImmediateDraw::EncodeSelectionId(int iHigh, int iLow) {
    // iLow passes through uint32_t before it is widened; a negative int widened directly would
    // fill the high word with ones. (5, -1) gives 0x00000005FFFFFFFF.
    const uint64_t u = static_cast<uint64_t>(static_cast<uint32_t>(iHigh)) << 32 | static_cast<uint32_t>(iLow);
    return static_cast<long long>(u);
}

void PLXImmediateDraw::DecodeSelectionId(long long id, int& iHigh, int& iLow) { SplitSelectionId(id, iHigh, iLow); }

// Splits the low word the way EncodeHeightmapIndices packs it: i is the column, j the row.
void PLXImmediateDraw::DecodeSelectionId(long long id, int& iHigh, short& i, short& j) {
    iHigh = static_cast<int>(HighWord(id));
    const uint32_t uiLow = LowWord(id);
    i = static_cast<short>(static_cast<uint16_t>(uiLow >> 16));
    j = static_cast<short>(static_cast<uint16_t>(uiLow & 0xFFFFu));
}

// The uint16_t cast keeps a negative row from overwriting the column: (3, -1) gives 0x0003FFFF.
int PLXImmediateDraw::EncodeHeightmapIndices(short column, short row) {
    const uint32_t u = static_cast<uint32_t>(static_cast<uint16_t>(column)) << 16 | static_cast<uint16_t>(row);
    return static_cast<int>(u);
}

// Marks the vertices added from now on. BeginBatch zeroes both words, so this must follow Begin.
void PLXImmediateDraw::SelectionColor(long long id) {
    if (!g_pDrawMesh) return;
    g_pDrawMesh->m_Current.m_uiSelectionColorA = HighWord(id);
    g_pDrawMesh->m_Current.m_uiSelectionColorB = LowWord(id);
}

// Sets the current pair, while AddLine stamps its records with the previous pair.
void PLXImmediateDraw::LineSelectionColor(long long id) {
    if (!g_pLinesMesh) return;
    g_pLinesMesh->m_uiCurrentSelectionColorA = HighWord(id);
    g_pLinesMesh->m_uiCurrentSelectionColorB = LowWord(id);
}

void PLXImmediateDraw::LitMeshSelectionColor(unsigned long long id) {
    if (!g_pDrawLitMesh) return;
    g_pDrawLitMesh->m_Current.m_uiSelectionColorA = HighWord(static_cast<long long>(id));
    g_pDrawLitMesh->m_Current.m_uiSelectionColorB = LowWord(static_cast<long long>(id));
}

void PLXImmediateDraw::InstanceSelectionColor(long long id) {
    m_currInstance.m_uiSelectionColorA = HighWord(id);
    m_currInstance.m_uiSelectionColorB = LowWord(id);
}

// Each word travels as four normalised bytes, one per vector component; a null constant is
// skipped.
void PLXImmediateDraw::SetSelectionColorConstant(long long id) {
    WriteWord(m_pSelectionColorAConstant, HighWord(id));
    WriteWord(m_pSelectionColorBConstant, LowWord(id));
}
