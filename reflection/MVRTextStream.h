#pragma once

#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"

// A write-only in-memory stream that collects what is written to it as text
// (the XML writer and the XML object format write through it). Reading and
// seeking do nothing; a written block is taken up to its first zero byte.
class MVRTextStream : public MVRFileStream {
public:
    MVRTextStream() {}
    ~MVRTextStream() override {}

    void Read(void*, unsigned, unsigned) override {}
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override;
    bool ReadLine(char*, unsigned) override { return false; }
    bool EndOfData() override { return false; }
    // The text stays readable.
    void Close() override {}
    bool IsBuffer() override { return true; }
    // Length of the text in bytes.
    unsigned GetSize() override { return static_cast<unsigned>(m_strText.size()); }
    // The text's characters, zero-terminated; valid until the next write.
    void* GetRawData() override { return m_strText.data(); }
    void Seek(unsigned, unsigned) override {}

private:
    std::vector<char> m_Scratch;  // the write in progress and a zero; only grows
    std::string m_strText;
};
