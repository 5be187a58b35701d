#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of a shader macro file (".smr"): a mask of shader feature bits,
// the flag name that stands for it and the preprocessor macro that the
// effect's source tests for those bits.
struct MVRShaderFlagMacro {
    std::string m_strFlagName;
    uint32_t m_uiMask = 0;
    std::string m_strValue;
};

// The macros of one macro file, in file order.
//
// A macro file is plain text, one macro per line: "<flag name> 0x<mask>
// <macro>", each name a token of at most 255 characters, the mask up to 8
// hexadecimal digits, a line at most 511 characters. Lines with mask 0, whose
// second token does not start with 0x, that lack the third token, that are
// longer than 511 characters or whose tokens are longer than 255 characters
// add nothing.
class MVRShaderMacroResolver {
public:
    MVRShaderMacroResolver() {}
    virtual ~MVRShaderMacroResolver() {}

    // Replaces the list with the macros of the file; false (and the list
    // unchanged) when the file cannot be opened.
    bool Load(const std::string& strFileName);
    // Writing macro files is not supported: false, nothing written.
    bool Save(const std::string& strFileName);
    bool IsInitialized() const { return !m_Macros.empty(); }

    void AddMacro(const char* pFlagName, uint32_t uiMask, const char* pValue);

    // Empties the vector, then appends every macro whose mask shares a bit
    // with the flags, in list order. The pointers stay valid until the
    // resolver is loaded again or destroyed.
    void ResolveMacros(uint32_t uiFlags, std::vector<const MVRShaderFlagMacro*>& rMacros) const;
    // The mask of the first macro whose flag name or value equals the text
    // (case-sensitive, flag name compared first); 0 when none does.
    uint32_t ResolveFlag(const char* pName) const;

    const std::vector<MVRShaderFlagMacro>& GetMacros() const { return m_Macros; }

private:
    std::vector<MVRShaderFlagMacro> m_Macros;
};
