// The 32-byte file information header of the engineering tool's binary files and its check.
#pragma once

#include <cstdint>
#include <string>

namespace Tiller::Utility {

class TextFile;

// Little-endian at the start of the file.
struct FileInfoHeader
{
    char signature[8] = {}; // ASCII, padded with zero bytes
    uint32_t fileLength = 0;
    uint32_t toolVersion = 0;
    uint32_t reserved16 = 0;
    uint32_t formatVersion = 0;
    uint8_t reserved24[8] = {};
};

namespace ProjectFileInfo {

enum Kind : int
{
    Project = 0,  // "PRJGF1"
    Object = 1,   // "OBJGF1"
    Recipe = 2,   // "RCPREF"
    RecipeV5 = 3, // "RCPREF", format version 5 or later, tool version not checked
    User = 4,     // "USRREF"
    Prefetch = 5, // "SPFETCH"
};

enum Result : int
{
    Valid = 0,
    WrongToolVersion = 1,
    WrongSignature = 2,
    WrongFileLength = 3,
    OldFormatVersion = 4,
};

constexpr uint32_t ToolVersion = 373;
constexpr uint32_t NoFormatVersion = 0xFFFFFFFF;

// Reads the header from the start of the open file and checks it against the kind and the
// file's real length. A mismatch posts "Header information in file is invalid (<reason>) !"
// with the shut-down action, which normally does not return; the result tells what was wrong
// when it does. The format version is given for recipe and user kinds, else NoFormatVersion.
int Read(FileInfoHeader& header, TextFile& file, int kind, uint32_t& formatVersion);
bool Check(TextFile& file, int kind);

} // namespace ProjectFileInfo

} // namespace Tiller::Utility
