#include <project/ProjectReader.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <project/ProjectFile.h>
#include <project/ProjectNames.h>
#include <tags/Value.h>

#include <services/DateTime.h>
#include <services/DirectoryTree.h>
#include <services/FileOperations.h>
#include <services/MemoryTrace.h>
#include <services/SystemMessages.h>

namespace Project {

ProjectReader::ProjectReader(std::string projectDirectory, const ProjectHeader& header,
                             Tiller::Utility::TextFile& stream, LoadServicesAbs& services)
    : m_ProjectDirectory(std::move(projectDirectory)), m_Header(header), m_Stream(stream),
      m_Services(services)
{}

bool ProjectReader::Read(Runtime& runtime)
{
    runtime.SetProjectDirectory(m_ProjectDirectory);
    if (MemoryTrace::IsStarted()) {
        MemoryTrace::StartInterval();
    }
    m_Services.AttachUserManagement(runtime);
    if (!Deserialize(runtime)) {
        return false;
    }
    m_Services.SetTouchDisplaySize(runtime, runtime.GetDisplayWidth(), runtime.GetDisplayHeight());
    m_Services.PrepareGraphBlockFiles(runtime);
    ApplyStoredState(runtime);
    StoreProjectFileTime(runtime);
    StoreApplSize(runtime);
    if (MemoryTrace::IsStarted()) {
        std::string baseName;
        MemoryTrace::LogAvailable("Finished reading project " +
                                  runtime.GetProjectBaseName(baseName));
    }
    return true;
}

bool ProjectReader::Deserialize(Runtime& runtime)
{
    m_Services.SetSplashStatus("Deserializing project...");
    std::string visualization;
    runtime.GetVisualizationName(visualization);
    runtime.SetProjectFilePath(ProjectFile::GetProjectFilePath(m_ProjectDirectory, visualization));

    std::string group;
    runtime.GetVisualizationGroup(group);
    if (group.empty()) {
        group = "Local";
    }
    if (!IsSafeName(group)) {
        SystemMessage::PostInvalidPath(group, SystemMessage::Action::ShutDown);
        return false;
    }
    runtime.SetScreenPrefetchPath(m_ProjectDirectory + "appl/" + group + ".spf");

    ProjectDeserializer deserializer(runtime, m_Services);
    return deserializer.ApplyHeader(m_Stream, m_Header);
}

void ProjectReader::ApplyStoredState(Runtime& runtime)
{
    const ConfigurationAbs* configuration = runtime.GetConfiguration();
    if (configuration == nullptr) {
        return;
    }
    Tiller::Utility::DateTime::SetSummerTimeValue(configuration->GetSummerTime() ? 1 : 0);
    Tiller::Utility::DateTime::SetTwelveHourValue(configuration->Get12HourClock() ? 1 : 0);
    runtime.GetLanguageValue()->Set(configuration->GetLanguage());
    runtime.GetWindowFrameVisibleValue()->Set(
        static_cast<uint8_t>(configuration->GetWindowFrameVisible()));
    runtime.GetUserLoggerActiveValue()->Set(
        static_cast<uint8_t>(configuration->GetUserLoggerActive()));
    // Stored state of another project says nothing about this one's alarm priority.
    const uint8_t priority = runtime.IsProjectChanged()
                                 ? m_Header.DefaultAlarmPriority()
                                 : static_cast<uint8_t>(configuration->GetAlarmPriority());
    runtime.GetAlarmPriorityValue()->Set(priority);
}

void ProjectReader::StoreProjectFileTime(Runtime& runtime)
{
    Tiller::Utility::DateTime time;
    Tiller::Utility::FileSystem::GetModificationTime(runtime.GetProjectFilePath(), time);
    runtime.SetProjectFileTime(time);
}

void ProjectReader::StoreApplSize(Runtime& runtime)
{
    runtime.SetApplSize(
        Tiller::Utility::FileSystem::DirectorySize(m_ProjectDirectory + "appl/", "*.*"));
}

} // namespace Project
