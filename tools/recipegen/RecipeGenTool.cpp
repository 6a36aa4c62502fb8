#include "RecipeGenTool.h"

#include <ProjectDescription.h>

#include <recipes/RecipeField.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace RecipeGen {
namespace {

using boost::property_tree::ptree;
using PrjTools::DescriptionNumber;

const std::map<std::string, int> Widths = {
    {"bool", 1},    {"int8", 4},    {"uint8", 4},   {"int16", 6},   {"uint16", 6},
    {"int32", 11},  {"uint32", 11}, {"int64", 21},  {"uint64", 21}, {"float", 14},
    {"double", 14}, {"missing", 0}, {"string", -2},
};

void Put16(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

bool IsText(const Column& column)
{
    return column.dataType == "string";
}

std::string DefaultValue(const Column& column)
{
    if (IsText(column) || column.dataType == "missing") {
        return {};
    }
    return column.dataType == "float" || column.dataType == "double" ? "0.000000e+000" : "0";
}

// Character lengths of the two lines without their line ends.
void LineLengths(const Description& d, int64_t& header, int64_t& data)
{
    const std::string nameHeader = d.name.size() < d.nameWidth
                                       ? d.name + std::string(d.nameWidth - d.name.size(), ' ')
                                       : d.name;
    header = 2 + static_cast<int64_t>(nameHeader.size()) + 1;
    data = 2 + d.nameWidth + 1;
    for (const Column& column : d.columns) {
        const int width = DataWidth(column);
        if (width >= 0) {
            header += static_cast<int64_t>(column.name.size()) + 1;
            data += width + 1;
        }
    }
}

} // namespace

int DataWidth(const Column& column)
{
    if (column.tag == -1) {
        return -1;
    }
    const auto found = Widths.find(column.dataType);
    if (found == Widths.end()) {
        return 1;
    }
    return found->second == -2 ? column.length : found->second;
}

bool ParseDescription(std::istream& in, Description& d, std::string& error)
{
    try {
        ptree root;
        boost::property_tree::read_json(in, root);
        d = Description{};
        d.name = root.get<std::string>("name", "");
        if (d.name.empty()) {
            throw std::runtime_error("the recipe has no name");
        }
        d.version = static_cast<uint32_t>(DescriptionNumber(root, "version", 0, UINT32_MAX, 6));
        d.entries = static_cast<uint16_t>(DescriptionNumber(root, "entries", 0, 0xFFFF, 0));
        d.nameWidth = static_cast<uint16_t>(DescriptionNumber(root, "nameWidth", 0, 0xFFFF, 20));
        d.signature = root.get<std::string>("signature", "RCPREF");
        d.compilerVersion =
            static_cast<uint32_t>(DescriptionNumber(root, "compilerVersion", 0, UINT32_MAX, 373));
        d.sizeDelta = DescriptionNumber(root, "sizeDelta", INT32_MIN, INT32_MAX, 0);
        d.lineLength = DescriptionNumber(root, "lineLength", -1, UINT32_MAX, -1);
        d.headerLength = DescriptionNumber(root, "headerLength", -1, UINT32_MAX, -1);
        d.dataEntries = DescriptionNumber(root, "dataEntries", -1, 0xFFFFF, -1);
        if (const auto columns = root.get_child_optional("columns")) {
            for (const auto& item : *columns) {
                const ptree& c = item.second;
                Column column;
                column.name = c.get<std::string>("name", "");
                column.tag = static_cast<int32_t>(DescriptionNumber(c, "tag", -1, INT32_MAX, -1));
                column.type = static_cast<uint8_t>(DescriptionNumber(c, "type", 0, 255, 255));
                column.oldType = static_cast<uint8_t>(DescriptionNumber(c, "oldType", 0, 255, 255));
                column.id = static_cast<uint32_t>(DescriptionNumber(c, "id", 0, UINT32_MAX, 0));
                column.dataType = c.get<std::string>("dataType", "int16");
                column.length = static_cast<int>(DescriptionNumber(c, "length", 0, 0xFFFF, 0));
                d.columns.push_back(column);
            }
        }
        if (const auto rows = root.get_child_optional("rows")) {
            for (const auto& item : *rows) {
                Row row;
                row.name = item.second.get<std::string>("name", "");
                row.isProtected = DescriptionNumber(item.second, "protected", 0, 1, 0) != 0;
                if (const auto values = item.second.get_child_optional("values")) {
                    for (const auto& value : *values) {
                        row.values.push_back(value.second.data());
                    }
                }
                d.rows.push_back(row);
            }
        }
        return true;
    } catch (const boost::property_tree::ptree_error& e) {
        error = e.what();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    return false;
}

bool ParseDescriptionText(const std::string& json, Description& description, std::string& error)
{
    std::istringstream in(json);
    return ParseDescription(in, description, error);
}

std::vector<uint8_t> BuildDefinition(const Description& d)
{
    const std::size_t recordSize = d.version == 5 ? 12 : 22;
    std::vector<uint8_t> bytes(56 + recordSize * d.columns.size(), 0);
    const std::size_t namesOffset = bytes.size();
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
        const Column& column = d.columns[i];
        const std::size_t at = 56 + recordSize * i;
        if (d.version == 5) {
            Put16(bytes, at, static_cast<uint32_t>(column.tag) & 0xFFFF);
            bytes[at + 2] = column.oldType;
        } else {
            Put32(bytes, at, column.id != 0 ? column.id : static_cast<uint32_t>(i + 1));
            bytes[at + 15] = 0x5A;
            Put32(bytes, at + 16, static_cast<uint32_t>(column.tag));
            bytes[at + 20] = column.type;
        }
        if (d.version == 5) {
            bytes.insert(bytes.end(), column.name.begin(), column.name.end());
            bytes.push_back(0);
        } else {
            bytes.push_back(static_cast<uint8_t>(column.name.size()));
            bytes.insert(bytes.end(), column.name.begin(), column.name.end());
        }
    }
    int64_t header = 0;
    int64_t data = 0;
    LineLengths(d, header, data);
    std::copy(d.signature.begin(),
              d.signature.begin() + std::min<std::size_t>(7, d.signature.size()), bytes.begin());
    Put32(bytes, 8, static_cast<uint32_t>(static_cast<int64_t>(bytes.size()) + d.sizeDelta));
    Put32(bytes, 12, d.compilerVersion);
    Put32(bytes, 20, d.version);
    Put16(bytes, 32, d.entries);
    Put16(bytes, 38, static_cast<uint32_t>(d.columns.size()));
    Put32(bytes, 40, static_cast<uint32_t>(namesOffset));
    Put32(bytes, 44, static_cast<uint32_t>(d.lineLength >= 0 ? d.lineLength : data));
    Put16(bytes, 48, d.nameWidth);
    Put32(bytes, 52, static_cast<uint32_t>(d.headerLength >= 0 ? d.headerLength : header));
    return bytes;
}

std::string BuildDataBase(const Description& d)
{
    std::u16string text;
    const auto padded = [&text](const std::string& value, int width, bool right) {
        RecipeAppendPadded(text, RecipeFieldText(value), width, right);
        text += u'\t';
    };
    padded("*", 1, false);
    const int nameHeader = std::max<int>(d.nameWidth, static_cast<int>(d.name.size()));
    padded(d.name, nameHeader, false);
    for (const Column& column : d.columns) {
        if (DataWidth(column) >= 0) {
            padded(column.name, static_cast<int>(column.name.size()), false);
        }
    }
    text += u"\r\n";
    const int64_t lines = d.dataEntries >= 0 ? d.dataEntries : d.entries;
    for (int64_t i = 0; i < lines; ++i) {
        const Row row = static_cast<std::size_t>(i) < d.rows.size() ? d.rows[i] : Row{};
        padded(row.isProtected ? "*" : " ", 1, false);
        padded(row.name, d.nameWidth, false);
        for (std::size_t c = 0; c < d.columns.size(); ++c) {
            const Column& column = d.columns[c];
            const int width = DataWidth(column);
            if (width < 0) {
                continue;
            }
            const std::string value = c < row.values.size() ? row.values[c] : DefaultValue(column);
            padded(column.dataType == "missing" ? std::string() : value, width, !IsText(column));
        }
        text += u"\r\n";
    }
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool WriteFiles(const Description& d, const std::string& projectDir, unsigned files,
                std::string& error)
{
    const std::filesystem::path root(projectDir);
    const std::vector<uint8_t> definition = BuildDefinition(d);
    const std::string definitionBytes(definition.begin(), definition.end());
    const std::pair<unsigned, std::pair<std::filesystem::path, std::string>> outputs[] = {
        {Reference, {root / "appl" / (d.name + ".ref"), definitionBytes}},
        {Active, {root / "data" / (d.name + ".act"), definitionBytes}},
        {DataBase, {root / "data" / (d.name + ".tab"), BuildDataBase(d)}},
    };
    for (const auto& [bit, output] : outputs) {
        if ((files & bit) == 0) {
            continue;
        }
        std::error_code code;
        std::filesystem::create_directories(output.first.parent_path(), code);
        std::ofstream out(output.first, std::ios::binary | std::ios::trunc);
        out.write(output.second.data(), static_cast<std::streamsize>(output.second.size()));
        out.close();
        if (!out) {
            error = "cannot write " + output.first.string();
            return false;
        }
    }
    return true;
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() < 2) {
        err << "usage: recipegen DESCRIPTION.json PROJECTDIR [ref] [act] [tab]\n";
        return 2;
    }
    unsigned files = 0;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& which = arguments[i];
        const unsigned bit = which == "ref"   ? Reference
                             : which == "act" ? Active
                             : which == "tab" ? DataBase
                                              : 0u;
        if (bit == 0) {
            err << "unknown file kind \"" << which << "\" (ref, act or tab)\n";
            return 2;
        }
        files |= bit;
    }
    std::ifstream in(arguments[0]);
    if (!in) {
        err << "cannot read " << arguments[0] << "\n";
        return 1;
    }
    Description description;
    std::string error;
    if (!ParseDescription(in, description, error) ||
        !WriteFiles(description, arguments[1], files == 0 ? All : files, error)) {
        err << error << "\n";
        return 1;
    }
    out << "wrote recipe " << description.name << "\n";
    return 0;
}

} // namespace RecipeGen
