// Reading a recipe data base (.tab, .SAV): UTF-16 little-endian text behind the mark FF FE,
// addressed in UTF-16 units after the mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class RecipeDataBase
{
public:
    static constexpr std::uint64_t MarkSize = 2;

    // False when the file is missing, is no regular file, cannot be opened or lacks the mark.
    bool Open(const std::string& path);
    // As Open, but a file without the mark opens too; HasMark tells.
    bool OpenFile(const std::string& path);
    bool HasMark() const { return m_HasMark; }
    void Close();
    bool IsOpen() const { return m_File.is_open(); }
    // Bytes after the mark.
    std::uint64_t ContentSize() const { return m_Size > MarkSize ? m_Size - MarkSize : 0; }

    // Positions the reader; false beyond the end.
    bool Seek(std::uint64_t unit);
    // Exactly count units from the current position; false when the file ends first.
    bool Read(std::size_t count, std::u16string& out);
    // The units up to the next CR LF (removed); a last line without one is given as it is. False
    // at the end of the file.
    bool ReadLine(std::u16string& out);
    bool AtEnd() const;

private:
    bool Fill();

    std::ifstream m_File;
    bool m_HasMark = false;
    std::uint64_t m_Size = 0;
    // Unit position of m_Buffer[0] and the read index in it.
    std::uint64_t m_BufferStart = 0;
    std::size_t m_Index = 0;
    std::vector<char16_t> m_Buffer;
};

// The bytes of units in the file: little-endian.
std::string RecipeUnitBytes(const std::u16string& units);
// True when something exists at the path, also a link that cannot be followed.
bool RecipePathExists(const std::string& path);
