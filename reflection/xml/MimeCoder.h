#pragma once

// Streaming Base64 (RFC 4648 alphabet) coders. Fed by any number of Filter
// calls and closed by one Finish; each call writes at the given output
// position and returns the position after what it wrote (no terminating
// zero). The encoder breaks lines with CR LF after every 72 characters; the
// decoder skips every byte outside the alphabet.
#include <cstddef>
#include <string>

template <class Out, class In>
class MimeCoder {
public:
    virtual ~MimeCoder() {}
    virtual Out Filter(Out pOut, In pBegin, In pEnd) = 0;
    virtual Out Finish(Out pOut) = 0;
};

template <class Out, class In>
class Base64Encoder;
template <class Out, class In>
class Base64Decoder;

template <>
class Base64Encoder<char*, char*> : public MimeCoder<char*, char*> {
public:
    char* Filter(char* pOut, char* pBegin, char* pEnd) override;
    char* Finish(char* pOut) override;
    // Upper bound of the characters n input bytes give.
    static size_t EncodedBound(size_t n) { return (n + 2) / 3 * 4 + (n / 54 + 1) * 2; }

private:
    int m_iLineLength = 0;
    unsigned char m_aPending[3] = {0, 0, 0};
    int m_iPending = 0;
};

template <>
class Base64Decoder<char*, char*> : public MimeCoder<char*, char*> {
public:
    char* Filter(char* pOut, char* pBegin, char* pEnd) override;
    char* Finish(char* pOut) override;

private:
    char m_aGroup[4] = {0, 0, 0, 0};
    int m_iGroup = 0;
};

#include <string>
// Whole-buffer helpers over the coders.
std::string XMLBase64Encode(const void* pData, size_t n);
std::string XMLBase64Decode(const char* pText, size_t n);
