// The buffered file of Halyard.Core: text files in UTF-8 or UTF-16LE with their byte-order
// mark, and the random-access reader of the project's binary files.
#pragma once

#include "services/Win32File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tiller::Utility {

// Every position shown to callers is logical: the file offset minus the mark length. A file
// read is served from one block of 8192 bytes (16384 in UTF-16 files); output is gathered in
// the same buffer and written in portions of at most 16384 bytes. One thread at a time.
class TextFile
{
public:
    // The byte-order mark read as a little-endian number.
    enum Encoding : uint32_t
    {
        Utf8WithMark = 0xBFBBEF,
        Utf16LE = 0xFEFF,
        Utf16BE = 0xFFFE, // refused when reading
        NoMark = 1,
    };

    enum Mode : uint32_t
    {
        ModeRead = 1,   // an existing file, others may read it too
        ModeWrite = 2,  // an existing file, nobody else may open it
        ModeCreate = 4, // created or emptied, nobody else may open it
        ModeAppend = 8, // with ModeWrite: start at the end
    };

    TextFile();
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Reading and writing detect the mark of the file; the encoding is used only when creating.
    bool Open(const std::string& path, uint32_t mode, Encoding encoding = Utf8WithMark);
    // Writes pending output and closes; the buffer stays for a later Open.
    void CloseHandle();
    // Writes pending output; the byte count written, 0 when nothing was pending or on failure
    // (the output then stays pending).
    size_t Flush();
    // Output that no flush has written yet (a failed flush keeps it).
    bool HasPendingOutput() const { return m_Pending != 0; }
    // Writes pending output and waits until the file's data is on the medium; false when either
    // fails.
    bool Sync();

    // False when the position is at or past the end of the file.
    bool Seek(uint32_t position);
    bool SeekRelative(int32_t offset);
    // Exactly n bytes from the current position; a file that ends first gives false, the count
    // of bytes copied and the rest of the destination untouched.
    bool Read(void* destination, size_t n, size_t* count = nullptr);
    // Up to n bytes; true with a short count at the end of the file.
    bool ReadBytes(void* destination, size_t n, size_t* count = nullptr);
    // Buffers the next block when none is buffered.
    bool Fill();
    // Only "\r\n" ends a line. True with a last line that has no line end, false once nothing
    // is left. A zero unit ends the text of its block.
    bool ReadLine(std::string& out);
    // As ReadLine up to the delimiter, which is consumed; false at the end of the file, even
    // with text in out. In UTF-16 files the delimiter must be one unit.
    bool ReadUntil(std::string& out, char delimiter);
    // Appends the next units (fixed-width records, zero units included); true with fewer when
    // the file ends.
    bool ReadCount(std::string& out, size_t units);

    bool Write(const void* bytes, size_t n);
    // The first units of the text (UTF-16 units in UTF-16 files, else bytes); zero units: false.
    bool WriteText(const std::string& text, size_t units);
    bool WriteString(const std::string& text);

    // The whole file, mark included.
    bool GetSize(uint64_t& size);
    bool GetContentSize(uint64_t& size);
    // The file pointer at the end and no block buffered.
    bool AtEnd() const;
    uint32_t GetBomLength() const;
    Encoding GetEncoding() const { return m_Encoding; }

private:
    static constexpr size_t BufferSize = 16384;

    bool DetectEncoding();
    bool WriteEncodingMark();
    bool CanRead() const;
    bool CanWrite() const;
    size_t UnitSize() const { return m_Encoding == Utf16LE ? 2 : 1; }
    size_t BlockSize() const { return 8192 * UnitSize(); }
    uint32_t Unit(size_t index) const;
    size_t TextEnd() const;
    void Consume(size_t bytes, bool text);
    uint64_t CurrentPosition() const;
    void Append(std::string& bytes, std::u16string& units, size_t from, size_t to) const;
    void ForgetBlock();

    Encoding m_Encoding = Utf8WithMark;
    uint32_t m_Mode = ModeRead;
    Win32File m_File;
    std::unique_ptr<char[]> m_Buffer;
    size_t m_Pending = 0;
    uint64_t m_BlockStart = 0;
    int64_t m_ReadIndex = -1; // byte index in the block; -1: no block buffered
    size_t m_BlockLength = 0;
};

} // namespace Tiller::Utility
