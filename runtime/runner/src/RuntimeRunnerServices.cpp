/*
 * Answers the runner's requests from one Runtime, mostly with a single forwarded call. Parts that
 * the runtime may not have, such as configuration, scripts or touch manager, are fetched anew on
 * each call and tested; without them a setter does nothing and a getter gives a fixed default.
 * Only the list of image sequences is kept here, built on first use. The search for the system
 * text file works on the environment and the file system instead of the runtime's own data.
 */
#include <runner/RuntimeRunnerServices.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <app/RuntimeImpl.h>
#include <app/RuntimeTables.h>
#include <app/TouchManager.h>
#include <kit/GUIResourceManager.h>
#include <scripts/ScriptsAbs.h>
#include <services/DeferredCallQueue.h>
#include <services/DirectoryListing.h>
#include <services/Paths.h>
#include <tags/Value.h>
#include <util/StringMap.h>

#include <cstdlib>

namespace {

// A system value that the project did not define is left alone.
Tag::Value* FindSystemValue(const Runtime& runtime, uint32_t id)
{
    // The runtime throws for an id it does not know. That one exception becomes null, so callers
    // need just a pointer test; others pass through.
    try {
        return runtime.GetSystemValue(id);
    } catch (const UnkownSystemValueID&) {
        return nullptr;
    }
}

} // namespace

// Only a reference is kept, so the runtime has to outlive this object.
RuntimeRunnerServices::RuntimeRunnerServices(Runtime& runtime) : m_Runtime(runtime) {}

std::string RuntimeRunnerServices::GetProjectDirectory() const
{
    return m_Runtime.GetProjectDirectory();
}

std::string RuntimeRunnerServices::FindLanguageFile(uint8_t language) const
{
    std::string path;
    return m_Runtime.FindLanguageFile(path, language, false);
}

// An image id with n values is a sequence of n frames: the image's own file and n - 1 more.
std::vector<ImageSequence>& RuntimeRunnerServices::GetImageSequences()
{
    // A flag of its own, because an empty list is a valid result and would otherwise be read again
    // on every call. Later changes of the runtime's table are not picked up.
    if (!m_SequencesRead) {
        m_SequencesRead = true;
        for (const MultiFileImage& image : m_Runtime.GetProjectTableA()) {
            // The index list starts with the image's own id, and the number of frames stands
            // beside it: image 30 with five values gives {30} and 5. An image without values is no
            // sequence.
            if (!image.values.empty())
                m_Sequences.push_back(
                    {{image.imageId}, static_cast<uint32_t>(image.values.size())});
        }
    }
    return m_Sequences;
}

bool RuntimeRunnerServices::WakeDisplay()
{
    TouchManager* touch = m_Runtime.GetTouchManager();
    // Without a touch manager there is nothing to wake, and the answer is false.
    return touch != nullptr && touch->WakeDisplay();
}

// The runtime's system texts lie in the folder "systemtexts" beside the program, as its drivers
// lie in the program's folder; HALYARD_SYSTEM_TEXT_DIR names another folder.
std::string RuntimeRunnerServices::FindSystemTextFile(uint8_t language) const
{
    const char* configured = std::getenv("HALYARD_SYSTEM_TEXT_DIR");
    std::string folder;
    // A variable that is set but empty counts as not set.
    if (configured != nullptr && *configured != '\0') {
        folder = configured;
    } else {
        const std::string program = Tiller::Utility::FileSystem::GetExecutablePath();
        const std::size_t slash = program.rfind('/');
        // A path without a slash names no folder, so the search ends with an empty result.
        if (slash == std::string::npos)
            return {};
        // A program at /opt/demo/runner gives /opt/demo/systemtexts.
        folder = program.substr(0, slash) + "/systemtexts";
    }
    // Both branches leave a folder that is not empty, which back() needs.
    if (folder.back() != '/')
        folder += '/';
    Tiller::Utility::DirectoryListing listing;
    // Exactly one file has to match the language's pattern. With two matches the choice would be
    // arbitrary, so the result is empty, as it is with none; the text maps then load the project
    // file alone.
    if (listing.Open(folder, {RuntimeImpl::LanguageFilePattern(language)}, false) &&
        listing.GetEntries().size() == 1)
        return folder + listing.GetEntries()[0].name;
    return {};
}

uint8_t RuntimeRunnerServices::GetDefaultLanguage() const
{
    return m_Runtime.GetDefaultLanguage();
}

uint8_t RuntimeRunnerServices::GetLanguageValue() const
{
    const Tag::Value* value = m_Runtime.GetLanguageValue();
    // A project without a language value starts with language 0.
    return value ? value->AsUInt8() : 0;
}

void RuntimeRunnerServices::SetLanguageValue(uint8_t language)
{
    if (Tag::Value* value = m_Runtime.GetLanguageValue())
        value->Set(language);
}

void RuntimeRunnerServices::StoreLanguage(uint8_t language)
{
    // Without a configuration the choice is not stored and holds only for this run.
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration())
        configuration->SetLanguage(language);
}

void RuntimeRunnerServices::SetSystemKeyboardName(const std::string& name)
{
    m_Runtime.SetSystemKeyboardFolder(name);
}

void RuntimeRunnerServices::LoadSystemKeyTexts(const std::string& folder)
{
    m_Runtime.LoadSystemKeyTexts(folder);
}

void RuntimeRunnerServices::RefreshLanguageSystemValues()
{
    // Updated in this order, 243 before 8; an id the project did not define is skipped without
    // stopping the other.
    for (uint32_t id : {243u, 8u})
        if (Tag::Value* value = FindSystemValue(m_Runtime, id))
            value->Update();
}

void RuntimeRunnerServices::SetFrameTime(uint32_t ms)
{
    // The runner reports here about once a second while the frame time is shown; without the value
    // the number is dropped.
    if (Tag::Value* value = FindSystemValue(m_Runtime, 137))
        value->Set(ms);
}

uint32_t RuntimeRunnerServices::GetImageCount() const
{
    return m_Runtime.GetImageCount();
}

std::string RuntimeRunnerServices::GetImageName(uint32_t index) const
{
    return m_Runtime.GetImageName(index);
}

bool RuntimeRunnerServices::SetImageName(uint32_t index, const std::string& name)
{
    return m_Runtime.GetImageNameTable().Set(index, name);
}

void RuntimeRunnerServices::InsertImageName(uint32_t index, const std::string& name)
{
    m_Runtime.GetImageNameTable().Insert(index, name);
}

int32_t RuntimeRunnerServices::RegisterImageFile(const std::string& path)
{
    return CGUIResourceManager::Instance().RegisterDynamicImage(path);
}

void RuntimeRunnerServices::RequestImage(int32_t kitImage)
{
    CGUIResourceManager::Instance().RequestImageResource(kitImage);
}

void RuntimeRunnerServices::RefreshResourceSystemValues()
{
    m_Runtime.RefreshPeriodicSystemValues();
}

void RuntimeRunnerServices::SavePersistedStateIfChanged()
{
    // Without a configuration there is no state to save.
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration())
        configuration->SaveIfChanged();
}

void RuntimeRunnerServices::DispatchDeferredCalls()
{
    if (Tiller::Utility::DeferredCallQueue* queue = m_Runtime.GetDeferredCallQueue())
        queue->Dispatch();
}

bool RuntimeRunnerServices::IsDataSyncDone() const
{
    const Tag::Value* value = m_Runtime.GetAllSynchronisedValue();
    // A missing value counts as not done, so a caller that waits for the synchronisation does not
    // go ahead by mistake.
    return value && value->AsUInt8() != 0;
}

bool RuntimeRunnerServices::GetPrefetchingAfterDataSync() const
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    // Off unless a configuration turns it on.
    return configuration && configuration->GetPrefetchingAfterDataSync();
}

uint32_t RuntimeRunnerServices::GetDoubleClickTime() const
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    // Double click and long press share one default, used only when there is no configuration.
    return configuration ? configuration->GetDoubleClickTimeMs()
                         : ConfigurationAbs::DefaultPointerTimeMs;
}

uint32_t RuntimeRunnerServices::GetLongPressTime() const
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    return configuration ? configuration->GetLongPressTimeMs()
                         : ConfigurationAbs::DefaultPointerTimeMs;
}

void RuntimeRunnerServices::SetPointerPosition(int32_t x, int32_t y)
{
    // The values are unsigned, so a negative coordinate wraps: -1 becomes 4294967295.
    m_Runtime.SetSystemValues133And134(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

void RuntimeRunnerServices::RunScriptCycle()
{
    // A project may have no scripts; the cycle is then empty.
    if (Scripting::ScriptsAbs* scripts = m_Runtime.GetScripts()) {
        scripts->RunCyclicScripts();
    }
}
