#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/MVRRendererType.h"
#include "graphics/MVRShaderCache.h"
#include "graphics/MVRShaderMacro.h"

// A preprocessor macro handed to a shader compiler. A macro list is an array
// of pairs ended by a pair whose two pointers are null.
struct MVRShaderMacro {
    const char* m_pName;
    const char* m_pValue;
};

// A compile request for an external shader compiler.
struct MVRCompileShaderParams {
    eMVRRendererType m_RendererType;
    const char* m_pEffectFileName;
    MVRShaderMacroResolver* m_pMacroResolver;  // may be null
    uint32_t m_uiFeatureFlags;
    int32_t m_iCompileOption;                  // the library always passes 17
};

// An external shader compiler that a host tool may install; the library has
// none of its own.
class MVRShaderCompilerCallback {
public:
    virtual void OnShaderCompiled(const char* pOutputName, const void* pData, int iSize,
                                  bool bFlag) = 0;
    virtual void OnShaderError(const char* pName, const char* pMessage) = 0;
    virtual bool CompileShader(const char* pFile, const char* pSource,
                               const MVRShaderMacro* pMacros, const char* pProfile,
                               const char* pEntryPoint, MVRPreCompiledShader& rShader) = 0;
    // Never called by the library.
    virtual void Reserved() {}
    virtual std::string GetOutputName(const char* pFile, const char* pSource,
                                      const char* pProfile) = 0;

protected:
    ~MVRShaderCompilerCallback() {}
};

// Light and projector kinds of the run-time macro list, indexed by type - 1.
extern const char* const g_SupportedLightTypesNames[3];
extern const char* const g_SupportedLightTypesFunctionNames[3];
extern const char* const g_SupportedProjectorsTypesNames[3];

// When true every effect load takes the rebuild road; false at load and never
// set by the library.
extern bool g_MVRForceBuildShaders;

// Names, loading and saving of shader cache files, the run-time macro list,
// and the offline compile path (which fails unless a compiler is installed).
class MVRShaderUtils {
public:
    enum {
        MAX_GENERATED_MACROS = 36,  // pairs; m_aMacros holds one more for the terminator
    };

    // Loads "Default.smr" into the default resolver (the result is ignored).
    static void InitShaderUtils();
    static void ShutdownShaderUtils();

    // The flags as 8 upper-case hexadecimal digits, in a static buffer that
    // the next call overwrites.
    static const char* FormulateSuffix(uint32_t uiFlags);
    // "cache/shaders/" + file + suffix + "." + renderer name + ".shader",
    // normalised as the file system normalises names.
    static void FormulateShaderEffectName(std::string& rOutput, const char* pFile,
                                          const char* pSuffix, eMVRRendererType renderer);
    // The renderer's part of cache file names ("gles2", ...; empty when unknown).
    static const char* GetRendererName(eMVRRendererType renderer);

    static bool LoadPrecompiledShaderEffect(MVRPreCompiledShader& rShader, const char* pFile);
    static bool SavePrecompiledShaderEffect(MVRPreCompiledShader& rShader, const char* pFile,
                                            eMVRRendererType renderer);
    // Always false: no compiler is built in.
    static bool CompileShaderEffect(MVRPreCompiledShader& rShader,
                                    const MVRCompileShaderParams& params);
    // Always true; fills nothing.
    static bool GatherShaderEffectResources(MVRPreCompiledShader& rShader,
                                            std::vector<MVRShaderResource>& rResources,
                                            eMVRRendererType renderer);

    // The macro list of a flag set (light, light function and projector
    // macros, then the resolver's macros), in m_aMacros. The pointers stay
    // valid until the next call or until the resolver changes.
    static MVRShaderMacro* GenerateMacros(uint32_t uiFlags, MVRShaderMacroResolver* pResolver);
    // Number of pairs, the terminator included.
    static int CountMacros(const MVRShaderMacro* pMacros);
    // Writes the pair over the terminator and a new terminator after it; the
    // caller guarantees room for one more pair.
    static void AddMacro(MVRShaderMacro* pMacros, const char* pName, const char* pValue);
    // Overwrites the last pair before the terminator; the list must hold one.
    static void ReplaceLastMacro(MVRShaderMacro* pMacros, const char* pName, const char* pValue);
    // ResolveFlag of the resolver, or of the default resolver when it is null.
    static uint32_t ConvertShaderFlag(const char* pFlagName, MVRShaderMacroResolver* pResolver);

    static void SetCompiledShaderCallback(MVRShaderCompilerCallback* pCallback);
    static void OnShaderCompiled(const char* pName, const void* pData, int iSize, bool bFlag);
    static void OnShaderError(const char* pName, const char* pMessage);
    static bool ProcessShader(MVRPreCompiledShader& rShader, const char* pFile, const char* pSource,
                              const MVRShaderMacro* pMacros, const char* pProfile,
                              const char* pEntryPoint);
    static bool ProcessShaderEffect(MVRPreCompiledShader& rShader, const char* pFile,
                                    const char* pSource, const MVRShaderMacro* pMacros, int iUnused);
    // Metal only: the vertex and fragment function names in slots 1 and 3.
    static bool FormulateFunctionNames(MVRPreCompiledShader& rShader, const char* pFile,
                                       const char* pSuffix, eMVRRendererType renderer);
    // A copy with every '.', '/' and '\\' replaced by '_'.
    static std::string NormalizedUnderscored(const char* pText);

    static MVRShaderMacroResolver m_DefaultShaderMacrosResolver;
    static MVRShaderMacro m_aMacros[MAX_GENERATED_MACROS + 1];
    static std::string m_aLightMacroNames[8];
    static std::string m_aShadowMacroNames[8];
    static MVRShaderCompilerCallback* m_pCompileShaderCallback;
};
