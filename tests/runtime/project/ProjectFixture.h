// Project files for the suites of this folder: built from descriptions, damaged on purpose.
#pragma once

#include <ProjectDescription.h>
#include <ProjectWriter.h>

#include <support/TempDir.h>

#include <services/TextFile.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Halyard::Test {

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The Comm.ini section of communication index, Modbus TCP to a loopback port, named PLC_index.
inline std::string ModbusCommSection(int index, int port)
{
    return "[Communication" + std::to_string(index) +
           "]\nType=16\nGroup=3\nModel=1\nDescription=PLC_" + std::to_string(index) +
           "\nString1=127.0.0.1\nParameter1=0\nParameter2=" + std::to_string(port) +
           "\nParameter4=1\nEndianness=Big\nAlignment=Word\nTwistedOrder=0\n";
}

// The communication file of a project with one Modbus TCP communication on a loopback port.
inline void WriteModbusCommIni(const std::string& path, int port)
{
    std::ofstream(path) << ModbusCommSection(0, port);
}

inline PrjTools::Description ParseOrFail(const std::string& json)
{
    std::istringstream in(json);
    PrjTools::Description description;
    std::string error;
    if (!PrjTools::ParseDescription(in, description, error)) {
        throw std::runtime_error("bad test description: " + error);
    }
    return description;
}

inline void PutU16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value)
{
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

inline void PutU32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value)
{
    PutU16(bytes, offset, static_cast<uint16_t>(value));
    PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

inline uint32_t GetU32(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    return bytes.at(offset) | (bytes.at(offset + 1) << 8) | (bytes.at(offset + 2) << 16) |
           (static_cast<uint32_t>(bytes.at(offset + 3)) << 24);
}

// Keeps the size field of the file head equal to the real size after a cut or an extension.
inline void FixSize(std::vector<uint8_t>& bytes)
{
    PutU32(bytes, 8, static_cast<uint32_t>(bytes.size()));
}

// A file of bytes in a fresh directory, open as the project stream.
class StreamFixture
{
public:
    explicit StreamFixture(const std::vector<uint8_t>& bytes)
    {
        WriteBytes(m_Dir.File("file.gfx"), bytes);
        m_File = std::make_unique<Tiller::Utility::TextFile>();
        m_Open = m_File->Open(m_Dir.File("file.gfx"), Tiller::Utility::TextFile::ModeRead,
                              Tiller::Utility::TextFile::NoMark);
    }

    bool IsOpen() const { return m_Open; }
    Tiller::Utility::TextFile& File() { return *m_File; }

private:
    TempDir m_Dir;
    std::unique_ptr<Tiller::Utility::TextFile> m_File;
    bool m_Open = false;
};

} // namespace Halyard::Test
