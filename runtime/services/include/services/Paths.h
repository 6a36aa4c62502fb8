// Tests and normal forms of the runtime's paths: "/" separators inside the runtime, "\\" and
// drive letters accepted on input.
#pragma once

#include <string>

namespace Tiller::Utility::FileSystem {

// Two separators followed by a letter or digit ("\\\\host", "//host").
bool IsUncPath(const std::string& path);
// Starts with "/" or "\\".
bool IsRootedPath(const std::string& path);
// A letter followed by ":".
bool HasDriveLetter(const std::string& path);
// A drive path or a rooted one.
bool IsAbsolutePath(const std::string& path);

// The text before the last separator; empty when there is none.
std::string ParentPath(const std::string& path);
// a without one trailing separator, "/", b without one leading separator; one empty: the other.
std::string JoinPath(const std::string& a, const std::string& b);

// Folds "." and "..", drops empty parts and ends every non-empty result with "/", keeping a
// leading "//" of a UNC path or "/" of a rooted one: "C:\\a\\.\\b\\..\\c" gives "C:/a/c/".
std::string NormalizePath(const std::string& path);
// NormalizePath of an absolute path, or of any path while no runner runtime exists; a relative
// path is taken below the project directory otherwise.
std::string AbsolutePath(const std::string& path);

// "X:" of a drive path, "//server/share" of a UNC path, "/" for any other path (the file
// system root, where the executable's drive would be on Windows).
std::string PathRoot(const std::string& path);
// A drive-less, non-UNC path put below PathRoot; drive and UNC paths come back unchanged.
std::string OnExecutableDrive(const std::string& path);

std::string GetExecutablePath();
// The user's temporary directory, ending in "/"; empty when it cannot be given.
std::string GetTempDirectory();

// The directory part without a trailing separator ("/" for a file directly below the root,
// empty for a bare name); a drive alone comes back whole.
std::string DirectoryOf(const std::string& path);
// Separators unified to "/", "." and ".." folded, a relative path put below the working
// directory.
std::string ResolvePath(const std::string& path);

} // namespace Tiller::Utility::FileSystem
