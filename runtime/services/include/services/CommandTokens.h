// Splitting a command text into the entries of an argument vector, without any shell.
#pragma once

#include <string>
#include <vector>

namespace Tiller::Utility {

// Blanks and tabs separate entries; a pair of double quotes keeps the text between them in one
// entry (the quotes themselves are dropped). Nothing else is special: "$", ";", "|" and the like
// are ordinary characters. An unclosed quote runs to the end of the text.
std::vector<std::string> SplitCommandTokens(const std::string& text);

} // namespace Tiller::Utility
