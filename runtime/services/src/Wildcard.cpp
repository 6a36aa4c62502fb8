/*
 * Matches a name against a pattern of "*" and "?", ignoring case byte by byte and without
 * recursion. "*.*" accepts names without a dot too.
 */
#include "services/Wildcard.h"

#include <util/Text.h>

#include <cctype>

namespace Tiller::Utility::FileSystem {
namespace {

bool SameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// Clamped to the text, so a sequence cut off at the end cannot carry the index past it.
size_t SequenceEnd(const std::string& text, size_t at)
{
    const size_t end = at + Text::Utf8SequenceLength(static_cast<unsigned char>(text[at]));
    return end > text.size() ? text.size() : end;
}

} // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*") {
        return true;
    }
    // Greedy matching with one back-track point: the last "*" seen.
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::string::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = SequenceEnd(name, n);
        } else if (p < pattern.size() && SameLetter(pattern[p], name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string::npos) {
            // On a mismatch the last star swallows one more character and matching resumes behind
            // it: "*ab" on "aab" fails at the second 'a', then succeeds from there.
            p = starPattern + 1;
            starName = SequenceEnd(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace Tiller::Utility::FileSystem
