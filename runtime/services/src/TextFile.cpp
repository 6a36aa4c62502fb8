/*
 * Reads and writes text files through one memory buffer, handing text over as UTF-8 whether the
 * file holds bytes or UTF-16LE. When reading, the buffer holds a block and m_ReadIndex the next
 * unread byte, with -1 for no block. When writing, it holds m_Pending bytes that Flush has yet to
 * store. Open must succeed first, as it settles the encoding from the file's mark or, for a new
 * file, from the caller. Positions passed to the seek methods do not count that mark.
 */
#include "services/TextFile.h"

#include "services/TextEncoding.h"

#include <util/Text.h>

#include <algorithm>
#include <cstring>

namespace Tiller::Utility {
namespace {

constexpr size_t BufferPadding = 4;

// UTF-16 units are gathered over all blocks and converted here in one go, so a surrogate pair
// split between two blocks still converts as a pair. Byte encodings have already put their text in
// out.
void Finish(TextFile::Encoding encoding, std::string& out, const std::u16string& units)
{
    if (encoding == TextFile::Utf16LE && !units.empty()) {
        std::string converted;
        Text::Utf16LeToUtf8(units, converted);
        out += converted;
    }
}

bool EndsWithCr(TextFile::Encoding encoding, const std::string& bytes, const std::u16string& units)
{
    if (encoding == TextFile::Utf16LE) {
        return !units.empty() && units.back() == u'\r';
    }
    return !bytes.empty() && bytes.back() == '\r';
}

// Needs a non-empty buffer; ReadLine calls it only after EndsWithCr has found a CR there.
void DropLast(TextFile::Encoding encoding, std::string& bytes, std::u16string& units)
{
    if (encoding == TextFile::Utf16LE) {
        units.pop_back();
    } else {
        bytes.pop_back();
    }
}

} // namespace

TextFile::TextFile() = default;

TextFile::~TextFile()
{
    CloseHandle();
}

// The first matching mode wins, in the order read, write, create. The encoding argument counts
// only for create; the other modes take it from the file.
bool TextFile::Open(const std::string& path, uint32_t mode, Encoding encoding)
{
    CloseHandle();
    m_Mode = mode;
    // Bytes the closing flush could not store belong to the previous file and must not reach the
    // new one.
    m_Pending = 0;
    if ((mode & ModeRead) != 0) {
        if (!m_File.Open(path,
                         Win32File::AccessRead | Win32File::OpenExisting | Win32File::ShareRead) ||
            !DetectEncoding()) {
            m_File.Close();
            return false;
        }
    } else if ((mode & ModeWrite) != 0) {
        // Read access is needed here too, because the mark decides how text is written. Without
        // append, writing starts right after the mark.
        if (!m_File.Open(path, Win32File::AccessRead | Win32File::AccessWrite |
                                   Win32File::OpenExisting) ||
            !DetectEncoding()) {
            m_File.Close();
            return false;
        }
        if ((mode & ModeAppend) != 0 && !m_File.SeekToEnd()) {
            m_File.Close();
            return false;
        }
    } else if ((mode & ModeCreate) != 0) {
        if (!m_File.Open(path, Win32File::AccessRead | Win32File::AccessWrite |
                                   Win32File::CreateAlways)) {
            return false;
        }
        m_Encoding = encoding;
        if (!WriteEncodingMark()) {
            m_File.Close();
            return false;
        }
    } else {
        return false;
    }
    m_Buffer = std::make_unique<char[]>(BufferSize + BufferPadding);
    std::memset(m_Buffer.get(), 0, BufferSize + BufferPadding);
    return true;
}

void TextFile::CloseHandle()
{
    // Must come before the close, while the handle can still take the pending bytes.
    Flush();
    m_File.Close();
    ForgetBlock();
}

// Returns 0 both when nothing was pending and when the write failed, so callers that need the
// difference check m_Pending first. After a failure the bytes stay pending.
size_t TextFile::Flush()
{
    if (!m_Buffer || m_Pending == 0) {
        return 0;
    }
    if (!m_File.Write(m_Buffer.get(), m_Pending)) {
        return 0;
    }
    const size_t written = m_Pending;
    std::memset(m_Buffer.get(), 0, written);
    m_Pending = 0;
    return written;
}

bool TextFile::Sync()
{
    if (m_File.IsInvalid()) {
        return false;
    }
    if (m_Pending != 0 && Flush() == 0) {
        return false;
    }
    return m_File.Sync();
}

// Compares the first bytes with the Encoding values, then leaves the file pointer just behind the
// mark.
bool TextFile::DetectEncoding()
{
    unsigned char mark[4] = {};
    size_t got = 0;
    if (!m_File.SeekTo(0) || !m_File.Read(mark, sizeof mark, got)) {
        return false;
    }
    // Assembled lowest byte first, so a file starting with FF FE has 0xFEFF in its low 16 bits.
    // Bytes a short file does not have stay zero.
    const uint32_t value =
        mark[0] | (mark[1] << 8) | (mark[2] << 16) | (static_cast<uint32_t>(mark[3]) << 24);
    if ((value & 0xFFFF) == Utf16LE) {
        m_Encoding = Utf16LE;
    } else if ((value & 0xFFFF) == Utf16BE) {
        m_Encoding = Utf16BE;
        // Big-endian text is recognised but refused, which makes Open fail.
        return false;
    } else if ((value & 0xFFFFFF) == Utf8WithMark) {
        m_Encoding = Utf8WithMark;
    } else {
        m_Encoding = NoMark;
    }
    return m_File.SeekTo(GetBomLength());
}

bool TextFile::WriteEncodingMark()
{
    unsigned char mark[4] = {};
    size_t length = 0;
    // Sends the value's bytes lowest first until none are left, the reverse of DetectEncoding.
    // NoMark ends with length 0, which counts as success without a write.
    for (uint32_t value = m_Encoding == NoMark ? 0u : static_cast<uint32_t>(m_Encoding); value != 0;
         value >>= 8) {
        mark[length++] = static_cast<unsigned char>(value & 0xFF);
    }
    return length == 0 || m_File.Write(mark, length);
}

uint32_t TextFile::GetBomLength() const
{
    switch (m_Encoding) {
    case Utf8WithMark:
        return 3;
    case Utf16LE:
    case Utf16BE:
        return 2;
    case NoMark:
        break;
    }
    return 0;
}

bool TextFile::CanRead() const
{
    return (m_Mode & ModeRead) != 0 && !m_File.IsInvalid() && m_Buffer;
}

bool TextFile::CanWrite() const
{
    return (m_Mode & (ModeWrite | ModeCreate)) != 0 && !m_File.IsInvalid() && m_Buffer;
}

// Only the buffer state is dropped. The file pointer already stands behind the block, so the next
// Fill goes on from there and unread bytes of the block are skipped.
void TextFile::ForgetBlock()
{
    m_ReadIndex = -1;
    m_BlockStart = 0;
    m_BlockLength = 0;
}

uint64_t TextFile::CurrentPosition() const
{
    if (m_ReadIndex >= 0) {
        return m_BlockStart + static_cast<uint64_t>(m_ReadIndex);
    }
    // The file pointer counts the mark: with a 3-byte mark, 103 in the file is position 100.
    const uint64_t at = m_File.Tell();
    return at < GetBomLength() ? 0 : at - GetBomLength();
}

// Loads the next block unless one is still in use. True does not promise data: at the end of the
// file m_ReadIndex stays -1, so callers test it again.
bool TextFile::Fill()
{
    if (m_Pending != 0 && Flush() == 0) {
        return false;
    }
    if (m_ReadIndex >= 0) {
        return true;
    }
    const uint64_t at = m_File.Tell();
    m_BlockStart = at < GetBomLength() ? 0 : at - GetBomLength();
    std::memset(m_Buffer.get(), 0, BufferSize + BufferPadding);
    size_t got = 0;
    if (!m_File.Read(m_Buffer.get(), BlockSize(), got)) {
        m_BlockLength = 0;
        return false;
    }
    m_BlockLength = got;
    m_ReadIndex = got > 0 ? 0 : -1;
    return true;
}

bool TextFile::Seek(uint32_t position)
{
    if (m_File.IsInvalid() || !m_Buffer) {
        return false;
    }
    if ((m_Mode & ModeRead) == 0) {
        // Pending bytes belong at the old position and must go out before the pointer moves.
        Flush();
        return m_File.SeekTo(static_cast<uint64_t>(position) + GetBomLength());
    }
    // Strictly inside the block: a seek to its first byte reloads it.
    if (m_ReadIndex >= 0 && m_BlockStart < position && position < m_BlockStart + BlockSize()) {
        const size_t index = static_cast<size_t>(position - m_BlockStart);
        // The last block can be shorter than BlockSize, so the index is also checked against what
        // was really read.
        if (index < m_BlockLength) {
            m_ReadIndex = static_cast<int64_t>(index);
            return true;
        }
    }
    ForgetBlock();
    if (!m_File.SeekTo(static_cast<uint64_t>(position) + GetBomLength())) {
        return false;
    }
    // In read mode, moving to the end of the file or past it reports false, although the pointer
    // has moved.
    return !m_File.AtEnd();
}

bool TextFile::SeekRelative(int32_t offset)
{
    // Computed in signed 64 bits so that both bounds can be tested: position 10 with offset -20
    // gives -10 and is refused, and the position stays as it was.
    const int64_t target = static_cast<int64_t>(CurrentPosition()) + offset;
    if (target < 0 || target > UINT32_MAX) {
        return false;
    }
    return Seek(static_cast<uint32_t>(target));
}

// Copies raw bytes across as many blocks as needed. Reaching the end early still returns true with
// a smaller count; Read turns that into false. If loading a block fails, count stays 0.
bool TextFile::ReadBytes(void* destination, size_t n, size_t* count)
{
    if (count != nullptr) {
        *count = 0;
    }
    if (!CanRead()) {
        return false;
    }
    auto* out = static_cast<char*>(destination);
    size_t copied = 0;
    while (copied < n) {
        if (m_ReadIndex < 0) {
            if (m_File.AtEnd()) {
                break;
            }
            if (!Fill()) {
                return false;
            }
            if (m_ReadIndex < 0) {
                break;
            }
        }
        const size_t available = m_BlockLength - static_cast<size_t>(m_ReadIndex);
        const size_t take = std::min(n - copied, available);
        std::memcpy(out + copied, m_Buffer.get() + m_ReadIndex, take);
        copied += take;
        // Not text: zero bytes are data here and must not end the block.
        Consume(take, false);
    }
    if (count != nullptr) {
        *count = copied;
    }
    return true;
}

bool TextFile::Read(void* destination, size_t n, size_t* count)
{
    size_t copied = 0;
    const bool read = ReadBytes(destination, n, &copied);
    if (count != nullptr) {
        *count = copied;
    }
    return read && copied == n;
}

uint32_t TextFile::Unit(size_t index) const
{
    // Past the block the result is 0, the same value that ends text, so callers looking ahead stay
    // within the data.
    if (index + UnitSize() > m_BlockLength) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_Buffer.get());
    return UnitSize() == 2 ? bytes[index] | (bytes[index + 1] << 8) : bytes[index];
}

size_t TextFile::TextEnd() const
{
    // Needs a loaded block, since -1 would become a huge index. The result is the first zero unit
    // or the place where no whole unit fits any more.
    size_t index = static_cast<size_t>(m_ReadIndex);
    while (index + UnitSize() <= m_BlockLength && Unit(index) != 0) {
        index += UnitSize();
    }
    return index;
}

// Moves past bytes already used and drops the block once no whole unit is left. With text set, a
// zero unit ends the block as well, and what follows it in the block is not read.
void TextFile::Consume(size_t bytes, bool text)
{
    m_ReadIndex += static_cast<int64_t>(bytes);
    const size_t index = static_cast<size_t>(m_ReadIndex);
    if (index + UnitSize() > m_BlockLength || (text && Unit(index) == 0)) {
        ForgetBlock();
    }
}

void TextFile::Append(std::string& bytes, std::u16string& units, size_t from, size_t to) const
{
    if (UnitSize() == 2) {
        for (size_t i = from; i < to; i += 2) {
            units.push_back(static_cast<char16_t>(Unit(i)));
        }
    } else {
        bytes.append(m_Buffer.get() + from, to - from);
    }
}

// Returns the text up to the next CR LF, without the pair; a lone CR or LF stays in the line.
// "ab", CR LF, CR LF, "cd" gives "ab", an empty line, "cd" and then false. At the end of the file
// only a non-empty rest counts as a line.
bool TextFile::ReadLine(std::string& out)
{
    out.clear();
    if (!CanRead()) {
        return false;
    }
    std::u16string units;
    bool endedWithCr = false;
    for (;;) {
        if (m_ReadIndex < 0 && m_File.AtEnd()) {
            Finish(m_Encoding, out, units);
            return !out.empty();
        }
        if (!Fill()) {
            return false;
        }
        if (m_ReadIndex < 0) {
            continue;
        }
        const size_t start = static_cast<size_t>(m_ReadIndex);
        const size_t end = TextEnd();
        // The pair can be split between blocks: the previous one ended with CR, already in the
        // output, and this one starts with LF. The CR is taken back and the LF skipped.
        if (endedWithCr && start < end && Unit(start) == '\n') {
            DropLast(m_Encoding, out, units);
            Consume(UnitSize(), true);
            Finish(m_Encoding, out, units);
            return true;
        }
        // Stops one unit before the end because each step looks at two units; a CR in last place
        // is left to endedWithCr.
        for (size_t i = start; i + UnitSize() < end; i += UnitSize()) {
            if (Unit(i) == '\r' && Unit(i + UnitSize()) == '\n') {
                Append(out, units, start, i);
                Consume(i + 2 * UnitSize() - start, true);
                Finish(m_Encoding, out, units);
                return true;
            }
        }
        Append(out, units, start, end);
        endedWithCr = EndsWithCr(m_Encoding, out, units);
        ForgetBlock();
    }
}

// Returns the text before the delimiter and skips the delimiter. At the end of the file it returns
// false, yet out holds the rest: "a;b" with ';' gives "a" and true, then "b" and false.
bool TextFile::ReadUntil(std::string& out, char delimiter)
{
    out.clear();
    if (!CanRead()) {
        return false;
    }
    // Unit yields 0 to 255 for bytes, so a negative char must be made unsigned to match.
    uint32_t wanted = static_cast<unsigned char>(delimiter);
    if (UnitSize() == 2) {
        const std::u16string wide = Text::Widen(std::string(1, delimiter));
        // The search compares single units, so the delimiter has to be exactly one in UTF-16.
        if (wide.size() != 1) {
            return false;
        }
        wanted = wide[0];
    }
    std::u16string units;
    for (;;) {
        if (m_ReadIndex < 0 && m_File.AtEnd()) {
            Finish(m_Encoding, out, units);
            return false;
        }
        if (!Fill()) {
            return false;
        }
        if (m_ReadIndex < 0) {
            continue;
        }
        const size_t start = static_cast<size_t>(m_ReadIndex);
        const size_t end = TextEnd();
        for (size_t i = start; i < end; i += UnitSize()) {
            if (Unit(i) == wanted) {
                Append(out, units, start, i);
                Consume(i + UnitSize() - start, true);
                Finish(m_Encoding, out, units);
                return true;
            }
        }
        Append(out, units, start, end);
        ForgetBlock();
    }
}

// Counts bytes or, in UTF-16, 16-bit units rather than characters. It appends to out without
// clearing it, keeps zero units, and returns true even if the file ends early.
bool TextFile::ReadCount(std::string& out, size_t count)
{
    if (!CanRead()) {
        return false;
    }
    std::u16string units;
    size_t remaining = count;
    while (remaining > 0) {
        if (m_ReadIndex < 0) {
            if (m_File.AtEnd()) {
                break;
            }
            if (!Fill()) {
                return false;
            }
            if (m_ReadIndex < 0) {
                break;
            }
        }
        const size_t start = static_cast<size_t>(m_ReadIndex);
        // Whole units only: 5 bytes left in UTF-16 are 2 units. A single byte left over gives 0,
        // and the block is dropped so that the loop can go on.
        const size_t available = (m_BlockLength - start) / UnitSize();
        if (available == 0) {
            ForgetBlock();
            continue;
        }
        const size_t take = std::min(remaining, available);
        Append(out, units, start, start + take * UnitSize());
        remaining -= take;
        Consume(take * UnitSize(), false);
    }
    Finish(m_Encoding, out, units);
    return true;
}

// True means buffered, not stored: the bytes reach the file when the buffer fills or at a flush.
bool TextFile::Write(const void* bytes, size_t n)
{
    if (!CanWrite()) {
        return false;
    }
    ForgetBlock();
    const auto* in = static_cast<const char*>(bytes);
    while (n > 0) {
        // After a failed flush the buffer is still full, so take is 0 and the flush below is tried
        // again before anything is copied.
        const size_t take = std::min(n, BufferSize - m_Pending);
        std::memcpy(m_Buffer.get() + m_Pending, in, take);
        m_Pending += take;
        in += take;
        n -= take;
        if (m_Pending == BufferSize && Flush() == 0) {
            return false;
        }
    }
    return true;
}

// Writes at most the given number of units, counted as in ReadCount. Empty text or a count of 0
// returns false.
bool TextFile::WriteText(const std::string& text, size_t units)
{
    if (!CanWrite() || units == 0) {
        return false;
    }
    if (m_Encoding == Utf16LE) {
        const std::u16string wide = Text::Widen(text);
        const size_t count = std::min(units, wide.size());
        if (count == 0) {
            return false;
        }
        std::string bytes(count * 2, '\0');
        for (size_t i = 0; i < count; ++i) {
            // Low byte first: the unit 0x0041 becomes 41 00.
            bytes[2 * i] = static_cast<char>(wide[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(wide[i] >> 8);
        }
        return Write(bytes.data(), bytes.size());
    }
    const size_t count = std::min(units, text.size());
    return count != 0 && Write(text.data(), count);
}

bool TextFile::WriteString(const std::string& text)
{
    // The limit must be in the file's own units, so UTF-16 text is widened here just to count
    // them.
    const size_t units = m_Encoding == Utf16LE ? Text::Widen(text).size() : text.size();
    return WriteText(text, units);
}

bool TextFile::GetSize(uint64_t& size)
{
    if (m_File.IsInvalid()) {
        return false;
    }
    // Pending bytes would otherwise be missing from the size.
    Flush();
    size = m_File.Size();
    return true;
}

bool TextFile::GetContentSize(uint64_t& size)
{
    if (!GetSize(size)) {
        return false;
    }
    // A 13-byte file with a 3-byte mark has 10 bytes of content.
    size = size < GetBomLength() ? 0 : size - GetBomLength();
    return true;
}

bool TextFile::AtEnd() const
{
    // The file pointer reaches the end as soon as the last block is loaded, so unread bytes in the
    // buffer must be ruled out too.
    return m_File.AtEnd() && m_ReadIndex < 0;
}

} // namespace Tiller::Utility
