/*
 * Finds the project file of a visualization in the project directory's appl folder, opens it and
 * loads its header into memory. Open runs the steps in order: name check, directory search,
 * opening, then the signature and size checks in ReadHeader. An empty string stands for a failed
 * search on the way. The stream stays open after Open and is closed in the destructor.
 */
#include "project/ProjectFile.h"

#include "project/ProjectNames.h"

#include <services/DirectoryListing.h>
#include <services/ProjectFileInfo.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>

#include <utility>
#include <vector>

namespace Project {

using Tiller::Utility::TextFile;

ProjectFile::ProjectFile(std::string projectDirectory, std::string visualizationName)
    : m_ProjectDirectory(std::move(projectDirectory)),
      m_VisualizationName(std::move(visualizationName)), m_Stream(std::make_unique<TextFile>())
{}

ProjectFile::~ProjectFile()
{
    m_Stream->CloseHandle();
}

std::string ProjectFile::FindProjectFile(const std::string& projectDirectory,
                                         const std::string& visualizationName)
{
    // The name becomes part of a search pattern, so wildcards and separators are refused before
    // the pattern is built.
    if (!IsSafeName(visualizationName)) {
        SystemMessage::PostInvalidPath(visualizationName, SystemMessage::Action::ShutDown);
        return {};
    }
    const std::string lower = "*@" + visualizationName + ".gfx";
    const std::string upper = "*@" + visualizationName + ".GFX";
    // The directory must end with a separator, as none is inserted: "/p/" gives "/p/appl/".
    const std::string folder = projectDirectory + "appl/";
    Tiller::Utility::DirectoryListing listing;
    std::vector<std::string> names;
    if (!listing.Open(folder, {lower, upper}, false) || !listing.GetNames(names) || names.empty()) {
        SystemMessage::PostNoMatchingFile(folder + lower, SystemMessage::Action::ShutDown);
        return {};
    }
    // Several matches are reported but do not stop the start; the first name in the listing is
    // used.
    if (names.size() > 1) {
        SystemMessage::PostError(" More than 1 project in directory (" + names[0] + ", " +
                                     names[1] + ",.. )",
                                 SystemMessage::Action::Continue);
    }
    return names.front();
}

std::string ProjectFile::GetProjectFilePath(const std::string& projectDirectory,
                                            const std::string& visualizationName)
{
    const std::string name = FindProjectFile(projectDirectory, visualizationName);
    return name.empty() ? std::string() : projectDirectory + "appl/" + name;
}

bool ProjectFile::ReadHeader(ProjectHeader& header, TextFile& stream)
{
    // The reader detects byte-order marks; a project file has its signature at byte 0, so a
    // file that begins with a mark cannot be one.
    if (stream.GetBomLength() != 0) {
        SystemMessage::PostInvalidFileHeader("Signature", SystemMessage::Action::ShutDown);
        return false;
    }
    stream.Seek(0);
    if (!Tiller::Utility::ProjectFileInfo::Check(stream,
                                                 Tiller::Utility::ProjectFileInfo::Project)) {
        return false;
    }
    // Check works on the same stream and may leave it elsewhere, so the header copy needs a new
    // start at byte 0.
    if (!stream.Seek(0)) {
        return false;
    }
    // The head checks pass a file whose length field matches even when it is shorter than the
    // project header itself.
    std::size_t count = 0;
    if (!stream.Read(header.Data(), ProjectHeader::Size, &count) || count != ProjectHeader::Size) {
        SystemMessage::PostInvalidFileHeader("File Size", SystemMessage::Action::ShutDown);
        return false;
    }
    return true;
}

bool ProjectFile::Open()
{
    m_Opened = false;
    const std::string path = GetProjectFilePath(m_ProjectDirectory, m_VisualizationName);
    if (path.empty()) {
        return false;
    }
    if (!m_Stream->Open(path, TextFile::ModeRead, TextFile::NoMark)) {
        return false;
    }
    // Set before the header is checked: the file is open even when ReadHeader then refuses it and
    // Open returns false.
    m_Opened = true;
    return ReadHeader(m_Header, *m_Stream);
}

} // namespace Project
