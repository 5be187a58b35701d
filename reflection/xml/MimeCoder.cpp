/*
 * Turns bytes into Base64 text and back, either in pieces or over a whole buffer. Between Filter
 * calls the encoder carries up to two left-over bytes and the length of the current line, and the
 * decoder carries up to three characters of an unfinished group, so input may be split at any
 * byte. Finish has to follow the last Filter call: the encoder then writes its padded tail, the
 * decoder drops an incomplete group, and both are ready for new input. The whole-buffer functions
 * size a string for the worst case, run one coder over it and cut it to the length written.
 */
#include "reflection/xml/MimeCoder.h"

namespace {

const char g_acAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
    unsigned char v[256];
    DecodeTable() {
        // 127 marks a byte outside the alphabet. Real values end at 63, so the mark cannot be
        // mistaken for one.
        for (int i = 0; i < 256; i++) v[i] = 127;
        for (int i = 0; i < 64; i++) v[static_cast<unsigned char>(g_acAlphabet[i])] = static_cast<unsigned char>(i);
    }
};
const DecodeTable g_Table;

}  // namespace

char* Base64Encoder<char*, char*>::Filter(char* pOut, char* pBegin, char* pEnd) {
    for (char* p = pBegin; p != pEnd; ++p) {
        m_aPending[m_iPending++] = static_cast<unsigned char>(*p);
        if (m_iPending < 3) continue;
        const unsigned x = m_aPending[0], y = m_aPending[1], z = m_aPending[2];
        *pOut++ = g_acAlphabet[x >> 2];
        *pOut++ = g_acAlphabet[((x & 3) << 4) | (y >> 4)];
        *pOut++ = g_acAlphabet[((y & 15) << 2) | (z >> 6)];
        *pOut++ = g_acAlphabet[z & 63];
        m_iPending = 0;
        m_iLineLength += 4;
        // 72 characters are 18 groups or 54 input bytes, so an input of exactly 54 bytes already
        // ends in CR LF.
        if (m_iLineLength >= 72) {
            *pOut++ = '\r';
            *pOut++ = '\n';
            m_iLineLength = 0;
        }
    }
    return pOut;
}

char* Base64Encoder<char*, char*>::Finish(char* pOut) {
    // One left-over byte gives two characters and two '=', two bytes give three and one '='. The
    // single byte 'M' (77) becomes "TQ==": 77 >> 2 is 19, and (77 & 3) << 4 is 16.
    if (m_iPending > 0) {
        const unsigned x = m_aPending[0], y = m_iPending > 1 ? m_aPending[1] : 0;
        *pOut++ = g_acAlphabet[x >> 2];
        *pOut++ = g_acAlphabet[((x & 3) << 4) | (y >> 4)];
        if (m_iPending == 1) {
            *pOut++ = '=';
        } else {
            *pOut++ = g_acAlphabet[(y & 15) << 2];
        }
        *pOut++ = '=';
    }
    m_iPending = 0;
    m_iLineLength = 0;
    m_aPending[0] = m_aPending[1] = m_aPending[2] = 0;
    return pOut;
}

char* Base64Decoder<char*, char*>::Filter(char* pOut, char* pBegin, char* pEnd) {
    for (char* p = pBegin; p != pEnd; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c != '=' && g_Table.v[c] == 127) continue;  // CR, LF and anything outside the alphabet
        m_aGroup[m_iGroup++] = static_cast<char>(c);
        if (m_iGroup < 4) continue;
        m_iGroup = 0;
        if (m_aGroup[0] == '=' || m_aGroup[1] == '=') continue;
        const unsigned a = g_Table.v[static_cast<unsigned char>(m_aGroup[0])];
        const unsigned b = g_Table.v[static_cast<unsigned char>(m_aGroup[1])];
        *pOut++ = static_cast<char>((a << 2) | (b >> 4));
        if (m_aGroup[2] == '=') continue;
        const unsigned r = g_Table.v[static_cast<unsigned char>(m_aGroup[2])];
        *pOut++ = static_cast<char>(((b & 15) << 4) | (r >> 2));
        if (m_aGroup[3] == '=') continue;
        const unsigned s = g_Table.v[static_cast<unsigned char>(m_aGroup[3])];
        *pOut++ = static_cast<char>(((r & 3) << 6) | s);
    }
    return pOut;
}

char* Base64Decoder<char*, char*>::Finish(char* pOut) {
    m_iGroup = 0;
    return pOut;
}

std::string XMLBase64Encode(const void* pData, size_t n) {
    std::string strOut(Base64Encoder<char*, char*>::EncodedBound(n), '\0');
    Base64Encoder<char*, char*> Encoder;
    char* pIn = const_cast<char*>(static_cast<const char*>(pData));
    char* pEnd = Encoder.Filter(&strOut[0], pIn, pIn + n);
    pEnd = Encoder.Finish(pEnd);
    strOut.resize(static_cast<size_t>(pEnd - strOut.data()));
    return strOut;
}

std::string XMLBase64Decode(const char* pText, size_t n) {
    // Four characters give at most three bytes. The extra 3 covers the rounding down of n / 4.
    std::string strOut(n / 4 * 3 + 3, '\0');
    Base64Decoder<char*, char*> Decoder;
    char* pIn = const_cast<char*>(pText);
    char* pEnd = Decoder.Filter(&strOut[0], pIn, pIn + n);
    pEnd = Decoder.Finish(pEnd);
    strOut.resize(static_cast<size_t>(pEnd - strOut.data()));
    return strOut;
}
