// What the start-up does with a project written by prjgen: open the file of visualization
// "Local", then read it into a runtime. Header-only, for suites that link the project reader.
#pragma once

#include <app/RuntimeImpl.h>
#include <project/ProjectDeserializer.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>

#include <gtest/gtest.h>

#include <string>

namespace Halyard::Test {

inline bool ReadProject(const std::string& projectDir, RuntimeImpl& runtime,
                        Project::LoadServicesAbs& services, const std::string& group = "Local")
{
    Project::ProjectFile file(projectDir, "Local");
    if (!file.Open()) {
        ADD_FAILURE() << "the project file did not open";
        return false;
    }
    runtime.SetVisualizationName("Local");
    runtime.SetVisualizationGroup(group);
    Project::ProjectReader reader(projectDir, file.GetHeader(), file.GetStream(), services);
    return reader.Read(runtime);
}

} // namespace Halyard::Test
