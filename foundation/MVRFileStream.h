#pragma once

#include <cstdint>

// The engine's stream interface. Every reader and writer of the system's files
// works on an MVRFileStream* handed out by MVRFileSystem::OpenFileStream.
class MVRFileStream {
public:
    virtual ~MVRFileStream() {}
    virtual void Read(void* pDestination, unsigned uiSize, unsigned uiCount) = 0;
    virtual void Write(const void* pSource, unsigned uiSize, unsigned uiCount) = 0;
    virtual bool ReadLine(char* pBuffer, unsigned uiMax) = 0;
    virtual bool EndOfData() = 0;
    virtual void Close() = 0;
    virtual bool IsBuffer() = 0;
    virtual unsigned GetSize() = 0;
    virtual void* GetRawData() = 0;
    // uiOrigin: 0 from the start, 1 from the cursor, 2 the end (SEEK_SET,
    // SEEK_CUR, SEEK_END).
    virtual void Seek(unsigned uiOffset, unsigned uiOrigin) = 0;
};

// A cursor over a block of memory: the one stream the file system produces.
//
// Reads, writes and seeks stay inside the block: a read past the end copies
// the bytes that exist (and leaves the stream at its end), a write stops at
// the block's fixed size, and a seek is clamped to [0, size]. For a seek from
// the cursor the offset is taken as a signed 32-bit value, so that callers
// can move backwards as they could with pointer arithmetic on the target.
class MVRBufferFileStream : public MVRFileStream {
public:
    // Wraps the caller's block; the stream never frees it.
    MVRBufferFileStream(void* pData, unsigned uiSize);
    // Allocates a block of uiSize bytes (contents undefined) that the stream owns.
    explicit MVRBufferFileStream(unsigned uiSize);
    // Wraps a block of at least uiSize bytes; when bOwns is true the block
    // comes from new uint8_t[] and the stream frees it as an owning stream
    // does (a package entry opened in text mode has a spare 0 after its data).
    MVRBufferFileStream(void* pData, unsigned uiSize, bool bOwns);
    ~MVRBufferFileStream() override;

    MVRBufferFileStream(const MVRBufferFileStream&) = delete;
    MVRBufferFileStream& operator=(const MVRBufferFileStream&) = delete;

    void Read(void* pDestination, unsigned uiSize, unsigned uiCount) override;
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override;
    bool ReadLine(char* pBuffer, unsigned uiMax) override;
    bool EndOfData() override;
    void Close() override;
    bool IsBuffer() override { return true; }
    unsigned GetSize() override { return m_uiSize; }
    void* GetRawData() override { return m_pData; }
    void Seek(unsigned uiOffset, unsigned uiOrigin) override;

    // Bytes from the cursor to the end of the block.
    unsigned GetRemaining() const;
    // Current position (cursor − data).
    unsigned GetPosition() const { return static_cast<unsigned>(m_pCursor - m_pData); }

private:
    uint8_t* m_pData;
    uint8_t* m_pCursor;
    uint32_t m_uiSize;
    bool m_bOwns;
};
