// The readable description of a recipe's files, and the files built from it.
//
// {"name": "Oven", "version": "6", "entries": "10", "nameWidth": "20",
//  "columns": [{"name": "Temp", "tag": "0", "type": "5", "oldType": "4", "id": "7",
//               "dataType": "int16"}, {"name": "Text", "tag": "3", "dataType": "string",
//               "length": "12"}],
//  "rows": [{"name": "Alpha", "protected": "1", "values": ["42", "abc"]}]}
//
// dataType gives the width of the column in the data base (bool, int8 ... uint64, float,
// double, string with length, missing for a tag that does not exist: width 0); a column with
// tag -1 has no field. Optional: "signature", "compilerVersion", "sizeDelta" (added to the
// file size field), "lineLength" and "headerLength" (else computed), "dataEntries" (lines in
// the data base, default the entry count).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace RecipeGen {

struct Column
{
    std::string name;
    int32_t tag = -1;
    uint8_t type = 255;
    uint8_t oldType = 255;
    // 0: the column's position + 1 in version 6, none in version 5.
    uint32_t id = 0;
    std::string dataType = "int16";
    int length = 0;
};

struct Row
{
    std::string name;
    bool isProtected = false;
    std::vector<std::string> values;
};

struct Description
{
    std::string name;
    uint32_t version = 6;
    uint16_t entries = 0;
    uint16_t nameWidth = 20;
    std::string signature = "RCPREF";
    uint32_t compilerVersion = 373;
    int64_t sizeDelta = 0;
    int64_t lineLength = -1;
    int64_t headerLength = -1;
    int64_t dataEntries = -1;
    std::vector<Column> columns;
    std::vector<Row> rows;
};

bool ParseDescription(std::istream& in, Description& description, std::string& error);
bool ParseDescriptionText(const std::string& json, Description& description, std::string& error);

// The width of a column in the data base; -1 for a column without field.
int DataWidth(const Column& column);
std::vector<uint8_t> BuildDefinition(const Description& description);
// The whole data base, mark included.
std::string BuildDataBase(const Description& description);

// Which files WriteFiles writes: appl/NAME.ref, data/NAME.act, data/NAME.tab.
enum Files : unsigned
{
    Reference = 1,
    Active = 2,
    DataBase = 4,
    All = 7,
};

bool WriteFiles(const Description& description, const std::string& projectDir, unsigned files,
                std::string& error);

// recipegen DESCRIPTION.json PROJECTDIR [ref] [act] [tab]
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace RecipeGen
