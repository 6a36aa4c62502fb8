// The readable description of a project file that prjgen writes and prjdump prints (JSON). A
// text, project name or screen file name that is not valid UTF-8 stands as hexadecimal bytes
// under its key with "Bytes" appended ("textBytes": "41FF").
#pragma once

#include <project/ScreenFiles.h>
#include <project/TagDefinition.h>

#include "GraphBlockSections.h"
#include "HelpSections.h"
#include "ParameterSections.h"
#include "PlcSections.h"
#include "RecipeSections.h"
#include "ScriptSections.h"
#include "SystemMessageSections.h"
#include "UserSections.h"
#include "WebSections.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace PrjTools {

struct TextEntry
{
    uint32_t id = 0;
    std::string text;
};

struct TagNameRecord
{
    int32_t element = 0;
    int32_t textId = -1;
    uint32_t parent = 0xFFFFFFFF;
};

// The record as the project reader reads it.
using ScreenFileRecord = Project::ScreenFileRecord;

struct Description
{
    std::string visualization = "Local";
    std::string group = "Local";
    // Header settings by their layout name; absent ones are 0 (CompilerVersion: 373,
    // SystemMessageWord: 12).
    std::map<std::string, uint32_t> header;
    std::string projectName;
    // Text sections by name: "project", "tagNames", "images", "videos".
    std::map<std::string, std::vector<TextEntry>> texts;
    std::vector<TagNameRecord> tagNameTable;
    std::vector<ScreenFileRecord> screenFiles;
    // Tag ids follow the order; type null with typeCode set writes a code the reader refuses.
    std::vector<Tag::TagDefinition> tags;
    // The user-management settings block, groups and dynamic passwords ("users").
    UserSections users;
    // The recipe records with their protection rules ("recipes").
    std::vector<RecipeDescription> recipes;
    // The graph block definitions ("graphBlocks").
    std::vector<GraphBlockDescription> graphBlocks;
    // The parameter entries of the parameter tables ("parameters").
    std::vector<ParameterDescription> parameters;
    // The tag rows, tag addresses and address-area names ("plc").
    PlcSections plc;
    // The script area ("scripts"); prjgen writes it, scriptdump lists it.
    ScriptSections scripts;
    // The banner's display time and the per-message settings ("systemMessages").
    SystemMessageSection systemMessages;
    // The help table ("helpTable") and the image sequences ("imageSequences"); prjgen writes them.
    std::vector<HelpRecord> helpTable;
    std::vector<ImageSequence> imageSequences;
    // The web visualisations ("webVisualisations"), written to appl/visu.cnf when there are any.
    std::vector<WebVisuDescription> webVisualisations;
};

// Little-endian appends for the section writers.
void Put16(std::vector<uint8_t>& bytes, uint16_t value);
void Put32(std::vector<uint8_t>& bytes, uint32_t value);

// The number under key of a description node, the fallback when absent; throws
// std::runtime_error naming the key for a text that is no integer from low to high.
int64_t DescriptionNumber(const boost::property_tree::ptree& node, const std::string& key,
                          int64_t low, int64_t high, int64_t fallback);

// The text section names of a description and their sections in the file.
const std::vector<std::string>& TextSectionNames();

// False with a reason on error.
bool ParseDescription(std::istream& in, Description& description, std::string& error);
// The canonical form: settings that are not 0, texts sorted by id (first text of an id), every
// field of every tag. Parsing a description and writing it gives what prjdump prints.
void WriteDescription(const Description& description, std::ostream& out);

} // namespace PrjTools
