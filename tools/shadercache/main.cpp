// mvr_shadercache: writes the shader cache files of the library's effects.
//
//   mvr_shadercache --manifest <file> --source <folder> [--source <folder>...] --output <folder>
//                   [--expect <file>]
//
// The manifest lists, one effect a line, the effect file, its macro file and
// the feature-flag sets to write:
//
//   <effect file> <macro file | default> <flags> [<flags> ...]
//
// Flags are numbers (0x... hexadecimal or decimal); '#' starts a comment.
// "default" stands for the engine's default macro resolver, which the
// library loads from "Default.smr" (MVRShaderUtils::InitShaderUtils).
//
// For every flag set the variant's macros come from
// MVRShaderUtils::GenerateMacros with the effect's resolver; they are put in
// front of the GLSL sources "<effect file>.vert" and "<effect file>.frag"
// (after their "#version" line) as #define lines, and the two programs are
// saved, each with its terminating NUL, with
// MVRShaderUtils::SavePrecompiledShaderEffect under the name
// MVRShaderUtils::FormulateShaderEffectName gives for OpenGL ES, for example
// "cache/shaders/supershader.fx.00020000.gles2.shader". Every file written is
// read back with the library's loader and compared.
//
// GenerateMacros never turns the bits 0x08000000 (clipped) and 0x10000000
// (instanced) into macros: at run time they select cache files of their own.
// Their programs differ, so the writer adds the macros the effect's macro
// file names for those bits itself, after the generated ones.
//
// Sources and macro files are read from the source folders (in the order
// given; the first holding a name wins), the cache files
// written below the output folder, all through the library's file system
// with a host interface installed. --expect names a file listing, one a
// line, the cache names the build expects; any difference fails the run.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CompileCheck.h"
#include "HostFileSystem.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRShaderUtils.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& strMessage) { throw std::runtime_error(strMessage); }

struct ManifestLine {
    std::string strEffect;
    std::string strMacroFile;  // "default" for the default resolver
    std::vector<uint32_t> flags;
    int iLine = 0;
};

uint32_t ParseFlags(const std::string& strToken, const std::string& strWhere) {
    if (strToken.empty() || strToken[0] == '-' || strToken[0] == '+') {
        Fail(strWhere + ": \"" + strToken + "\" is not a flag set");
    }
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long uiValue = std::strtoull(strToken.c_str(), &pEnd, 0);
    if (errno != 0 || *pEnd != 0 || uiValue > 0xFFFFFFFFull) {
        Fail(strWhere + ": \"" + strToken + "\" is not a 32-bit flag set");
    }
    return static_cast<uint32_t>(uiValue);
}

std::vector<ManifestLine> ReadManifest(const fs::path& rPath) {
    std::ifstream in(rPath);
    if (!in) {
        Fail("cannot read the manifest " + rPath.string());
    }
    std::vector<ManifestLine> lines;
    std::string strText;
    int iLine = 0;
    while (std::getline(in, strText)) {
        ++iLine;
        const size_t uiComment = strText.find('#');
        if (uiComment != std::string::npos) {
            strText.erase(uiComment);
        }
        std::istringstream words(strText);
        std::vector<std::string> tokens;
        for (std::string strWord; words >> strWord;) {
            tokens.push_back(strWord);
        }
        if (tokens.empty()) {
            continue;
        }
        const std::string strWhere = rPath.string() + ":" + std::to_string(iLine);
        if (tokens.size() < 3) {
            Fail(strWhere + ": expected <effect file> <macro file | default> <flags>...");
        }
        ManifestLine line;
        line.strEffect = tokens[0];
        line.strMacroFile = tokens[1];
        line.iLine = iLine;
        for (size_t i = 2; i < tokens.size(); ++i) {
            line.flags.push_back(ParseFlags(tokens[i], strWhere));
        }
        lines.push_back(line);
    }
    return lines;
}

// The whole file through the engine's file system.
std::string ReadThroughFileSystem(const std::string& strName) {
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(strName.c_str(), "rb");
    if (pStream == nullptr) {
        Fail("cannot find " + strName);
    }
    std::string strData(pStream->GetSize(), '\0');
    if (!strData.empty()) {
        pStream->Read(&strData[0], 1, static_cast<unsigned>(strData.size()));
    }
    fclose(pStream);
    return strData;
}

// The macros as #define lines, after the source's "#version" line (which
// must stay first) or, without one, at the very start.
// Bits that select a program of their own but get no macro from GenerateMacros.
constexpr uint32_t kWriterMacroBits = 0x18000000u;

// The #define lines of a variant: the generated macros, then the macros the
// resolver (the default one when null) names for the writer's own bits.
std::string Defines(uint32_t uiFlags, MVRShaderMacroResolver* pResolver) {
    const MVRShaderMacro* pMacros = MVRShaderUtils::GenerateMacros(uiFlags, pResolver);
    std::string strDefines;
    std::set<std::string> names;
    for (int i = 0; pMacros[i].m_pName != nullptr; ++i) {
        names.insert(pMacros[i].m_pName);
        strDefines += "#define ";
        strDefines += pMacros[i].m_pName;
        if (pMacros[i].m_pValue != nullptr && pMacros[i].m_pValue[0] != 0) {
            strDefines += " ";
            strDefines += pMacros[i].m_pValue;
        }
        strDefines += "\n";
    }
    const MVRShaderMacroResolver& rResolver =
        pResolver != nullptr ? *pResolver : MVRShaderUtils::m_DefaultShaderMacrosResolver;
    std::vector<const MVRShaderFlagMacro*> own;
    rResolver.ResolveMacros(uiFlags & kWriterMacroBits, own);
    for (const MVRShaderFlagMacro* pMacro : own) {
        if (names.insert(pMacro->m_strValue).second) strDefines += "#define " + pMacro->m_strValue + "\n";
    }
    return strDefines;
}

std::string WithDefines(const std::string& strSource, const std::string& strDefines) {
    if (strSource.compare(0, 8, "#version") == 0) {
        const size_t uiEnd = strSource.find('\n');
        if (uiEnd == std::string::npos) {
            return strSource + "\n" + strDefines;
        }
        return strSource.substr(0, uiEnd + 1) + strDefines + strSource.substr(uiEnd + 1);
    }
    return strDefines + strSource;
}

std::string Program(const MVRPreCompiledShader& shader, int iSlot) {
    const uint8_t* pData = shader.GetProgram(iSlot);
    return pData == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(pData), shader.GetProgramSize(iSlot));
}

std::set<std::string> WriteCaches(const std::vector<ManifestLine>& lines) {
    std::map<std::string, std::unique_ptr<MVRShaderMacroResolver>> resolvers;
    std::set<std::string> written;
    for (const ManifestLine& line : lines) {
        const std::string strWhere = "manifest line " + std::to_string(line.iLine);
        MVRShaderMacroResolver* pResolver = nullptr;
        if (line.strMacroFile == "default") {
            if (!MVRShaderUtils::m_DefaultShaderMacrosResolver.IsInitialized()) {
                Fail(strWhere + ": the default macro file Default.smr is missing or names no macro");
            }
        } else {
            std::unique_ptr<MVRShaderMacroResolver>& rResolver = resolvers[line.strMacroFile];
            if (!rResolver) {
                rResolver.reset(new MVRShaderMacroResolver());
                if (!rResolver->Load(line.strMacroFile) || !rResolver->IsInitialized()) {
                    Fail(strWhere + ": the macro file " + line.strMacroFile + " is missing or names no macro");
                }
            }
            pResolver = rResolver.get();
        }

        const std::string strVertex = ReadThroughFileSystem(line.strEffect + ".vert");
        const std::string strFragment = ReadThroughFileSystem(line.strEffect + ".frag");
        for (uint32_t uiFlags : line.flags) {
            const std::string strDefines = Defines(uiFlags, pResolver);
            const std::string strVertexProgram = WithDefines(strVertex, strDefines);
            const std::string strFragmentProgram = WithDefines(strFragment, strDefines);

            MVRPreCompiledShader shader;
            // Each program with its terminating NUL inside the section.
            shader.SetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX, strVertexProgram.c_str(),
                              static_cast<uint32_t>(strVertexProgram.size() + 1));
            shader.SetProgram(MVR_SHADER_PROGRAM_SLOT_FRAGMENT, strFragmentProgram.c_str(),
                              static_cast<uint32_t>(strFragmentProgram.size() + 1));

            const std::string strSuffix =
                uiFlags == 0 ? std::string() : std::string(".") + MVRShaderUtils::FormulateSuffix(uiFlags);
            std::string strName;
            MVRShaderUtils::FormulateShaderEffectName(strName, line.strEffect.c_str(), strSuffix.c_str(),
                                                      MVR_RENDERER_TYPE_GLES2);
            if (!written.insert(strName).second) {
                Fail(strWhere + ": " + strName + " is listed twice");
            }
            if (!MVRShaderUtils::SavePrecompiledShaderEffect(shader, strName.c_str(), MVR_RENDERER_TYPE_GLES2)) {
                Fail("cannot write " + strName);
            }

            MVRPreCompiledShader loaded;
            if (!MVRShaderUtils::LoadPrecompiledShaderEffect(loaded, strName.c_str()) ||
                Program(loaded, MVR_SHADER_PROGRAM_SLOT_VERTEX) != Program(shader, MVR_SHADER_PROGRAM_SLOT_VERTEX) ||
                Program(loaded, MVR_SHADER_PROGRAM_SLOT_FRAGMENT) !=
                    Program(shader, MVR_SHADER_PROGRAM_SLOT_FRAGMENT)) {
                Fail(strName + " does not read back as written");
            }
            // Every variant compiles and links on the host's OpenGL ES driver.
            std::string strError;
            if (!CheckShaderCompiles(loaded, strError)) Fail(strName + " " + strError);
        }
    }
    return written;
}

void CheckExpected(const fs::path& rExpect, const std::set<std::string>& written) {
    std::ifstream in(rExpect);
    if (!in) {
        Fail("cannot read " + rExpect.string());
    }
    std::set<std::string> expected;
    for (std::string strLine; std::getline(in, strLine);) {
        if (!strLine.empty()) {
            expected.insert(strLine);
        }
    }
    std::string strDifference;
    for (const std::string& strName : expected) {
        if (written.count(strName) == 0) {
            strDifference += "\n  expected but not written: " + strName;
        }
    }
    for (const std::string& strName : written) {
        if (expected.count(strName) == 0) {
            strDifference += "\n  written but not expected: " + strName;
        }
    }
    if (!strDifference.empty()) {
        Fail("the cache names differ from " + rExpect.string() + ":" + strDifference);
    }
}

int Usage() {
    std::cerr << "usage: mvr_shadercache --manifest <file> --source <folder> [--source <folder>...] "
                 "--output <folder> [--expect <file>]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path manifest, output, expect;
    std::vector<fs::path> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (strArg == "--manifest") {
            manifest = argv[++i];
        } else if (strArg == "--source") {
            sources.push_back(argv[++i]);
        } else if (strArg == "--output") {
            output = argv[++i];
        } else if (strArg == "--expect") {
            expect = argv[++i];
        } else {
            return Usage();
        }
    }
    if (manifest.empty() || sources.empty() || output.empty()) {
        return Usage();
    }

    int iResult = 0;
    MVRFileSystem::InitFileSystem();
    std::vector<fs::path> roots{output};
    roots.insert(roots.end(), sources.begin(), sources.end());
    HostFileSystem host(roots, output);
    MVRFileSystem::SetFileSystemInterface(&host);
    try {
        const std::vector<ManifestLine> lines = ReadManifest(manifest);
        MVRShaderUtils::InitShaderUtils();
        const std::set<std::string> written = WriteCaches(lines);
        if (!host.WriteErrors().empty()) {
            Fail("cannot write " + host.WriteErrors().front());
        }
        if (!expect.empty()) {
            CheckExpected(expect, written);
        }
    } catch (const std::exception& e) {
        std::cerr << "mvr_shadercache: " << e.what() << "\n";
        iResult = 1;
    }
    MVRFileSystem::SetFileSystemInterface(nullptr);
    MVRFileSystem::ShutdownFileSystem();
    return iResult;
}
