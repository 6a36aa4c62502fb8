// Lexical path forms that do not look at the file system beyond the working directory.
#pragma once

#include <string>

namespace Platform {

// The absolute form of a path: a relative path is joined to the working directory, "." and ".."
// are folded and repeated "/" collapse. Symbolic links are not resolved, so "link/.." names the
// directory holding the link. A trailing "/" is kept. Empty for an empty path or when the working
// directory cannot be read.
std::string AbsolutePath(const std::string& path);

} // namespace Platform
