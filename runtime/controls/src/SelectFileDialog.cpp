/*
 * Fills a selection list with the file names of one directory. The constructor does the work: it
 * resolves the directory and requires it to lie within the project or data directory, splits the
 * pattern list, lists the files and stores their names, which GetRowText then serves. A step that
 * fails leaves the list empty and reports nothing.
 */
#include <controls/SelectFileDialog.h>

#include <services/DirectoryListing.h>
#include <services/PathMapper.h>
#include <services/TextHelpers.h>

#include <filesystem>
#include <optional>

namespace Controls {

namespace {

bool IsWithin(const std::string& path, std::string root)
{
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root.empty() || path.compare(0, root.size(), root) != 0)
        return false;
    // A shared prefix is not enough: with the root /data/app, the path /data/app2 also begins with
    // it. The path must end there or go on with a slash.
    return path.size() == root.size() || path[root.size()] == '/' || root == "/";
}

std::optional<std::string> Confine(const std::string& directory, const std::string& project,
                                   const std::string& data)
{
    if (project.empty())
        return std::nullopt;
    std::optional<std::string> confined;
    if (!directory.empty() && directory.front() == '/') {
        // A native path the runtime made itself (below its data directory, say).
        confined = std::filesystem::path(directory).lexically_normal().string();
    } else if (const auto mapper = Tiller::Utility::PathMapper::Instance()) {
        confined = mapper->ConfinedPath(directory.empty() ? "." : directory, project);
    }
    // The result is tested whichever branch made it. Without a mapper a relative directory stays
    // unresolved and is refused here.
    if (!confined ||
        !(IsWithin(*confined, project) || (!data.empty() && IsWithin(*confined, data))))
        return std::nullopt;
    return confined;
}

// The list *.txt;;a/b gives only *.txt: the empty part and the part with a slash are dropped.
std::vector<std::string> SplitPatterns(const std::string& list)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= list.size()) {
        // After the last semicolon find returns npos, which min turns into the end of the list.
        const std::size_t end = std::min(list.find(';', start), list.size());
        std::string pattern = list.substr(start, end - start);
        // A pattern names files of the listed directory, never a path.
        if (!pattern.empty() && pattern.find_first_of("/\\") == std::string::npos)
            patterns.push_back(std::move(pattern));
        start = end + 1;
    }
    return patterns;
}

} // namespace

SelectFileDialog::SelectFileDialog(SelectionOwnerAbs* owner, const std::string& directory,
                                   const std::string& patterns, bool withoutExtension,
                                   const std::string& projectDirectory,
                                   const std::string& dataDirectory)
    : FileSelection(owner, 1, 0)
{
    const auto confined = Confine(directory, projectDirectory, dataDirectory);
    if (!confined)
        return;
    m_Directory = Tiller::Utility::Text::WithTrailingSlash(*confined);
    Tiller::Utility::DirectoryListing listing;
    if (!listing.Open(m_Directory, SplitPatterns(patterns), false))
        return;
    std::vector<std::string> names;
    if (!listing.GetNames(names))
        return;
    for (std::string& name : names)
        m_Names.push_back(withoutExtension ? Tiller::Utility::Text::FileNameWithoutExtension(name)
                                           : std::move(name));
}

std::string SelectFileDialog::GetRowText(std::size_t row) const
{
    return row < m_Names.size() ? m_Names[row] : std::string();
}

} // namespace Controls
