// Temporary files of replacements, and the leftovers of replacements that were cut short: a
// writer killed between creating its temporary file and renaming it over the target leaves
// "<prefix><pid>-<rest>" beside the target, which nothing reads or finishes.
#pragma once

#include <string>

namespace Platform {

// Creates a new plain file "<stem><pid>-<random>" (stem: the folder and the start of the name)
// with O_EXCL and without following a link, trying fresh random suffixes while a name is taken,
// and holds an exclusive flock on it for as long as the returned descriptor stays open: that
// lock, not the process id, tells a running writer from a dead one (a process id comes back
// after a restart or in a container). Rename the file before closing the descriptor. The
// descriptor and the file's name in `path`, or -1 with errno.
int CreateLockedTemporary(const std::string& stem, unsigned mode, std::string& path);

// Removes the plain files in the folder of `target` named `prefix` + a process id + "-" + more
// whose writer holds no lock on them, whatever the process id: a writer that died released its
// lock. Where the file system has no locks, the files of a process that still runs stay. Files
// of a running writer, links and folders stay. The number of files removed.
int RemoveStaleTemporaries(const std::string& target, const std::string& prefix);

} // namespace Platform
