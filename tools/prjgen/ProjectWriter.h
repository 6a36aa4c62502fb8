// Writes the binary project file of a description, and the project directory around it.
#pragma once

#include "ProjectDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PrjTools {

// The whole file: the 648-byte header, then the text sections, the tag-name table, the screen
// files, the tags and the project name; the file head carries "PRJGF1" and the real size.
std::vector<uint8_t> BuildProjectFile(const Description& description);

// The file name in appl/: group + "@" + visualization + ".gfx".
std::string ProjectFileName(const Description& description);

// Creates outDir/appl/ and writes the file there. False with a reason on error.
bool WriteProject(const Description& description, const std::string& outDir, std::string& error);

} // namespace PrjTools
