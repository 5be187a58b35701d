/*
 * Turns a 32-bit set of shader flags into the null-terminated macro list a shader compiler
 * receives, and drives an installed compiler callback through a vertex and a pixel pass.
 * GenerateMacros reads light and projector kinds from the low 16 bits, then adds the macros of a
 * resolver. A null resolver selects the default one, which InitShaderUtils loads and which
 * therefore belongs before such calls. The list and its generated names live in static storage
 * that the next GenerateMacros call overwrites.
 */
#include "graphics/MVRShaderUtils.h"

#include <string>

// A light field is two bits wide, so its nonzero values 1 to 3 select entries 0 to 2. One index
// reads both light arrays, so their entries must stay in the same order.
const char* const g_SupportedLightTypesNames[3] = {"DirectionalLight", "SpotLight", "PointLight"};
const char* const g_SupportedLightTypesFunctionNames[3] = {
    "ComputeDirectionalLight", "ComputeSpotLight", "ComputePointLight"};
const char* const g_SupportedProjectorsTypesNames[3] = {
    "sShadowProjector", "sTextureProjector", "sShadowAndTextureProjector"};

bool g_MVRForceBuildShaders = false;

MVRShaderMacroResolver MVRShaderUtils::m_DefaultShaderMacrosResolver;
MVRShaderMacro MVRShaderUtils::m_aMacros[MVRShaderUtils::MAX_GENERATED_MACROS + 1] = {};
// The macro pairs hold bare pointers into these strings, so the strings must outlive
// GenerateMacros. Four light slots with two names each fill all eight.
std::string MVRShaderUtils::m_aLightMacroNames[8];
std::string MVRShaderUtils::m_aShadowMacroNames[8];
MVRShaderCompilerCallback* MVRShaderUtils::m_pCompileShaderCallback = nullptr;

namespace {

// Bits that never produce resolver macros.
const uint32_t kMacroFlagMask = 0xE7FFFFFF;

// The resolver's answer for the last GenerateMacros call; its value strings
// are referenced from m_aMacros.
std::vector<const MVRShaderFlagMacro*>& ResolvedMacros() {
    static std::vector<const MVRShaderFlagMacro*> s_Resolved;
    return s_Resolved;
}

}  // namespace

void MVRShaderUtils::InitShaderUtils() {
    m_DefaultShaderMacrosResolver.Load("Default.smr");
}

void MVRShaderUtils::ShutdownShaderUtils() {}

bool MVRShaderUtils::CompileShaderEffect(MVRPreCompiledShader& /*rShader*/,
                                         const MVRCompileShaderParams& /*params*/) {
    return false;
}

bool MVRShaderUtils::GatherShaderEffectResources(MVRPreCompiledShader& /*rShader*/,
                                                 std::vector<MVRShaderResource>& /*rResources*/,
                                                 eMVRRendererType /*renderer*/) {
    return true;
}

MVRShaderMacro* MVRShaderUtils::GenerateMacros(uint32_t uiFlags, MVRShaderMacroResolver* pResolver) {
    int iCount = 0;
    // Pairs beyond MAX_GENERATED_MACROS are dropped silently. The light slots use at most 12 of
    // the 36, which leaves at least 24 for the resolver.
    auto append = [&iCount](const char* pName, const char* pValue) {
        if (iCount < MAX_GENERATED_MACROS) {
            m_aMacros[iCount].m_pName = pName;
            m_aMacros[iCount].m_pValue = pValue;
            ++iCount;
        }
    };

    int iLightName = 0;
    int iShadowName = 0;
    // Slot i keeps its light type in bits 2i and 2i+1 and its projector type eight bits higher.
    // Flags 0x201 give slot 0 light type 1 and projector type 2: LIGHT0 is DirectionalLight,
    // LIGHTFUNC0 is ComputeDirectionalLight and PROJECTOR0 is sTextureProjector.
    for (int iSlot = 0; iSlot < 4; ++iSlot) {
        const uint32_t uiLightType = (uiFlags >> (2 * iSlot)) & 3;
        // A slot without a light is skipped whole, so its projector bits add no PROJECTOR macro.
        if (uiLightType == 0) {
            continue;
        }
        // The string index advances with the names written, while the number in the name is the
        // slot. A light in slot 2 alone uses strings 0 and 1 but is still named LIGHT2.
        std::string& rLight = m_aLightMacroNames[iLightName++];
        rLight = "LIGHT" + std::to_string(iSlot);
        append(rLight.c_str(), g_SupportedLightTypesNames[uiLightType - 1]);

        std::string& rFunction = m_aLightMacroNames[iLightName++];
        rFunction = "LIGHTFUNC" + std::to_string(iSlot);
        append(rFunction.c_str(), g_SupportedLightTypesFunctionNames[uiLightType - 1]);

        const uint32_t uiProjectorType = (uiFlags >> (2 * iSlot + 8)) & 3;
        if (uiProjectorType != 0) {
            std::string& rProjector = m_aShadowMacroNames[iShadowName++];
            rProjector = "PROJECTOR" + std::to_string(iSlot);
            append(rProjector.c_str(), g_SupportedProjectorsTypesNames[uiProjectorType - 1]);
        }
    }

    MVRShaderMacroResolver* pUsed = pResolver != nullptr ? pResolver : &m_DefaultShaderMacrosResolver;
    // The mask clears bits 27 and 28, so a resolver macro that has only those bits is not added.
    const uint32_t uiMacroFlags = uiFlags & kMacroFlagMask;
    std::vector<const MVRShaderFlagMacro*>& rResolved = ResolvedMacros();
    pUsed->ResolveMacros(uiMacroFlags, rResolved);
    for (const MVRShaderFlagMacro* pMacro : rResolved) {
        if ((pMacro->m_uiMask & uiMacroFlags) != 0) {
            // The resolver macro's value becomes the name of the pair. The pointer leads into the
            // resolver's own string, so reloading the resolver invalidates it.
            append(pMacro->m_strValue.c_str(), "");
        }
    }

    // iCount is at most 36 here, which is the index of the extra element, so even a full list gets
    // its terminator.
    m_aMacros[iCount].m_pName = nullptr;
    m_aMacros[iCount].m_pValue = nullptr;
    return m_aMacros;
}

int MVRShaderUtils::CountMacros(const MVRShaderMacro* pMacros) {
    int iCount = 0;
    // Both pointers must be null to end the list; a pair with only one null pointer still counts.
    // An empty list gives 1.
    while (pMacros[iCount].m_pName != nullptr || pMacros[iCount].m_pValue != nullptr) {
        ++iCount;
    }
    return iCount + 1;
}

void MVRShaderUtils::AddMacro(MVRShaderMacro* pMacros, const char* pName, const char* pValue) {
    // With two pairs CountMacros gives 3, so the new pair goes to index 2 and the terminator to
    // index 3. Only the pointers are stored, so the texts must live as long as the list.
    const int iTerminator = CountMacros(pMacros) - 1;
    pMacros[iTerminator].m_pName = pName;
    pMacros[iTerminator].m_pValue = pValue;
    pMacros[iTerminator + 1].m_pName = nullptr;
    pMacros[iTerminator + 1].m_pValue = nullptr;
}

void MVRShaderUtils::ReplaceLastMacro(MVRShaderMacro* pMacros, const char* pName, const char* pValue) {
    // The last pair sits just before the terminator. An empty list gives 1 - 2 = -1 and is left as
    // it is.
    const int iLast = CountMacros(pMacros) - 2;
    if (iLast < 0) {
        return;
    }
    pMacros[iLast].m_pName = pName;
    pMacros[iLast].m_pValue = pValue;
}

uint32_t MVRShaderUtils::ConvertShaderFlag(const char* pFlagName, MVRShaderMacroResolver* pResolver) {
    const MVRShaderMacroResolver* pUsed =
        pResolver != nullptr ? pResolver : &m_DefaultShaderMacrosResolver;
    return pUsed->ResolveFlag(pFlagName);
}

// Only the pointer is kept and nothing here deletes it, so the callback must stay alive until it
// is replaced or set to null.
void MVRShaderUtils::SetCompiledShaderCallback(MVRShaderCompilerCallback* pCallback) {
    m_pCompileShaderCallback = pCallback;
}

void MVRShaderUtils::OnShaderCompiled(const char* pName, const void* pData, int iSize, bool bFlag) {
    if (m_pCompileShaderCallback != nullptr) {
        m_pCompileShaderCallback->OnShaderCompiled(pName, pData, iSize, bFlag);
    }
}

void MVRShaderUtils::OnShaderError(const char* pName, const char* pMessage) {
    if (m_pCompileShaderCallback != nullptr) {
        m_pCompileShaderCallback->OnShaderError(pName, pMessage);
    }
}

bool MVRShaderUtils::ProcessShader(MVRPreCompiledShader& rShader, const char* pFile,
                                   const char* pSource, const MVRShaderMacro* pMacros,
                                   const char* pProfile, const char* pEntryPoint) {
    // Without a callback nothing is compiled and rShader stays as it was, yet the result is true.
    // A true result alone does not prove that rShader holds a program.
    if (m_pCompileShaderCallback == nullptr) {
        return true;
    }
    if (!m_pCompileShaderCallback->CompileShader(pFile, pSource, pMacros, pProfile, pEntryPoint,
                                                 rShader)) {
        return false;
    }
    const std::string strOutput = m_pCompileShaderCallback->GetOutputName(pFile, pSource, pProfile);
    int iSlot = -1;
    // The fragment slot is tested first, so when both slots are filled the fragment program is the
    // one reported. When both are empty, iSlot stays -1 and success is returned without a report.
    if (rShader.m_apProgram[MVR_SHADER_PROGRAM_SLOT_FRAGMENT] != nullptr) {
        iSlot = MVR_SHADER_PROGRAM_SLOT_FRAGMENT;
    } else if (rShader.m_apProgram[MVR_SHADER_PROGRAM_SLOT_VERTEX] != nullptr) {
        iSlot = MVR_SHADER_PROGRAM_SLOT_VERTEX;
    }
    if (iSlot >= 0) {
        m_pCompileShaderCallback->OnShaderCompiled(strOutput.c_str(), rShader.m_apProgram[iSlot],
                                                   static_cast<int>(rShader.m_auiProgramSize[iSlot]),
                                                   rShader.m_bFlag);
    }
    return true;
}

bool MVRShaderUtils::ProcessShaderEffect(MVRPreCompiledShader& rShader, const char* pFile,
                                         const char* pSource, const MVRShaderMacro* pMacros,
                                         int /*iUnused*/) {
    // Both passes fill the same rShader, and a failed vertex pass ends the work before the pixel
    // pass starts.
    if (!ProcessShader(rShader, pFile, pSource, pMacros, "vs_3_0", "vs")) {
        return false;
    }
    return ProcessShader(rShader, pFile, pSource, pMacros, "ps_3_0", "ps");
}

bool MVRShaderUtils::FormulateFunctionNames(MVRPreCompiledShader& rShader, const char* pFile,
                                            const char* pSuffix, eMVRRendererType renderer) {
    if (renderer != MVR_RENDERER_TYPE_METAL) {
        return false;
    }
    // The stage ending is added before normalising, so its dot changes too: file "a/b.fx" with
    // suffix "01" gives "a_b_fx01_vs" and "a_b_fx01_ps".
    const std::string strBase = std::string(pFile) + pSuffix;
    const std::string strVertex = NormalizedUnderscored((strBase + ".vs").c_str());
    const std::string strFragment = NormalizedUnderscored((strBase + ".ps").c_str());
    // The size counts the closing null character, so the stored bytes can be read back as a C
    // string.
    rShader.SetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX, strVertex.c_str(),
                       static_cast<uint32_t>(strVertex.size() + 1));
    rShader.SetProgram(MVR_SHADER_PROGRAM_SLOT_FRAGMENT, strFragment.c_str(),
                       static_cast<uint32_t>(strFragment.size() + 1));
    return true;
}

// Different inputs can give the same result: "a.b" and "a/b" both become "a_b".
std::string MVRShaderUtils::NormalizedUnderscored(const char* pText) {
    std::string strResult = pText;
    for (char& c : strResult) {
        if (c == '.' || c == '/' || c == '\\') {
            c = '_';
        }
    }
    return strResult;
}
