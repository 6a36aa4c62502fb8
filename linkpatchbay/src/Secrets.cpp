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
    // The name's last word decides: "ApiKey" and "WLAN_PSK" hold secrets, "KeyFile" names a file,
    // and "Keyword" or "Monkey" are words of their own that only contain a secret word's letters.
    // A number at the end counts ("Password2").
    std::size_t end = key.size();
    while (end > 0 && !std::isalpha(static_cast<unsigned char>(key[end - 1]))) {
        --end;
    }
    const auto at = [&key](std::size_t i) { return static_cast<unsigned char>(key[i]); };
    std::size_t begin = end;
    while (begin > 0) {
        const unsigned char previous = at(begin - 1);
        const unsigned char current = at(begin);
        if (!std::isalnum(previous)) {
            break;
        }
        if (begin < end) {
            // A word starts at a capital after a small letter, at a capital followed by a small
            // letter after capitals ("APIKey"), and where letters and digits meet.
            const bool capitalAfterSmall = std::isupper(current) && std::islower(previous);
            const bool endOfCapitals = std::isupper(current) && std::isupper(previous) &&
                                       begin + 1 < end && std::islower(at(begin + 1));
            const bool digitMeetsLetter =
                (std::isdigit(current) != 0) != (std::isdigit(previous) != 0);
            if (capitalAfterSmall || endOfCapitals || digitMeetsLetter) {
                break;
            }
        }
        --begin;
    }
    std::string word(key.substr(begin, end - begin));
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Words that name what opens a door: passwords (also shortened), PINs, pre-shared keys,
    // credentials, keys, tokens.
    for (const char* secret : {"password", "passwd", "pass", "passphrase", "pwd", "pin", "psk",
                               "secret", "credential", "key", "token"}) {
        if (word == secret || word == std::string(secret) + "s") {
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
