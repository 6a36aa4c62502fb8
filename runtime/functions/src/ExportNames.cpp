/*
 * Works out file names for exports and screenshots. ConfineExportName resolves a name against the
 * export directory and yields nothing when no file name is left, while the other two only rewrite
 * text.
 */
#include <sf/ExportNames.h>

#include <services/PathMapper.h>
#include <services/TextHelpers.h>

#include <algorithm>
#include <cctype>

namespace SF {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsShare(const std::string& name)
{
    return name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
}

bool HasDrive(const std::string& name)
{
    // The cast matters: isalpha is undefined for negative char values.
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) != 0 &&
           name[1] == ':';
}

} // namespace

std::optional<ExportName> ConfineExportName(const std::string& name,
                                            const std::string& exportDirectory)
{
    ExportName result;
    result.relative = name;
    // "/a/b.csv" becomes "a/b.csv", but a share or drive name reaches PathMapper unchanged.
    if (!IsShare(name) && !HasDrive(name)) {
        // The export directory goes in front of every other name, a rooted one too.
        const auto first = std::find_if_not(name.begin(), name.end(), IsSeparator);
        result.relative.assign(first, name.end());
    }
    if (result.relative.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> path =
        Tiller::Utility::PathMapper::Instance()->ConfinedPath(result.relative, exportDirectory);
    // A path ending in a slash names a directory, which can't be written as a file.
    if (!path || path->empty() || path->back() == '/') {
        return std::nullopt;
    }
    result.path = std::move(*path);
    return result;
}

std::string HistoryExportName(std::uint16_t id, std::string name, const std::string& yesterday)
{
    if (id < 214 || id > 217) {
        return name;
    }
    const std::size_t dot = name.find_last_of('.');
    const std::size_t separator = name.find_last_of("/\\");
    // Only a dot after the last separator starts an extension: "a.b/log" stays whole, "a/log.txt"
    // becomes "a/log".
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        name.erase(dot);
    }
    // With "log.txt", id 214 gives "log.CSV" and id 216 puts "_" and yesterday's text before
    // ".CSV".
    if (id >= 216) {
        name += "_" + yesterday;
    }
    return name + ".CSV";
}

std::string ScreenshotName(const std::string& text)
{
    std::string name = Tiller::Utility::Text::ToLower(text);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bmp") != 0) {
        name += ".bmp";
    }
    return name;
}

} // namespace SF
