// The list of the image and video selection dialogs: the files of one directory that match a
// pattern list such as "*.bmp;*.png", optionally shown without their extension.
#pragma once

#include <controls/FileSelection.h>

#include <string>
#include <vector>

namespace Controls {

class SelectFileDialog final : public FileSelection
{
public:
    // The directory comes from project data or a tag: it is confined to the project and data
    // directories, and anything outside them gives an empty list, as does a missing directory.
    // Patterns match file names only, without regard to case.
    SelectFileDialog(SelectionOwnerAbs* owner, const std::string& directory,
                     const std::string& patterns, bool withoutExtension,
                     const std::string& projectDirectory, const std::string& dataDirectory);

    std::size_t GetRowCount() const override { return m_Names.size(); }
    // The empty text past the end.
    std::string GetRowText(std::size_t row) const override;
    // The directory listed; empty when it was refused.
    const std::string& GetDirectory() const { return m_Directory; }

private:
    std::string m_Directory;
    std::vector<std::string> m_Names;
};

} // namespace Controls
