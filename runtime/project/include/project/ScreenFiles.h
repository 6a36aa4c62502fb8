// The screen-file table of the project file: screen and keyboard ids with their file names.
#pragma once

#include <project/ProjectHeader.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Project {

class SectionStream;

// One record of the screen-file table: the screen or keyboard id, its file name and where its
// prefetch links lie.
struct ScreenFileRecord
{
    static constexpr uint32_t RecordSize = 16;

    uint32_t id = 0;
    std::string name;
    uint16_t links = 0;
    uint32_t linkOffset = 0;
};

// 16-byte records: id, name offset, name length with its zero byte, link count, link offset.
// Count 0 reads nothing. Records or names outside the file post "Wrong file structure (screen
// files)" and give false before anything is added.
bool ReadScreenFiles(SectionStream& stream, SectionRef section,
                     std::vector<ScreenFileRecord>& records);

} // namespace Project
