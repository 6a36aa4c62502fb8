// The bytes of a log file: its header, a new file made whole, a torn last line cut away.
#pragma once

#include <string>

namespace EventLog {

// The four header lines, each ending in CR LF.
std::string FileHeaderText(const std::string& fileName, const std::string& project);

// Makes a new UTF-16LE file (mark and header) in a temporary file, syncs it and renames it in.
// False, with nothing left behind, when the name exists or any step fails.
bool CreateLogFile(const std::string& fileName, const std::string& header);

// A file whose end is not a CR LF (in its encoding) lost part of its last line: the tail after
// the last line end is cut off (back to the mark when there is none). A file without a UTF-8 or
// UTF-16LE mark is not one of ours and stays untouched. False when the file cannot be read or cut.
bool CutTornTail(const std::string& fileName);

} // namespace EventLog
