// Replacing a file so that a power loss or a kill leaves either the old or the new content.
#pragma once

#include <string>

namespace Tiller::Utility::FileSystem {

// Writes the content to a temporary file in the same folder, syncs it, renames it over the
// path and syncs the folder. An existing file keeps its permission bits; a new one gets newMode.
// False, with the old file untouched and the temporary file removed, on any failure.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         unsigned newMode = 0644);

// Creates the temporary file a replacement of the path writes first, "<path>.tmp<pid>-<random>"
// (a name that did not exist), locked for as long as the descriptor stays open, so that a clean-up
// at start leaves it alone: rename it over the path before closing it. The descriptor and the
// temporary's name, or -1 with errno.
int CreateTemporaryFor(const std::string& path, unsigned mode, std::string& temporary);

// Removes what replacements of the path (this helper, the patch and copy helpers) left behind
// when their writer was killed before the rename; run before the file is first read.
void RemoveStaleTemporaries(const std::string& path);

} // namespace Tiller::Utility::FileSystem
