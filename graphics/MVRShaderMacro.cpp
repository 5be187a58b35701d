#include "graphics/MVRShaderMacro.h"

#include <cstdio>
#include <cstring>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"

namespace {

// Longest line and token of the format (without their terminating zero).
const unsigned kMaxLineLength = 511;
const unsigned kMaxTokenLength = 255;

// Scans one line into the three fields. The token buffers have room for one
// character more than a token may have, so an over-long token is seen (its
// scanned length reaches that extra character) instead of being cut silently
// or overflowing the buffer.
bool ScanMacroLine(const char* pLine, std::string& rFlagName, uint32_t& ruiMask,
                   std::string& rValue) {
    char acName[kMaxTokenLength + 2];
    char acValue[kMaxTokenLength + 2];
    unsigned uiMask = 0;
    acName[0] = 0;
    acValue[0] = 0;
    const int iFields = std::sscanf(pLine, "%256s 0x%8x %256s", acName, &uiMask, acValue);
    if (iFields != 3 || uiMask == 0) {
        return false;
    }
    if (std::strlen(acName) > kMaxTokenLength || std::strlen(acValue) > kMaxTokenLength) {
        return false;
    }
    rFlagName = acName;
    ruiMask = uiMask;
    rValue = acValue;
    return true;
}

}  // namespace

bool MVRShaderMacroResolver::Load(const std::string& strFileName) {
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(strFileName.c_str(), "r+t");
    if (pStream == nullptr) {
        return false;
    }
    m_Macros.clear();

    char acLine[kMaxLineLength + 1];
    while (!pStream->EndOfData()) {
        if (!pStream->ReadLine(acLine, sizeof(acLine))) {
            // Longer than a line may be: drop the rest of it too, so that its
            // tail is not read as a line of its own.
            while (!pStream->EndOfData() && !pStream->ReadLine(acLine, sizeof(acLine))) {
            }
            continue;
        }
        MVRShaderFlagMacro macro;
        if (ScanMacroLine(acLine, macro.m_strFlagName, macro.m_uiMask, macro.m_strValue)) {
            m_Macros.push_back(macro);
        }
    }
    fclose(pStream);
    return true;
}

bool MVRShaderMacroResolver::Save(const std::string& /*strFileName*/) {
    return false;
}

void MVRShaderMacroResolver::AddMacro(const char* pFlagName, uint32_t uiMask, const char* pValue) {
    MVRShaderFlagMacro macro;
    macro.m_strFlagName = pFlagName;
    macro.m_uiMask = uiMask;
    macro.m_strValue = pValue;
    m_Macros.push_back(macro);
}

void MVRShaderMacroResolver::ResolveMacros(uint32_t uiFlags,
                                           std::vector<const MVRShaderFlagMacro*>& rMacros) const {
    rMacros.clear();
    for (const MVRShaderFlagMacro& macro : m_Macros) {
        if ((macro.m_uiMask & uiFlags) != 0) {
            rMacros.push_back(&macro);
        }
    }
}

uint32_t MVRShaderMacroResolver::ResolveFlag(const char* pName) const {
    for (const MVRShaderFlagMacro& macro : m_Macros) {
        if (macro.m_strFlagName == pName || macro.m_strValue == pName) {
            return macro.m_uiMask;
        }
    }
    return 0;
}
