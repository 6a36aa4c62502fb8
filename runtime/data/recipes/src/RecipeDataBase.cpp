#include <recipes/RecipeDataBase.h>

#include <filesystem>

namespace {

constexpr std::size_t BlockUnits = 32768;

} // namespace

bool RecipeDataBase::Open(const std::string& path)
{
    if (!OpenFile(path)) {
        return false;
    }
    if (!m_HasMark) {
        Close();
        return false;
    }
    return true;
}

bool RecipeDataBase::OpenFile(const std::string& path)
{
    Close();
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        return false;
    }
    m_File.open(path, std::ios::binary);
    if (!m_File.is_open()) {
        return false;
    }
    m_File.seekg(0, std::ios::end);
    const std::streamoff size = m_File.tellg();
    unsigned char mark[2] = {};
    m_File.seekg(0);
    m_HasMark = size >= 2 && m_File.read(reinterpret_cast<char*>(mark), 2) && mark[0] == 0xFF &&
                mark[1] == 0xFE;
    m_File.clear();
    m_Size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    return true;
}

void RecipeDataBase::Close()
{
    if (m_File.is_open()) {
        m_File.close();
    }
    m_File.clear();
    m_HasMark = false;
    m_Size = 0;
    m_BufferStart = 0;
    m_Index = 0;
    m_Buffer.clear();
}

bool RecipeDataBase::Seek(std::uint64_t unit)
{
    if (!IsOpen() || unit * 2 > ContentSize()) {
        return false;
    }
    // Reads of successive entries stay inside the buffered block.
    if (unit >= m_BufferStart && unit - m_BufferStart <= m_Buffer.size()) {
        m_Index = static_cast<std::size_t>(unit - m_BufferStart);
        return true;
    }
    m_BufferStart = unit;
    m_Index = 0;
    m_Buffer.clear();
    return true;
}

bool RecipeDataBase::AtEnd() const
{
    return !IsOpen() || m_BufferStart + m_Index >= ContentSize() / 2;
}

bool RecipeDataBase::Fill()
{
    const std::uint64_t position = m_BufferStart + m_Index;
    const std::uint64_t units = ContentSize() / 2;
    if (!IsOpen() || position >= units) {
        return false;
    }
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(BlockUnits, units - position));
    m_Buffer.resize(count);
    m_File.clear();
    m_File.seekg(static_cast<std::streamoff>(MarkSize + position * 2));
    if (!m_File.read(reinterpret_cast<char*>(m_Buffer.data()),
                     static_cast<std::streamsize>(count * 2))) {
        m_Buffer.clear();
        return false;
    }
    for (char16_t& unit : m_Buffer) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&unit);
        unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
    }
    m_BufferStart = position;
    m_Index = 0;
    return true;
}

bool RecipeDataBase::Read(std::size_t count, std::u16string& out)
{
    out.clear();
    while (out.size() < count) {
        if (m_Index >= m_Buffer.size() && !Fill()) {
            return false;
        }
        const std::size_t take = std::min(count - out.size(), m_Buffer.size() - m_Index);
        out.append(m_Buffer.data() + m_Index, take);
        m_Index += take;
    }
    return true;
}

bool RecipeDataBase::ReadLine(std::u16string& out)
{
    out.clear();
    bool any = false;
    while (true) {
        if (m_Index >= m_Buffer.size() && !Fill()) {
            return any;
        }
        any = true;
        const char16_t unit = m_Buffer[m_Index++];
        if (unit == u'\n' && !out.empty() && out.back() == u'\r') {
            out.pop_back();
            return true;
        }
        out += unit;
    }
}

std::string RecipeUnitBytes(const std::u16string& units)
{
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool RecipePathExists(const std::string& path)
{
    std::error_code code;
    return std::filesystem::exists(std::filesystem::symlink_status(path, code));
}
