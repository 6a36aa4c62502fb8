// The outer project load: paths in the runtime, the deserializer, the stored operator state, the
// project file's time and the size of appl/.
#pragma once

#include <project/ProjectDeserializer.h>
#include <project/ProjectHeader.h>

#include <string>

class Runtime;

namespace Tiller::Utility {
class TextFile;
}

namespace Project {

// Lives for one Read; borrows the header and the stream of the open project file.
class ProjectReader
{
public:
    // The directory ends with "/".
    ProjectReader(std::string projectDirectory, const ProjectHeader& header,
                  Tiller::Utility::TextFile& stream, LoadServicesAbs& services);

    // The whole load. False when the project cannot be used (the start ends with exit code 2);
    // messages with the shut-down action throw ShutDownError from the message hub.
    bool Read(Runtime& runtime);

    // Searches the project file again for the runtime's visualization, stores its path and the
    // screen-prefetch path of the runtime's visualization group, then deserializes. A group name
    // that is not a safe file-name part is refused like a visualization name.
    bool Deserialize(Runtime& runtime);
    // The operator state kept in the configuration: clock flags, language, window frame, user
    // logger and, unless the stored state belonged to another project, the alarm priority.
    void ApplyStoredState(Runtime& runtime);
    // The file's last-write time in local time; the current time when it cannot be read.
    void StoreProjectFileTime(Runtime& runtime);
    // Bytes of all files below appl/, sub-folders included.
    void StoreApplSize(Runtime& runtime);

private:
    std::string m_ProjectDirectory;
    const ProjectHeader& m_Header;
    Tiller::Utility::TextFile& m_Stream;
    LoadServicesAbs& m_Services;
};

} // namespace Project
