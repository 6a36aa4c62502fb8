#include <linkpatchbay/ConfigFile.h>

#include "ParameterKeys.h"

#include <util/Text.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

namespace KCJ {

namespace {

const std::string kPrefix = "Communication config error: ";
constexpr unsigned kHighestIndex = 255;

// A value ends at the first semicolon outside double quotes; a value quoted as a whole loses
// its outer quotes.
std::string CleanValue(const std::string& value)
{
    bool quoted = false;
    std::size_t end = value.size();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"') {
            quoted = !quoted;
        } else if (value[i] == ';' && !quoted) {
            end = i;
            break;
        }
    }
    while (end > 0 && (value[end - 1] == ' ' || value[end - 1] == '\t')) {
        --end;
    }
    std::string cleaned = value.substr(0, end);
    if (cleaned.size() >= 2 && cleaned.front() == '"' && cleaned.back() == '"') {
        cleaned = cleaned.substr(1, cleaned.size() - 2);
    }
    return cleaned;
}

bool IsScanBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "Communication" then a decimal number as a %d scan reads it; text after the number is ignored.
bool SectionIndex(const std::string& name, uint32_t& index)
{
    constexpr std::string_view word = "Communication";
    if (name.compare(0, word.size(), word) != 0) {
        return false;
    }
    std::size_t i = word.size();
    while (i < name.size() && IsScanBlank(name[i])) {
        ++i;
    }
    bool negative = false;
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) {
        negative = name[i] == '-';
        ++i;
    }
    if (i >= name.size() || name[i] < '0' || name[i] > '9') {
        return false;
    }
    unsigned value = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        if (value <= kHighestIndex) {
            value = value * 10 + static_cast<unsigned>(name[i] - '0');
        }
    }
    if (value > kHighestIndex || (negative && value != 0)) {
        return false;
    }
    index = value;
    return true;
}

// The engineering tool writes CR LF; the file is read as text, so CR LF counts as LF.
std::string WithoutCarriageReturns(std::string text)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        text[out++] = text[i];
    }
    text.resize(out);
    return text;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsScanBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsScanBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

struct SectionHeader
{
    std::string Name;
    bool HasKeys = false;
};

// The section headers of a text that the parser accepted, in file order. The parser drops
// sections without keys, so their names are checked from here.
std::vector<SectionHeader> SectionHeaders(const std::string& text)
{
    std::vector<SectionHeader> headers;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line = Trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            headers.push_back({std::string(Trimmed(line.substr(1, close - 1))), false});
        } else if (!headers.empty()) {
            headers.back().HasKeys = true;
        }
    }
    return headers;
}

void CheckEmptySectionName(const SectionHeader& header)
{
    uint32_t index = 0;
    if (!SectionIndex(header.Name, index)) {
        throw ConfigFile::BadSectionName(header.Name);
    }
}

void ReadText(std::string text, ConfigFile::CommList& list)
{
    text = WithoutCarriageReturns(std::move(text));
    std::istringstream stream(text);
    boost::property_tree::ptree tree;
    try {
        boost::property_tree::ini_parser::read_ini(stream, tree);
    } catch (const boost::property_tree::ini_parser_error& error) {
        throw ConfigFile::Exception(error.what());
    }

    const std::vector<SectionHeader> headers = SectionHeaders(text);
    auto header = headers.begin();
    for (const auto& [name, section] : tree) {
        uint32_t index = 0;
        // A key before the first section has no children.
        if (section.empty()) {
            throw ConfigFile::BadSectionName(name);
        }
        for (; header != headers.end() && !header->HasKeys; ++header) {
            CheckEmptySectionName(*header);
        }
        if (header != headers.end()) {
            ++header;
        }
        if (!SectionIndex(name, index)) {
            throw ConfigFile::BadSectionName(name);
        }
        ConfigFile::CommParameters entry;
        for (const auto& [key, value] : section) {
            std::string cleaned = CleanValue(value.data());
            if (const detail::ParameterKey* known = detail::FindParameterKey(key)) {
                entry.*(known->Member) = std::move(cleaned);
            } else {
                entry.OtherKeys[key] = std::move(cleaned);
            }
        }
        if (index >= list.size()) {
            list.resize(index + 1);
        }
        list[index] = std::move(entry);
    }
    // An empty section with a good name stores nothing.
    for (; header != headers.end(); ++header) {
        if (!header->HasKeys) {
            CheckEmptySectionName(*header);
        }
    }
}

} // namespace

ConfigFile::Exception::Exception(const std::string& detail) : KCJ::Exception(kPrefix + detail) {}
ConfigFile::Exception::~Exception() = default;

ConfigFile::FileOpenError::FileOpenError(const std::string& path)
    : Exception("Cannot open file '" + path + "'")
{}
ConfigFile::FileOpenError::~FileOpenError() = default;

ConfigFile::BadSectionName::BadSectionName(const std::string& name)
    : Exception("unexpected section name '" + name + "'")
{}
ConfigFile::BadSectionName::~BadSectionName() = default;

ConfigFile::ConfigFileIndexInvalid::ConfigFileIndexInvalid(uint32_t index, std::size_t count)
    : Exception("tried to access invalid communication (" + std::to_string(index) + " < " +
                std::to_string(count) + ")")
{}
ConfigFile::ConfigFileIndexInvalid::~ConfigFileIndexInvalid() = default;

void ConfigFile::Read(const std::string& path, CommList& list)
{
    std::u16string wide;
    if (path.empty() || path.find('\0') != std::string::npos ||
        !Tiller::Utility::Text::Utf8ToUtf16Le(path, wide)) {
        throw FileOpenError(path);
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw FileOpenError(path);
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw FileOpenError(path);
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw FileOpenError(path);
    }
    ReadText(std::move(text), list);
}

const ConfigFile::CommParameters& ConfigFile::At(const CommList& list, uint32_t index)
{
    if (index >= list.size()) {
        throw ConfigFileIndexInvalid(index, list.size());
    }
    return list[index];
}

} // namespace KCJ
