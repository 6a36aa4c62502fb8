// The readable form of a screen file that mgfgen writes from and mgfdump prints (JSON).
//
// { "head": { "kind": 0, "rect": [0, 0, 800, 480], "name": "Main", ... },
//   "texts": [ { "id": 7, "refs": [ { "tag": 3, "parameter": 0, "mode": 0 } ] } ],
//   "items": [ { "type": 2, "number": 1, "rect": [10, 20, 30, 40], "style": 0, "flags": 0,
//                "appearance": 0, "itemFlag": 0,
//                "binding": { "xTag": 5, "conditions": [ { "tag": 1, "parameter": 2,
//                             "kind": 1, "invert": 1 } ], "second": [ { "tag": 2 } ] },
//                "body": [ { "u16": 1 }, { "zeros": 2 }, { "u32": "0xff000000" },
//                          { "text": { "fontSize": 14 } }, { "image": { "image": 3 } },
//                          { "colour": { "colour1": 1 } }, { "hex": "00ff" } ],
//                "length": 60 } ] }
//
// "file" at the top names what the file is read as ("screen", "popup" or "keyboard"): a head
// without "kind" then takes the kind the type needs, and a kind that does not fit is refused.
//
// Numbers may be written in decimal or as "0x..." text. Body fields: u8, u16, i16, u32, i32,
// f64, zeros (a count), hex (bytes), text, image and colour (the shared sub-records, with their
// field names as in ScreenWriter.h), bargraph and gauge (whole records by field name, as in
// ValueDisplayRecords.h). "length" sets the length word; "recordCount" at the top
// the head's record count.
#pragma once

#include "ScreenWriter.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace MgfTools {

// False with a reason on error.
bool ParseScreenJson(std::istream& in, ScreenDescription& screen, std::string& error);
// The file's lists and records back into a description: every record by its length word, its
// body as raw bytes. False with a reason for a file that does not hold them.
bool DecodeScreen(const std::vector<uint8_t>& bytes, ScreenDescription& screen, std::string& error);
// What mgfdump prints; parsing it and encoding gives the same file for a file written by
// EncodeScreen.
void WriteScreenJson(const ScreenDescription& screen, std::ostream& out);
// The item's name for the dump ("line", "bit button", ...); "unknown" for others.
std::string ItemTypeName(uint16_t type);

// "screen", "popup" or "keyboard"; false for any other name.
bool ParseFileType(const std::string& name, FileType& type);
std::string FileTypeName(FileType type);
// Empty when a list of the kind is read as the type; else why the runtime refuses it, in its
// words ("list kind 0 found, kind 34 wanted").
std::string ListKindProblem(FileType type, uint8_t kind);

// The two programs, for tests: mgfgen DESCRIPTION.json OUT.mgf, mgfdump [--as TYPE] FILE.mgf
// (TYPE one of ParseFileType's names: a kind that does not fit is warned about).
int RunMgfGen(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
int RunMgfDump(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace MgfTools
