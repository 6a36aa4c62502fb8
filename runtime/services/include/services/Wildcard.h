// Matching of file names against Windows wildcard patterns.
#pragma once

#include <string>

namespace Tiller::Utility::FileSystem {

// "*" matches any run of characters, "?" exactly one (a whole UTF-8 sequence), "*.*" every name
// (also one without a dot). Letters are compared without regard to ASCII case.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

} // namespace Tiller::Utility::FileSystem
