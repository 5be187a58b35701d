/*
 * Builds one GL program from an effect's two GLSL sources and feeds its uniforms from the
 * shader-constant registry. Init compiles, links and then calls BindConstants, which records for
 * each uniform it ties the registry entry, the location and, for samplers, a texture unit.
 * Activate and RefreshConstant select the program through the state cache and hand entries to
 * RefreshConstantNoCheck, which asks UploadNeeded whether the program already holds a plain value.
 * Every GL name is paired with the device it was made on and is deleted only while that device is
 * the current one.
 */
#include "graphics/gles2/MVRGLES2Effect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MVRLog.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2GraphicsFactory.h"
#include "graphics/gles2/MVRGLES2StateCache.h"
#include "graphics/gles2/MVRGLES2Util.h"

// The index in this table is the attribute location, so the order is part of the contract with
// whatever feeds vertex data: vPosition is 0, vTexCoord0 is 3, vColor is 11 and vBlendIndices is
// 15.
const char* const MVRGLES2Effect::s_apAttributeNames[16] = {
    "vPosition",  "vNormal",    "vTangent",   "vTexCoord0", "vTexCoord1",    "vTexCoord2",
    "vTexCoord3", "vTexCoord4", "vTexCoord5", "vTexCoord6", "vTexCoord7",    "vColor",
    "vColor1",    "vColor2",    "vBlendWeights",            "vBlendIndices",
};

// ---------------------------------------------------------------------------
// Shader objects

MVRGLES2Shader::~MVRGLES2Shader() {
    // Shaders and programs share one set of names in GL, so a name kept from an earlier device
    // could belong to either kind of object now.
    if (m_uiShader != 0 && m_uiDevice == MVRGLES2CurrentDevice()) glDeleteShader(m_uiShader);
    m_uiShader = 0;
}

// Expects a fresh object, as Init gives it: a name already in m_uiShader would be overwritten, not
// deleted.
bool MVRGLES2Shader::CompileInternal(const char* pSource, GLenum shaderType) {
    if (!pSource) return false;
    m_uiDevice = MVRGLES2CurrentDevice();
    m_uiShader = glCreateShader(shaderType);
    if (m_uiShader == 0) return false;
    // The null length array tells GL that the source ends at its NUL. GL copies the text, so the
    // source need not outlive this call.
    glShaderSource(m_uiShader, 1, &pSource, nullptr);
    glCompileShader(m_uiShader);
    GLint iCompiled = 0;
    glGetShaderiv(m_uiShader, GL_COMPILE_STATUS, &iCompiled);
    if (iCompiled != 0) return true;

    GLint iLogLength = 0;
    glGetShaderiv(m_uiShader, GL_INFO_LOG_LENGTH, &iLogLength);
    // With no log to print, the failed shader's name stays in m_uiShader and the destructor
    // deletes it.
    if (iLogLength <= 0) return false;
    // A string's text is never null, whatever length the driver answers.
    std::string log(static_cast<size_t>(iLogLength), '\0');
    MVRPrintln("%s", pSource);
    // The length GL reports counts the closing NUL, so the buffer has room for the whole text.
    glGetShaderInfoLog(m_uiShader, iLogLength, nullptr, &log[0]);
    MVRPrintln("Error compiling shader \n");
    MVRPrintln("%s", log.c_str());
    glDeleteShader(m_uiShader);
    m_uiShader = 0;
    return false;
}

// ---------------------------------------------------------------------------
// Effects

MVRGLES2Effect::MVRGLES2Effect() : m_pVertexShader(nullptr), m_pFragmentShader(nullptr), m_uiProgram(0) {}

MVRGLES2Effect::~MVRGLES2Effect() { ReleaseProgram(); }

// Leaves the effect as if Init had never linked: with m_uiProgram at 0 and no locations, Activate
// and RefreshConstant do nothing. The shaders go last because their names are still needed for
// detaching; their destructors make the same device check for themselves.
void MVRGLES2Effect::ReleaseProgram() {
    // A program of an earlier device went with its context; its name may
    // now be one of the new context's programs.
    if (m_uiProgram != 0 && m_uiDevice == MVRGLES2CurrentDevice()) {
        if (m_pVertexShader && m_pVertexShader->m_uiShader)
            glDetachShader(m_uiProgram, m_pVertexShader->m_uiShader);
        if (m_pFragmentShader && m_pFragmentShader->m_uiShader)
            glDetachShader(m_uiProgram, m_pFragmentShader->m_uiShader);
        // GL may give a deleted name to the next program, so the cache has to drop it before it
        // could take that new program for the one in use.
        MVRGLES2StateCache::ForgetProgram(m_uiProgram);
        glDeleteProgram(m_uiProgram);
    }
    m_uiProgram = 0;
    MVRDeleteAndClear(m_pFragmentShader);
    MVRDeleteAndClear(m_pVertexShader);
    m_BoundConstants.clear();
    m_UniformLocations.clear();
    m_TextureUnits.clear();
}

// On failure the shader objects made so far stay until the next Init or the destructor, while
// m_uiProgram stays 0.
bool MVRGLES2Effect::Init() {
    // A second Init builds anew: the first program and shaders are freed.
    ReleaseProgram();
    // Set only after the release, which compares the old value to decide whether the old names may
    // still be deleted.
    m_uiDevice = MVRGLES2CurrentDevice();
    m_pVertexShader = new MVRGLES2Shader(MVR_SHADER_TYPE_VERTEX);
    m_pFragmentShader = new MVRGLES2Shader(MVR_SHADER_TYPE_FRAGMENT);
    // A null source needs no check here, since CompileInternal answers false for it.
    const char* pVertexSource =
        reinterpret_cast<const char*>(m_PreCompiledShader.GetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX));
    const char* pFragmentSource =
        reinterpret_cast<const char*>(m_PreCompiledShader.GetProgram(MVR_SHADER_PROGRAM_SLOT_FRAGMENT));
    if (!m_pVertexShader->CompileInternal(pVertexSource, GL_VERTEX_SHADER)) return false;
    if (!m_pFragmentShader->CompileInternal(pFragmentSource, GL_FRAGMENT_SHADER)) return false;

    m_uiProgram = glCreateProgram();
    if (m_uiProgram == 0) return false;
    glAttachShader(m_uiProgram, m_pVertexShader->m_uiShader);
    glAttachShader(m_uiProgram, m_pFragmentShader->m_uiShader);
    // Bindings take effect at the next link, so they must come before glLinkProgram. Names that
    // the vertex shader does not use are ignored, which lets one table serve all effects.
    for (GLuint i = 0; i < 16; ++i) glBindAttribLocation(m_uiProgram, i, s_apAttributeNames[i]);
    glLinkProgram(m_uiProgram);
    GLint iLinked = 0;
    glGetProgramiv(m_uiProgram, GL_LINK_STATUS, &iLinked);
    if (iLinked == 0) {
        GLint iLogLength = 0;
        glGetProgramiv(m_uiProgram, GL_INFO_LOG_LENGTH, &iLogLength);
        if (iLogLength > 0) {
            std::string log(static_cast<size_t>(iLogLength), '\0');
            glGetProgramInfoLog(m_uiProgram, iLogLength, nullptr, &log[0]);
            MVRPrintln("Could not link program:\n%s\n", log.c_str());
        }
        glDeleteProgram(m_uiProgram);
        m_uiProgram = 0;
        return false;
    }
    // Active uniforms can be listed only once the program has linked.
    BindConstants();
    return true;
}

// Appends to m_BoundConstants, so the lists must be empty on entry, as ReleaseProgram leaves them;
// a second call on the same program would list each entry twice. Without a registry nothing is
// bound, and Init still answers true.
void MVRGLES2Effect::BindConstants() {
    MVRShaderConstantsManager* pRegistry = MVRShaderConstantsManager::ms_Singleton;
    if (!pRegistry || m_uiProgram == 0) return;
    GLint iUniforms = 0;
    glGetProgramiv(m_uiProgram, GL_ACTIVE_UNIFORMS, &iUniforms);
    int iSamplers = 0;
    for (GLint i = 0; i < iUniforms; ++i) {
        // Holds a name of up to 63 characters and its NUL; GL cuts a longer one to fit.
        char acName[64] = {};
        GLsizei iLength = 0;
        GLint iArraySize = 0;
        GLenum glType = 0;
        glGetActiveUniform(m_uiProgram, static_cast<GLuint>(i), sizeof acName, &iLength, &iArraySize,
                           &glType, acName);
        const eMVRShaderConstantType type = MVRGLES2Util::ShaderConstantTypeFromGLEnumType(glType);
        if (type == MVR_SHADER_CONSTANT_UNKNOWN) continue;
        // An array is reported as its first element ("ClipPlanes[0]"); its
        // entry is named without the index and holds the whole array.
        const size_t uiNameLength = std::strlen(acName);
        // "ClipPlanes[0]" has 13 characters, so the NUL goes to index 10 and "ClipPlanes" remains.
        // An array of one element reports size 1 and keeps its name as GL gave it.
        if (iArraySize > 1 && uiNameLength > 3 && std::strcmp(acName + uiNameLength - 3, "[0]") == 0)
            acName[uiNameLength - 3] = 0;
        // The size asked for covers all elements: six elements of 16 bytes make an entry of 96.
        const int iEntry = pRegistry->AcquireEntryIndex(
            acName, type, static_cast<unsigned>(iArraySize) * MVRShaderConstant::GetConstantByteSize(type));
        // Units are dealt out in the order GL lists the samplers, starting at 0, and stay fixed
        // until the program is released.
        if (type == MVR_SHADER_CONSTANT_SAMPLER2D || type == MVR_SHADER_CONSTANT_SAMPLERCUBE)
            m_TextureUnits[iEntry] = iSamplers++;
        // GL takes an array's bare name as its first element, so the shortened name still finds
        // the location. A location of -1 does no harm later, as glUniform calls ignore it.
        const GLint iLocation = glGetUniformLocation(m_uiProgram, acName);
        m_BoundConstants.push_back(iEntry);
        m_UniformLocations[iEntry] = iLocation;
    }
}

void MVRGLES2Effect::Activate() {
    if (m_uiProgram == 0) return;
    // glUniform calls write to the program in use, so the program has to be selected before the
    // uploads.
    MVRGLES2StateCache::UseProgram(m_uiProgram);
    for (int32_t iEntry : m_BoundConstants) RefreshConstantNoCheck(iEntry);
}

void MVRGLES2Effect::RefreshConstant(int iEntryIndex) {
    // Checked before the program is selected, so a constant this program lacks causes no program
    // switch.
    if (m_UniformLocations.find(iEntryIndex) == m_UniformLocations.end()) return;
    MVRGLES2StateCache::UseProgram(m_uiProgram);
    RefreshConstantNoCheck(iEntryIndex);
}

void MVRGLES2Effect::SetConstants() {
    // The uploads go to whatever program is current, at this program's
    // locations: what any effect remembers of its uploads may be stale
    // afterwards, and nothing is skipped here.
    MVRGLES2StateCache::Invalidate();
    for (int32_t iEntry : m_BoundConstants) RefreshConstantNoCheck(iEntry);
    // The uploads above were remembered as values of this effect's program although another one
    // may have received them; this drops those records as well.
    MVRGLES2StateCache::Invalidate();
}

// The value is remembered before it is uploaded, so a caller that gets true must go on to upload
// it. Values over 64 bytes do not fit a slot and always go to GL.
bool MVRGLES2Effect::UploadNeeded(int iEntryIndex, const void* pValue, uint32_t uiBytes) {
    if (MVRGLES2StateCache::IsDisabled() || iEntryIndex < 0 || uiBytes > sizeof(sUploadedUniform::m_aValue))
        return true;
    // One slot per uniform the program uploads, found through a small table
    // by registry index.
    const size_t uiEntry = static_cast<size_t>(iEntryIndex);
    // If entry 9 comes first, the table grows to ten places filled with -1 and place 9 gets slot
    // 0; the next new entry gets slot 1, whatever its index.
    if (m_SlotOfEntry.size() <= uiEntry) m_SlotOfEntry.resize(uiEntry + 1, -1);
    if (m_SlotOfEntry[uiEntry] < 0) {
        m_SlotOfEntry[uiEntry] = static_cast<int32_t>(m_Uploaded.size());
        m_Uploaded.emplace_back();
    }
    // The reference is taken only after emplace_back, which may move the slots.
    sUploadedUniform& u = m_Uploaded[static_cast<size_t>(m_SlotOfEntry[uiEntry])];
    const uint32_t uiGeneration = MVRGLES2StateCache::UniformGeneration();
    // A new slot has a byte count of 0, so it never matches a real value. The compare is of raw
    // bytes: 0.0 and -0.0 differ, which costs one extra upload and nothing more.
    if (u.m_uiGeneration == uiGeneration && u.m_uiBytes == uiBytes && std::memcmp(u.m_aValue, pValue, uiBytes) == 0)
        return false;
    u.m_uiGeneration = uiGeneration;
    u.m_uiBytes = uiBytes;
    std::memcpy(u.m_aValue, pValue, uiBytes);
    return true;
}

// Checks the registry, the location and the index range, but not that this effect's program is in
// use; the caller answers for that.
void MVRGLES2Effect::RefreshConstantNoCheck(int iEntryIndex) {
    MVRShaderConstantsManager* pRegistry = MVRShaderConstantsManager::ms_Singleton;
    const auto itLocation = m_UniformLocations.find(iEntryIndex);
    if (!pRegistry || itLocation == m_UniformLocations.end() || iEntryIndex < 0 ||
        iEntryIndex >= pRegistry->GetEntryCount())
        return;
    const MVRShaderConstantEntry* e = pRegistry->GetEntry(iEntryIndex);
    const GLint iLocation = itLocation->second;
    switch (e->m_Type) {
        case MVR_SHADER_CONSTANT_FLOAT:
        case MVR_SHADER_CONSTANT_FLOAT2:
        case MVR_SHADER_CONSTANT_FLOAT3:
        case MVR_SHADER_CONSTANT_FLOAT4: {
            if (!e->m_pValue) return;
            const GLfloat* pValue = reinterpret_cast<const GLfloat*>(e->m_pValue);
            const uint32_t uiBytes = e->m_uiByteSize == 4 || e->m_uiByteSize == 8 || e->m_uiByteSize == 12
                                         ? e->m_uiByteSize
                                         : 16u;
            if (!UploadNeeded(iEntryIndex, pValue, uiBytes)) return;
            switch (e->m_uiByteSize) {
                case 4: glUniform1fv(iLocation, 1, pValue); break;
                case 8: glUniform2fv(iLocation, 1, pValue); break;
                case 12: glUniform3fv(iLocation, 1, pValue); break;
                // A vec4 array takes as many vectors as its entry holds.
                default: glUniform4fv(iLocation, static_cast<GLsizei>(std::max(1u, e->m_uiByteSize / 16)), pValue); break;
            }
            return;
        }
        case MVR_SHADER_CONSTANT_MATRIX4X4: {
            if (!e->m_pValue) return;
            // Compares the registry's own bytes, before any transpose, so an unchanged matrix
            // costs neither the copy nor a GL call.
            if (!UploadNeeded(iEntryIndex, e->m_pValue, sizeof(MVRMatrix4))) return;
            const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
            // Only ES 3 lets GL transpose during the upload; ES 2 accepts nothing but GL_FALSE
            // there.
            if (pDevice && pDevice->m_RendererType == MVR_RENDERER_TYPE_GLES3) {
                glUniformMatrix4fv(iLocation, 1, GL_TRUE, reinterpret_cast<const GLfloat*>(e->m_pValue));
                return;
            }
            // The engine keeps row-major matrices for row vectors; the
            // transposed copy lets GLSL read them as "v * M" unchanged.
            MVRMatrix4 matrix;
            std::memcpy(&matrix, e->m_pValue, sizeof matrix);
            // Works on a copy because the registry keeps the engine's layout. The element at row
            // 3, column 0 moves from float 12 to float 3, which GL, reading columns first, takes
            // as column 0, row 3.
            matrix.Transpose();
            glUniformMatrix4fv(iLocation, 1, GL_FALSE, &matrix.m[0][0]);
            return;
        }
        case MVR_SHADER_CONSTANT_SAMPLER2D:
        case MVR_SHADER_CONSTANT_SAMPLERCUBE: {
            const auto itUnit = m_TextureUnits.find(iEntryIndex);
            const int iUnit = itUnit != m_TextureUnits.end() ? itUnit->second : 0;
            if (UploadNeeded(iEntryIndex, &iUnit, sizeof iUnit)) glUniform1i(iLocation, iUnit);
            // Only the unit number can be skipped as unchanged; the texture is bound on each
            // refresh, since the entry may hold another one by now. glBindTexture acts on the
            // active unit, so the unit is chosen first.
            MVRGLES2StateCache::ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + iUnit));
            // A texture of a context that is gone is drawn as no texture.
            const MVRGLES2Texture* pTexture = e->m_pTexture && e->m_pTexture->IsUsableOnCurrentContext()
                                                  ? static_cast<const MVRGLES2Texture*>(e->m_pTexture->m_pPointer)
                                                  : nullptr;
            if (!pTexture) {
                glBindTexture(GL_TEXTURE_2D, 0);
                return;
            }
            glBindTexture(pTexture->m_Target, pTexture->m_uiTextureName);
            // In ES 2 wrapping and filtering belong to the texture object, not to the unit, so
            // they are set after the bind and stay with the texture for later users. Without a
            // sampler state the texture keeps what it has.
            if (pTexture->m_pSamplerState) {
                // Applied to the texture's own target (a cube map's too).
                const MVRSamplerDescriptor& s =
                    static_cast<const MVRGLES2SamplerState*>(pTexture->m_pSamplerState)->m_Descriptor;
                const GLenum target = pTexture->m_Target;
                glTexParameteri(target, GL_TEXTURE_WRAP_S,
                                static_cast<GLint>(MVRGLES2Util::Lookup(g_GLES2AddressMode, s.m_AddressModeU)));
                glTexParameteri(target, GL_TEXTURE_WRAP_T,
                                static_cast<GLint>(MVRGLES2Util::Lookup(g_GLES2AddressMode, s.m_AddressModeV)));
                glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                                static_cast<GLint>(MVRGLES2Util::Lookup(g_GLES2MinMagFilter, s.m_MagFilter)));
                glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                                static_cast<GLint>(MVRGLES2Util::Lookup(g_GLES2MinMagFilter, s.m_MinFilter)));
            }
            return;
        }
        // A type without a case above is logged on each refresh and its uniform keeps its value.
        default:
            MVRPrintln("Setting constant with type not implemented yet");
            return;
    }
}
