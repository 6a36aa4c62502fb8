// File, directory and volume operations on UTF-8 paths, with owned handles.
#pragma once

#include <util/ScopedResource.h>

#include <cstdio>
#include <ios>
#include <iosfwd>
#include <string>
#include <vector>

namespace Tiller::Utility::FileSystem {

enum class FileAccess
{
    Read,
    Write,
    ReadWrite,
};

enum class FileDisposition
{
    CreateNew,        // fails when the file exists
    CreateAlways,     // creates, or empties an existing file
    OpenExisting,     // fails when the file is missing
    OpenAlways,       // opens, creating a missing file
    TruncateExisting, // empties an existing file; fails when it is missing
};

// Opens the file (never inherited by child processes); an empty handle on failure. The handle is
// the descriptor, closed by the owner.
ScopedHandle CreateFile(const std::string& path, FileAccess access, FileDisposition disposition);

// Removes a file (not a directory).
bool DeleteFile(const std::string& path);
// Files and directories alike; a link counts when what it names exists.
bool PathExists(const std::string& path);

// Appends every name in the directory to the list: "." and ".." first, then the others
// (sub-directories too) in the order the system gives them. False for a directory text of 257
// or more bytes and for a directory that cannot be read.
bool ListFiles(const std::string& directory, std::vector<std::string>& names);

// Writes the buffered data of the file system holding the path to its device. A path from "/"
// syncs the file system of the path, or of its nearest existing parent; a drive path ("X:...")
// syncs every file system, since which one a drive maps to is decided above this layer. Other
// paths (UNC paths such as \\server\share, relative ones) give false and touch nothing.
bool FlushVolume(const std::string& path);

// fopen with the descriptor closed in child processes; null on failure.
FILE* OpenStdioFile(const std::string& path, const std::string& mode);

} // namespace Tiller::Utility::FileSystem

namespace Tiller::Utility {

// The user's temporary directory, ending in "/". Throws std::runtime_error("TmpDirPath: length
// too large") for a path longer than 4096 bytes.
std::string TmpDirPath();

namespace BinaryFile {

// Opens the stream's file with the mode; on failure the stream's fail state is set.
void Open(std::fstream& stream, const std::string& path, std::ios_base::openmode mode);
// False, without opening, when anything exists at the path (also a dangling link, which would
// otherwise be written through); else Open and true, and the caller checks the stream.
bool CreateNew(std::fstream& stream, const std::string& path, std::ios_base::openmode mode);

} // namespace BinaryFile

} // namespace Tiller::Utility
