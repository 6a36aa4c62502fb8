// Finds the binary project file of a visualization in the project's appl/ folder, opens it and
// reads its header; kept until the project load is over.
#pragma once

#include <project/ProjectHeader.h>

#include <memory>
#include <string>

namespace Tiller::Utility {
class TextFile;
}

namespace Project {

class ProjectFile
{
public:
    // The directory ends with "/"; the visualization name is the part after the at sign of -visu.
    ProjectFile(std::string projectDirectory, std::string visualizationName);
    ~ProjectFile();
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    // Finds, opens and reads the header. False when the file cannot be opened or the header not
    // read (the runtime ends with exit code 6). A missing folder, no matching file, a refused
    // name and a failed file-head check post their message with the shut-down action, which
    // throws ShutDownError from the system-message hub before this returns.
    bool Open();
    // Whether the last Open found and opened the file: a false Open after it means that the
    // file is there but its header cannot be read.
    bool WasOpened() const { return m_Opened; }

    // The file name without folder, empty when none. Names that are not safe file-name parts
    // are refused with "Protected or invalid path defined" before any file name is built.
    static std::string FindProjectFile(const std::string& projectDirectory,
                                       const std::string& visualizationName);
    // projectDirectory + "appl/" + the file name, or empty when none was found.
    static std::string GetProjectFilePath(const std::string& projectDirectory,
                                          const std::string& visualizationName);
    // The 32-byte file head check for a project file, then the 648 bytes from offset 0.
    static bool ReadHeader(ProjectHeader& header, Tiller::Utility::TextFile& stream);

    ProjectHeader& GetHeader() { return m_Header; }
    Tiller::Utility::TextFile& GetStream() { return *m_Stream; }
    const std::string& GetProjectDirectory() const { return m_ProjectDirectory; }
    const std::string& GetVisualizationName() const { return m_VisualizationName; }

private:
    std::string m_ProjectDirectory;
    std::string m_VisualizationName;
    ProjectHeader m_Header;
    std::unique_ptr<Tiller::Utility::TextFile> m_Stream;
    bool m_Opened = false;
};

} // namespace Project
