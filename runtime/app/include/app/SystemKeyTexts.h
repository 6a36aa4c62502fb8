// The process-wide captions of the screen keyboards' system keys, from "SYSKEYTEXT.XML".
#pragma once

#include <cstdint>
#include <string>

namespace SystemKeyTexts {

// Key codes that type a character: 1057 to 1149 the code minus 1024, 1196 its parameter.
constexpr uint32_t FirstCharacterKey = 1057;
constexpr uint32_t LastCharacterKey = 1149;
constexpr uint32_t ParameterCharacterKey = 1196;

// Replaces the table by the "data" entries of folder + "SYSKEYTEXT.XML" (a "/" is added when
// the folder lacks one); false and the table unchanged when the file cannot be opened.
bool Load(const std::string& folder);
// True for the character keys; for other codes, when the table holds the parameter.
bool IsSystemKeyCode(uint32_t keyCode, uint32_t parameter);
// The caption: "^A" to "^Z" or the parameter's character for 1196, the character of the
// character keys, else the table's text of the key code (an empty entry is added when absent).
std::string& GetText(std::string& out, uint32_t keyCode, uint32_t parameter);
// The two characters "\n" become a line feed; the first text of an id wins.
void Add(uint32_t id, const std::string& text);
// Empties the table.
void Clear();

} // namespace SystemKeyTexts
