#include <linkpatchbay/CommTypes.h>

#include "TypeTable.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace KCJ {

namespace {

bool FeedsSecret(std::span<const detail::KeyStep> steps, std::string_view commIniKey)
{
    return std::any_of(steps.begin(), steps.end(), [commIniKey](const detail::KeyStep& step) {
        switch (step.Kind) {
        case detail::Step::Group:
            return FeedsSecret(step.Entries, commIniKey);
        case detail::Step::Member: {
            const char* name = detail::ParameterName(step.Member);
            return IsSecretKey(step.Key) && name != nullptr && commIniKey == name;
        }
        case detail::Step::UserSplit:
            return commIniKey == "String2";
        default:
            return false;
        }
    });
}

} // namespace

bool IsSecretKey(std::string_view key)
{
    if (key == "Password" || key == "ConnectionString") {
        return true;
    }
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Words that name what opens a door: passwords (also shortened), credentials, keys, tokens.
    for (const char* word : {"pass", "pwd", "secret", "credential", "key", "token"}) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool FeedsSecretProperty(uint32_t typeId, std::string_view commIniKey)
{
    const detail::TypeRow* row = detail::FindTypeRow(typeId);
    return row != nullptr && FeedsSecret(row->Keys, commIniKey);
}

} // namespace KCJ
