/*
 * Accepts a non-empty name of ASCII letters, digits, "_", "-" and "." without two dots in a row:
 * "a.b" passes, while "a..b", "a/b" and "*" fail.
 */
#include "project/ProjectNames.h"

namespace Project {

bool IsSafeName(std::string_view name)
{
    if (name.empty() || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace Project
