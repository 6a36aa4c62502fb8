// A project file's script area written from code vectors, and the file opened for reading.
#pragma once

#include <support/ScriptCode.h>
#include <support/TempDir.h>

#include <project/ProjectHeader.h>
#include <services/TextFile.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace Halyard::Test {

// Lays out cyclic, resident and main scripts, their tag lists and the parameter lists as one block
// of bytes, and enters the matching counts and offsets in a project header. A test fills the
// vectors, calls Build, then Open to write the bytes to disk and open them for reading. The header
// stays in memory and is not part of the file, so the code under test must be given it separately.
struct ScriptArea
{
    struct Main
    {
        std::vector<std::uint8_t> code;
        std::vector<std::uint32_t> tags;
    };
    struct Parameter
    {
        std::uint32_t parameter;
        std::uint32_t argument;
        std::uint32_t writeBack;
    };

    std::vector<std::vector<std::uint8_t>> cyclic;
    std::vector<std::uint32_t> cyclicTags;
    std::vector<std::vector<std::uint8_t>> resident;
    std::vector<Main> main;
    std::vector<std::uint16_t> parameterIndex;
    std::vector<std::vector<Parameter>> parameterLists;
    std::uint16_t slots = 4;

    Project::ProjectHeader header;
    std::vector<std::uint8_t> file;

    // The offset the next byte will get, so it has to be taken before the block it describes is
    // put.
    std::uint32_t Here() const { return static_cast<std::uint32_t>(file.size()); }
    void Put(const std::vector<std::uint8_t>& bytes)
    {
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    // Writes one table entry per script, its length and a zero word, and then all codes back to
    // back. As no offsets are stored, a code is found by adding up the lengths before it.
    void PutInMemory(std::size_t countAt, std::size_t tableAt,
                     const std::vector<std::vector<std::uint8_t>>& codes)
    {
        header.SetU16(countAt, static_cast<std::uint16_t>(codes.size()));
        header.SetU32(tableAt, Here());
        for (const auto& code : codes) {
            Put(ScriptCode().U32(static_cast<std::uint32_t>(code.size())).U32(0));
        }
        for (const auto& code : codes) {
            Put(code);
        }
    }

    // Lays the area out; call after filling the vectors.
    void Build()
    {
        // Drops the bytes of an earlier build and starts with 16 filler bytes, so that no block
        // lies at offset 0.
        file.assign(16, 0);
        if (!cyclicTags.empty()) {
            header.SetU16(158, static_cast<std::uint16_t>(cyclicTags.size()));
            header.SetU32(160, Here());
            for (std::uint32_t id : cyclicTags) {
                Put(ScriptCode().U32(id));
            }
        }
        PutInMemory(400, 404, cyclic);
        PutInMemory(402, 412, resident);
        std::vector<std::uint32_t> offsets;
        // The codes go in ahead of their table, which needs their final offsets.
        for (const Main& script : main) {
            offsets.push_back(Here());
            Put(script.code);
        }
        header.SetU16(420, static_cast<std::uint16_t>(main.size()));
        header.SetU32(424, Here());
        for (std::size_t i = 0; i < main.size(); ++i) {
            Put(ScriptCode().U32(static_cast<std::uint32_t>(main[i].code.size())).U32(offsets[i]));
        }
        header.SetU32(444, Here());
        // Counted in bytes from the end of this table: lists of two and one tags start at 0 and 8.
        std::uint32_t relative = 0;
        for (const Main& script : main) {
            Put(ScriptCode().U32(static_cast<std::uint32_t>(script.tags.size())).U32(relative));
            relative += static_cast<std::uint32_t>(4 * script.tags.size());
        }
        for (const Main& script : main) {
            for (std::uint32_t id : script.tags) {
                Put(ScriptCode().U32(id));
            }
        }
        header.SetU16(458, static_cast<std::uint16_t>(parameterIndex.size()));
        header.SetU32(460, Here());
        for (std::uint16_t number : parameterIndex) {
            Put(ScriptCode().U16(number));
        }
        // Fills up to a multiple of four bytes: three numbers take 6 bytes and get 2 more before
        // the lists begin.
        if (parameterIndex.size() % 2 != 0) {
            Put(ScriptCode().U16(0));
        }
        for (const auto& list : parameterLists) {
            Put(ScriptCode().U32(static_cast<std::uint32_t>(list.size())));
            for (const Parameter& entry : list) {
                Put(ScriptCode().U32(entry.parameter).U32(entry.argument).U32(entry.writeBack));
            }
        }
        header.SetU16(468, slots);
    }

    // Writes the file into the folder and opens it.
    bool Open(TempDir& dir, Tiller::Utility::TextFile& handle)
    {
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // file before it is opened for reading.
        std::ofstream(Path(dir), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        return handle.Open(Path(dir), Tiller::Utility::TextFile::ModeRead,
                           Tiller::Utility::TextFile::NoMark);
    }
    static std::string Path(TempDir& dir) { return dir.File("demo.gfx"); }
};

} // namespace Halyard::Test
