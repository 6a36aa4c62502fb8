// Reader of the project file's text sections (texts, tag names, image and video file names) into
// a StringMap, and of the project name.
#pragma once

#include <project/ProjectHeader.h>

#include <cstdint>
#include <string>

namespace Tiller::Utility {
class StringMap;
}

namespace Project {

class SectionStream;

namespace TextSection {

constexpr uint32_t EntrySize = 12;

// count entries of 12 bytes at offset: text id, file offset, length with one terminating zero
// byte. Texts are inserted in file order; the first text of an id wins. A length of 0 is an
// empty text like a length of 1. The entry table and every text are checked against the file
// size first; a section that does not fit adds nothing further, posts "Wrong file structure
// (<name>)" and gives false. Count 0 reads nothing.
bool Read(SectionStream& stream, SectionRef section, Tiller::Utility::StringMap& texts,
          const std::string& name);

} // namespace TextSection

// The name at header offsets 228 (length) and 232 (offset): the bytes up to the first zero byte.
// False, with "Wrong file structure (project name)", when the bytes lie outside the file.
bool ReadProjectName(SectionStream& stream, const ProjectHeader& header, std::string& name);

} // namespace Project
