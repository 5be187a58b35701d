/*
 * Turns an OBJ text into a GPU mesh of separate triangles. CreateMeshFromFile fetches the vertex
 * declaration and calls ReadObj, which copies the stream into one string, parses it line by line
 * into value arrays and fanned corners, drops faces with bad indices and writes the remaining
 * corners backwards into a CPU mesh. That mesh then fills the GPU mesh and is handed to the caller
 * or deleted. Face indices are checked only after the last line, since a face may come before the
 * values it names.
 */
#include "engine/MVRObjLoader.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

constexpr unsigned kObjFlags = MVR_SHADER_FLAG_NORMAL | MVR_SHADER_FLAG_TEXCOORD | MVR_SHADER_FLAG_TANGENT;
// Corners that 16-bit indices can still number.
constexpr size_t kMax16BitCorners = 65536;

// Closes a stream of the file system when it goes, also on an exception.
struct MVRStreamCloser {
    // The stream must not be null, as the destructor closes it unconditionally. Copying is deleted
    // because two closers would close one stream twice.
    explicit MVRStreamCloser(MVRFileStream* pStream) : m_pStream(pStream) {}
    ~MVRStreamCloser() { fclose(m_pStream); }
    MVRStreamCloser(const MVRStreamCloser&) = delete;
    MVRStreamCloser& operator=(const MVRStreamCloser&) = delete;
    MVRFileStream* m_pStream;
};

// Zero-based indices into the three value arrays. They are signed so that a 0 in the file, stored
// as -1, can still be told apart and rejected.
struct Corner {
    int32_t m_iPosition, m_iTexCoord, m_iNormal;
};

// A newline is missing here because lines are cut at it beforehand; '\r' is included so that CRLF
// files leave nothing stuck to the last token.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// atoi of [p, end): optional sign, then digits; values beyond the int range
// saturate (they name nothing a file can hold).
int ParseInt(const char* p, const char* pEnd) {
    bool bNegative = false;
    if (p < pEnd && (*p == '+' || *p == '-')) {
        bNegative = *p == '-';
        ++p;
    }
    long long v = 0;
    while (p < pEnd && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Clamping after each digit keeps v * 10 + 9 far inside long long, however many digits
        // follow. The negative end is -INT_MAX, so the caller can still subtract 1 without
        // overflow.
        if (v > INT_MAX) v = INT_MAX;
        ++p;
    }
    return static_cast<int>(bNegative ? -v : v);
}

// The slash-separated parts of a corner token as SplitStringTokensBySlash
// gives them, each parsed with ParseInt; at most the first three matter.
int SplitCorner(const char* p, const char* pEnd, int aiParts[3]) {
    // Counts parts beyond the third too, though only three are stored. "7//9" runs as: the first
    // slash closes 7, the second follows a slash and adds 1, and the end of the token closes 9,
    // giving 3 parts. A single leading slash adds nothing.
    int n = 0;
    auto add = [&](int v) {
        if (n < 3) aiParts[n] = v;
        ++n;
    };
    const char* pPart = nullptr;
    char prev = 0;
    for (; p < pEnd; ++p) {
        const char ch = *p;
        // A NUL ends the token, so "3" followed by NUL padding at the end of the text still parses
        // as 3.
        if (ch == 0) break;
        if (ch == '/' && prev == '/') add(1);
        if (!pPart) {
            if (ch != '/') pPart = p;
        } else if (ch == '/') {
            add(ParseInt(pPart, p));
            pPart = nullptr;
        }
        prev = ch;
    }
    if (pPart) add(ParseInt(pPart, p));
    return n;
}

// Reads up to three numbers from the tokens after the statement; missing
// ones read 0.
void ReadNumbers(const char*& p, const char* pLineEnd, float* pOut, int n) {
    for (int i = 0; i < n; ++i) {
        while (p < pLineEnd && IsSpace(*p)) ++p;
        // Set before the end-of-line check, so a number the line lacks stays 0.
        pOut[i] = 0.0f;
        if (p >= pLineEnd) continue;
        const char* pToken = p;
        while (p < pLineEnd && !IsSpace(*p)) ++p;
        // strtod stops at the whitespace (or the NUL) after the token.
        pOut[i] = static_cast<float>(std::strtod(pToken, nullptr));
    }
}

}  // namespace

// Follows the same rules as SplitCorner but yields strings. Earlier contents of parts are dropped,
// text is left unchanged, and an empty text gives no parts.
void SplitStringTokensBySlash(std::string& text, std::vector<std::string>& parts) {
    parts.clear();
    bool bInside = false;
    char prev = 0;
    std::string part;
    for (const char ch : text) {
        if (ch == 0) break;
        if (ch == '/' && prev == '/') parts.push_back("1");
        if (!bInside) {
            if (ch != '/') {
                part.assign(1, ch);
                bInside = true;
            }
        } else if (ch == '/') {
            parts.push_back(part);
            bInside = false;
        } else {
            part.push_back(ch);
        }
        prev = ch;
    }
    if (bInside) parts.push_back(part);
}

namespace {

// The CPU mesh of the file (empty when it cannot be opened); the box grows
// with the positions used.
MVRCPUIndexedMesh* ReadObj(const char* pPath, MVRVertexDeclaration* pDeclaration, MVRBBox& box) {
    std::vector<MVRVector3> positions;
    std::vector<MVRVector2> texCoords;
    std::vector<MVRVector3> normals;
    std::vector<Corner> corners;
    // Per face: its first corner and its corner count.
    std::vector<std::pair<size_t, size_t>> faces;
    // Both slots stay -1 until the first "vt" or "vn" line. Corners read before then get index 0
    // for that value, whatever the face line says.
    int iTexCoordSlot = -1;
    int iNormalSlot = -1;

    if (MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pPath, "r+t")) {
        // The whole text with a NUL after it, so that number parsing stops there.
        std::string text;
        {
            // The inner scope closes the stream as soon as its bytes are copied, before parsing
            // starts.
            const MVRStreamCloser closer(pStream);
            const unsigned uiSize = pStream->GetSize();
            const char* pRaw = pStream->IsBuffer() ? static_cast<const char*>(pStream->GetRawData()) : nullptr;
            if (pRaw) {
                text.assign(pRaw, uiSize);
            } else {
                // resize fills the string with NULs, so bytes that Read does not deliver stay NUL
                // and match no statement.
                text.resize(uiSize);
                if (uiSize) pStream->Read(&text[0], uiSize, 1);
            }
        }

        const char* p = text.c_str();
        const char* const pEnd = p + text.size();
        while (p < pEnd) {
            // memchr is given a length, so a NUL inside the text does not cut the search short. A
            // last line without a newline ends at pEnd.
            const char* pLineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(pEnd - p)));
            if (!pLineEnd) pLineEnd = pEnd;
            while (p < pLineEnd && IsSpace(*p)) ++p;
            const char* pWord = p;
            while (p < pLineEnd && !IsSpace(*p)) ++p;
            const size_t uiWord = static_cast<size_t>(p - pWord);
            if (uiWord == 1 && pWord[0] == 'v') {
                float v[3];
                ReadNumbers(p, pLineEnd, v, 3);
                positions.push_back(MVRVector3(-v[0], v[1], v[2]));
            } else if (uiWord == 2 && pWord[0] == 'v' && pWord[1] == 't') {
                float v[2];
                ReadNumbers(p, pLineEnd, v, 2);
                // The vertical texture coordinate is flipped: 0.25 in the file becomes 0.75.
                texCoords.push_back(MVRVector2(v[0], 1.0f - v[1]));
                if (iTexCoordSlot == -1) iTexCoordSlot = 1;
            } else if (uiWord == 2 && pWord[0] == 'v' && pWord[1] == 'n') {
                float v[3];
                ReadNumbers(p, pLineEnd, v, 3);
                normals.push_back(MVRVector3(-v[0], v[1], v[2]));
                if (iNormalSlot == -1) iNormalSlot = 2;
            } else if (uiWord == 1 && pWord[0] == 'f') {
                std::vector<Corner> face;
                bool bValid = true;
                while (true) {
                    while (p < pLineEnd && IsSpace(*p)) ++p;
                    if (p >= pLineEnd) break;
                    const char* pToken = p;
                    while (p < pLineEnd && !IsSpace(*p)) ++p;
                    int aiParts[3] = {1, 1, 1};
                    const int n = SplitCorner(pToken, p, aiParts);
                    // A token such as "/" has no parts and is not counted as a corner.
                    if (n == 0) continue;
                    Corner c;
                    c.m_iPosition = aiParts[0] - 1;
                    c.m_iTexCoord = iTexCoordSlot == 1 ? (n > 1 ? aiParts[1] : 1) - 1 : 0;
                    c.m_iNormal = iNormalSlot == 2 ? (n > 2 ? aiParts[2] : 1) - 1 : 0;
                    // One bad corner spoils the face, but the rest of its line is still read.
                    if (c.m_iPosition < 0 || c.m_iTexCoord < 0 || c.m_iNormal < 0) bValid = false;
                    face.push_back(c);
                }
                if (face.size() >= 3 && bValid) {
                    const size_t uiFirst = corners.size();
                    // A quad a b c d gives a b c and a c d; a face of m corners gives m - 2
                    // triangles.
                    for (size_t k = 2; k < face.size(); ++k) {
                        corners.push_back(face[0]);
                        corners.push_back(face[k - 1]);
                        corners.push_back(face[k]);
                    }
                    faces.push_back(std::make_pair(uiFirst, corners.size() - uiFirst));
                }
            }
            // On the last line this may point one past the closing NUL, which is still a valid
            // pointer and ends the loop.
            p = pLineEnd + 1;
        }
    }

    // Faces whose indices name nothing the file holds are left out whole.
    const bool bTexCoords = !texCoords.empty();
    const bool bNormals = !normals.empty();
    std::vector<Corner> kept;
    kept.reserve(corners.size());
    for (const auto& f : faces) {
        bool bOk = true;
        for (size_t k = f.first; k < f.first + f.second && bOk; ++k) {
            const Corner& c = corners[k];
            // Negative indices were rejected while parsing, so the casts keep their values. An
            // array that stayed empty is not checked, because it is not read later either.
            bOk = static_cast<size_t>(c.m_iPosition) < positions.size() &&
                  (!bTexCoords || static_cast<size_t>(c.m_iTexCoord) < texCoords.size()) &&
                  (!bNormals || static_cast<size_t>(c.m_iNormal) < normals.size());
        }
        if (bOk) kept.insert(kept.end(), corners.begin() + f.first, corners.begin() + f.first + f.second);
    }

    const size_t n = kept.size();
    // Indices run from 0 to n - 1, so 65536 corners still end at 65535, the 16-bit maximum. The
    // unique_ptr frees the mesh if a later allocation throws.
    std::unique_ptr<MVRCPUIndexedMesh> pCpu(
        new MVRCPUIndexedMesh(pDeclaration, n > kMax16BitCorners ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16));
    if (n != 0) {
        pCpu->Reserve(static_cast<unsigned>(n));
        pCpu->ReserveIndices(static_cast<unsigned>(n));
        const int iNormal = pDeclaration->CalculateComponentsOffset(MVR_DATA_USAGE_NORMAL, 0);
        const int iTexCoord = pDeclaration->CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 0);
        // Stride rounded up to whole floats: 44 bytes give 11. The buffer is reused for each
        // vertex, so components not written below stay 0.
        std::vector<float> vertex((pDeclaration->m_uiVertexStride + 3) / 4, 0.0f);
        uint8_t* pVertex = reinterpret_cast<uint8_t*>(vertex.data());
        for (size_t i = 0; i < n; ++i) {
            // Reading from the back turns a b c d e f into f e d c b a. Each triangle reverses its
            // corner order, which makes up for the mirrored x, and the triangles come out last
            // first.
            const Corner& c = kept[n - 1 - i];
            const MVRVector3& pos = positions[static_cast<size_t>(c.m_iPosition)];
            box.min = Vector3Min(box.min, pos);
            box.max = Vector3Max(box.max, pos);
            std::memcpy(pVertex, pos.v, 12);
            if (bNormals && iNormal >= 0)
                std::memcpy(pVertex + iNormal, normals[static_cast<size_t>(c.m_iNormal)].v, 12);
            if (bTexCoords && iTexCoord >= 0)
                std::memcpy(pVertex + iTexCoord, texCoords[static_cast<size_t>(c.m_iTexCoord)].v, 8);
            pCpu->AddVertex(vertex.data());
            pCpu->AddIndex(static_cast<unsigned>(i));
        }
        // Normals are computed only when the file has no "vn" line at all.
        if (!bNormals) pCpu->CalcNormals(false);
        pCpu->CalculateTangents();
    }
    return pCpu.release();
}

}  // namespace

MVRIndexedMesh* MVRObjLoader::CreateMeshFromFile(const char* pPath, MVRBBox& box, MVRCPUIndexedMesh** ppCpuMesh) {
    MVRVertexDeclaration* pDeclaration = MVREffectManager::ms_Singleton->GetDeclaration(kObjFlags);
    MVRCPUIndexedMesh* pCpu = nullptr;
    // ReadObj grows the box vertex by vertex, so a failure halfway would otherwise leave it partly
    // grown.
    const MVRBBox before = box;
    try {
        pCpu = ReadObj(pPath, pDeclaration, box);
    } catch (const std::bad_alloc&) {
        // Sized by the file: refused, not an abort.
        MVRPrintln("OBJ file %s is too large to import", pPath);
        box = before;
        // An empty mesh stands in, so the steps below need no null case.
        pCpu = new MVRCPUIndexedMesh(pDeclaration, MVR_DATA_TYPE_UINT16);
    }

    MVRIndexedMesh* pMesh = new MVRIndexedMesh(pDeclaration, MVR_DATA_TYPE_UINT16);
    // Vertices only: they are in triangle-list order already.
    pMesh->MVRMesh::Fill(*pCpu);
    // Ownership of the CPU mesh passes to the caller here.
    if (ppCpuMesh)
        *ppCpuMesh = pCpu;
    else
        delete pCpu;
    return pMesh;
}
