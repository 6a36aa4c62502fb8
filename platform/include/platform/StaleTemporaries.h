// Leftovers of replacements that were cut short: a writer killed between creating its temporary
// file and renaming it over the target leaves "<prefix><pid>-<rest>" beside the target, which
// nothing reads or finishes.
#pragma once

#include <string>

namespace Platform {

// Removes the plain files in the folder of `target` named `prefix` + a process id + "-" + more,
// where that process no longer runs. Files of a running writer, links and folders stay. The
// number of files removed.
int RemoveStaleTemporaries(const std::string& target, const std::string& prefix);

} // namespace Platform
