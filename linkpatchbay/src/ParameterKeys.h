// The 19 Comm.ini keys that have a member of their own in a communication's parameters.
#pragma once

#include <linkpatchbay/ConfigFile.h>

#include <span>
#include <string>
#include <string_view>

namespace KCJ::detail {

using ParameterMember = std::string ConfigFile::CommParameters::*;

struct ParameterKey
{
    const char* Name;
    ParameterMember Member;
};

std::span<const ParameterKey> ParameterKeys();
// Exact, case-sensitive; null for a key that goes to the other keys.
const ParameterKey* FindParameterKey(std::string_view name);
const char* ParameterName(ParameterMember member);

} // namespace KCJ::detail
