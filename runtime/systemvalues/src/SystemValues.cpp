/*
 * Creates the system values by number and fills them. Some are pulled: Update asks the machine
 * sources or the runtime when it is called. Others are pushed: the factory ties them to a
 * communication, the status service or the web-user server, whose changes then arrive through data
 * objects and observers. Connection states must be added before the tags that show them are
 * created, and PostLoad follows once the tags are registered. The current screen and the installed
 * sources are process-wide atomics.
 */
#include <tags/ConnectionStatus.h>
#include <tags/ControlStatusService.h>
#include <tags/PlcAccess.h>
#include <tags/SystemValues.h>
#include <tags/ValueManager.h>

#include <manager/CommunicationProxy.h>

#include <app/Runtime.h>
#include <app/TouchManager.h>
#include <core/tag/SpecialTag.h>
#include <services/DateTime.h>
#include <services/DiskSpace.h>
#include <services/LogSetup.h>
#include <services/MemoryStatus.h>
#include <services/Paths.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace Tag::SystemValue {
namespace {

// Stays 0xFFFF until a screen is set; until then the screen name values keep their text.
std::atomic<std::uint32_t> g_CurrentScreen{0xFFFF};

class MachineSources final : public SourcesAbs
{
public:
    std::uint64_t GetDriveFreeBytes(const std::string& path) const override
    {
        // Starts at 0, so a query that fills in nothing reports no free space.
        std::uint64_t freeToCaller = 0;
        std::uint64_t total = 0;
        std::uint64_t totalFree = 0;
        Tiller::Utility::FileSystem::GetDiskFreeSpace(path, freeToCaller, total, totalFree);
        return freeToCaller;
    }
    std::uint64_t GetFreeBytesAt(const std::string& path) const override
    {
        return Tiller::Utility::FileSystem::GetFreeSpace(path);
    }
    std::uint64_t GetAvailableMemory() const override { return Memory::GetAvailable(); }
    std::uint64_t GetProcessMemory() const override { return Memory::GetProcessUsed(); }
    std::string GetExecutablePath() const override
    {
        return Tiller::Utility::FileSystem::GetExecutablePath();
    }
    std::uint32_t GetCurrentScreenId() const override { return g_CurrentScreen.load(); }
};

// Not owned: an installed object must live until it is replaced and no caller still uses the
// reference from Instance. Null selects the machine.
std::atomic<const SourcesAbs*> g_Sources{nullptr};

// A value that runs its action on the thread that changes it (under its data object's lock).
class DirectObserver final : public DataObserverAbs
{
public:
    using Action = std::function<void(bool)>;

    DirectObserver(Value& value, Action action) : m_Value(value), m_Action(std::move(action)) {}
    void Update(DataModel::DataAbs*) override { m_Action(m_Value.AsBool()); }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    Value& m_Value;
    Action m_Action;
};

// Attaches the observer and hands its ownership to the data object. An empty pointer is accepted
// and attaches nothing.
template <typename T> void Observe(NumericSystemValue<T>& value, OwnedPtr<DataObserverAbs> observer)
{
    if (observer) {
        value.GetObservedData().AddObserver(std::move(observer));
    }
}

// Registers the value's data object with communication index as a special tag of the kind.
template <typename Kind> void RegisterSpecialTag(std::uint32_t index, Value& value)
{
    const kc::CommunicationProxy proxy =
        PlcAccess::Instance().GetCommunication(static_cast<std::uint8_t>(index));
    // Without such a communication the tag stays an ordinary value that no driver writes.
    if (proxy) {
        proxy.RegisterTag(Kind(value.GetData()));
    }
}

// The state of one web-user-count registration: the value while it may be touched.
struct UserCountState
{
    // Held while the count is written and while the pointer is cleared, so the value cannot be
    // withdrawn in the middle of a write.
    std::mutex lock;
    Value* value = nullptr;
};

} // namespace

const SourcesAbs& SourcesAbs::Instance()
{
    static const MachineSources machine;
    const SourcesAbs* installed = g_Sources.load();
    return installed != nullptr ? *installed : machine;
}

void SourcesAbs::Install(const SourcesAbs* sources)
{
    g_Sources.store(sources);
}

void SetCurrentScreen(std::uint32_t screenId)
{
    g_CurrentScreen.store(screenId);
}

std::string CompilerVersionText(std::uint32_t version)
{
    // The minor part is padded to two digits: 305 gives 3 and 5, hence "3.05" and not "3.5".
    const std::uint32_t minor = version % 100;
    return std::to_string(version / 100) + "." + (minor < 10 ? "0" : "") + std::to_string(minor);
}

std::string TargetPlatformText(std::uint32_t platform)
{
    switch (platform) {
    case 0:
        return "Windows CE5";
    case 1:
        return "Windows EC7";
    case 2:
        return "Windows 32";
    default:
        return "unknown";
    }
}

std::string FileNamePart(const std::string& path, bool cutExtension)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (cutExtension) {
        // The search covers the file name alone, so a dot in a directory name does no harm.
        // "/a.b/main.v2.mgf" becomes "main.v2", and "/a.b/main" stays "main".
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            name.erase(dot);
        }
    }
    return name;
}

std::uint32_t KilobytesSaturated(std::uint64_t bytes)
{
    // Rounds down, so 1023 bytes give 0. 2^42 bytes give 2^32 KB, one more than fits, and are
    // reported as 4294967295.
    const std::uint64_t kb = bytes >> 10;
    return kb > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(kb);
}

// Refreshes the value from its source, chosen by id. Ids without a case keep their content,
// because something else writes them or they are set once at creation.
void UInt32Value::Update()
{
    const SourcesAbs& sources = SourcesAbs::Instance();
    Runtime& runtime = GetRuntime();
    switch (GetId()) {
    case 0:
        Set(KilobytesSaturated(sources.GetDriveFreeBytes(runtime.GetProjectDirectory())));
        break;
    case 6:
        Set(runtime.GetBuildCount());
        break;
    case 10:
        Set(KilobytesSaturated(runtime.GetApplSize()));
        break;
    case 14:
        Set(runtime.GetProjectPercent69());
        break;
    case 15:
        Set(runtime.GetProjectPercent71());
        break;
    case 16:
        Set(static_cast<std::uint64_t>(sources.GetFreeBytesAt(runtime.GetProjectDirectory()) >>
                                       10));
        break;
    case 17: {
        const std::uint64_t kb = sources.GetAvailableMemory() >> 10;
        Set(kb);
        HALYARD_LOG(kc::Logger::Log::Info, "SystemValue") << "Unused RAM:" << kb << std::endl;
        break;
    }
    case 29:
        Set(static_cast<std::int32_t>(runtime.GetDisplayWidth()));
        break;
    case 30:
        Set(static_cast<std::int32_t>(runtime.GetDisplayHeight()));
        break;
    case 133:
    case 134:
        Set(0xFFFFFFFFu);
        break;
    case 143:
        Set(KilobytesSaturated(sources.GetProcessMemory()));
        break;
    case 243:
        // Without a language value the last number stays.
        if (Value* language = runtime.GetLanguageValue()) {
            Set(language->AsUInt8());
        }
        break;
    default:
        break;
    }
}

TextValue::TextValue(std::uint8_t id, Runtime& runtime)
    : StringValue(255, 0), m_Id(id), m_Runtime(runtime)
{}

// Rebuilds the text by id. A path that returns without SetText leaves the previous text in place,
// as happens when there is no current screen, project time or device type.
void TextValue::Update()
{
    const SourcesAbs& sources = SourcesAbs::Instance();
    std::string text;
    switch (m_Id) {
    case 1:
        SetText(CompilerVersionText(m_Runtime.GetCompilerVersion()));
        return;
    case 2:
        SetText(RuntimeVersionText);
        return;
    case 3:
    case 7:
    case 12:
        SetText("???");
        return;
    case 4:
    case 5:
    case 142: {
        const std::uint32_t screen = sources.GetCurrentScreenId();
        if (screen == 0xFFFF) {
            return;
        }
        m_Runtime.GetMgfFilePath(text, screen);
        // For "/p/Main_Menu.mgf", value 4 shows "Main_Menu.mgf", value 5 "Main_Menu" and value 142
        // "Main Menu".
        text = FileNamePart(text, m_Id != 4);
        if (m_Id == 142) {
            std::replace(text.begin(), text.end(), '_', ' ');
        }
        SetText(text);
        return;
    }
    case 8: {
        // Language 0 stands in when the runtime has no language value.
        const Value* language = m_Runtime.GetLanguageValue();
        m_Runtime.FindLanguageFile(text, language ? language->AsUInt8() : 0, false);
        SetText(FileNamePart(text, false));
        return;
    }
    case 9:
        SetText(m_Runtime.GetProjectBaseName(text));
        return;
    case 11:
        if (const Tiller::Utility::DateTime* time = m_Runtime.GetProjectFileTime()) {
            SetText(time->Format(m_Runtime.GetDateTimeFormat()));
        }
        return;
    case 13:
        SetText("-.--");
        return;
    case 26:
        // An unknown number must not throw: this runs when a control attaches, on the GUI thread.
        SetText(TargetPlatformText(m_Runtime.GetTargetPlatform()));
        return;
    case 27:
        if (const DeviceType* device = m_Runtime.GetDeviceType()) {
            SetText(device->compactName);
        }
        return;
    case 28:
        if (const DeviceType* device = m_Runtime.GetDeviceType()) {
            SetText(device->typeName);
        }
        return;
    case 31: {
        text = sources.GetExecutablePath();
        // The directory without its closing slash: "/opt/app/run" gives "/opt/app". A path without
        // a slash, or with its only slash in front, gives an empty text.
        const std::size_t slash = text.rfind('/');
        SetText(slash == std::string::npos ? std::string() : text.substr(0, slash));
        return;
    }
    default:
        // 32 to 39 stay empty; the communications write 48 to 55 themselves.
        return;
    }
}

namespace detail {

CommunicationSyncStatus::CommunicationSyncStatus(std::uint8_t count) : m_Count(count)
{
    // The marks are bits of one byte, so a ninth communication would have no bit.
    if (count > 8) {
        throw std::logic_error("CommunicationSyncStatus: there is not enough space!");
    }
}

void CommunicationSyncStatus::MarkSynchronised(std::uint8_t index)
{
    if (index < 8) {
        // The atomic OR keeps marks that arrive from several threads at once; marking twice
        // changes nothing. No method takes a mark back.
        m_Synchronised.fetch_or(static_cast<std::uint8_t>(1u << index));
    }
}

bool CommunicationSyncStatus::IsComplete() const
{
    // Three communications need the mask 7. For eight, 256 - 1 is computed in unsigned int before
    // the cast and gives 255.
    const auto all = static_cast<std::uint8_t>((1u << m_Count) - 1u);
    return m_Count == 0 || m_Synchronised.load() == all;
}

} // namespace detail

// The number of communications is read once, here, so it must be final before the factory is made.
// More than 8 make the constructor throw.
FactoryBase::FactoryBase(Runtime& runtime, std::shared_ptr<Observer::Factory> observers)
    : m_Runtime(runtime), m_Observers(std::move(observers)),
      m_SyncStatus(
          std::make_shared<detail::CommunicationSyncStatus>(runtime.GetCommunicationCount()))
{}

Value::OwnedPtr FactoryBase::CreateUInt32(std::uint32_t id)
{
    const auto small = static_cast<std::uint8_t>(id);
    auto* value = new UInt32Value(small, m_Runtime);
    // Takes ownership at once, so an exception in the steps below does not leak the value.
    Value::OwnedPtr owned(value);
    if (small == 23 || small == 24) {
        value->Set(0u);
    } else if (small == 25) {
        // The limits are in place before PostLoad writes the level read from the touch manager.
        value->SetMinimum(0);
        value->SetMaximum(100);
    } else if (small >= 64 && small <= 71) {
        // Value 66 belongs to communication 2. The driver is given the value's data object, not a
        // copy of the number.
        RegisterSpecialTag<kc::Core::Tag::Special::FailedValuesTag>(small - 64u, *value);
    } else if (small >= 80 && small <= 87) {
        RegisterSpecialTag<kc::Core::Tag::Special::ServedValuesTag>(small - 80u, *value);
    } else if (small == 140) {
        PostCreation_WebUserCount(*value);
    }
    return owned;
}

Value::OwnedPtr FactoryBase::CreateBool(std::uint32_t id)
{
    const auto small = static_cast<std::uint8_t>(id);
    if (small >= 96 && small <= 103) {
        // Shares the data object of the connection state, so the tag and the state are one and the
        // tag's observers see the driver's change directly. The data is borrowed: the connection
        // status must outlive the tag. Without a state for the index, an independent value that
        // starts as false is made below.
        if (ConnectionStatus* status = m_Runtime.GetConnectionStatus();
            status != nullptr && small - 96u < status->GetCount()) {
            return Value::OwnedPtr(new BoolValue(
                small, m_Runtime, status->GetStateValue(small - 96u).GetObservedData()));
        }
    }
    auto* value = new BoolValue(small, m_Runtime);
    Value::OwnedPtr owned(value);
    CS::ServiceAbs* service = m_Runtime.GetControlStatusService();
    // The hardware queries behind 18 to 22 are not supported here: they stay false.
    if (small == 20 && m_Observers) {
        Observe(*value, m_Observers->CreateHwapiObserver1(*value));
    } else if (small == 22 && m_Observers) {
        Observe(*value, m_Observers->CreateHwapiObserver2(*value));
    } else if (small >= 112 && small <= 119) {
        // Value 114 gives index 2.
        const auto index = static_cast<std::uint8_t>(small - 112);
        // The captures are taken now: the service and the all-synchronised value must already
        // exist to be used, and both must outlive this observer. The sync status is shared with
        // the observers of the other communications, so it lives as long as one of them needs it.
        Observe(*value, OwnedPtr<DataObserverAbs>(new DirectObserver(
                            *value, [service, index, status = m_SyncStatus,
                                     all = m_Runtime.GetAllSynchronisedValue()](bool on) {
                                if (service != nullptr) {
                                    service->SetUserBit(index, on);
                                }
                                if (on) {
                                    // Marked before the completeness check, so the last
                                    // communication's own mark counts and sets the common value in
                                    // the same call.
                                    status->MarkSynchronised(index);
                                }
                                if (status->IsComplete() && all != nullptr) {
                                    all->Set(on);
                                }
                            })));
    } else if (small >= 128 && small <= 131 && service != nullptr) {
        // The setter is picked once at creation, and the observer just calls it with the new
        // state. Without a service these four remain plain values.
        void (CS::ServiceAbs::*operation)(bool) = small == 128   ? &CS::ServiceAbs::SetPrinting
                                                  : small == 129 ? &CS::ServiceAbs::SetLogging
                                                  : small == 130 ? &CS::ServiceAbs::SetWord2Bit5
                                                                 : &CS::ServiceAbs::SetTouchLocked;
        Observe(*value, OwnedPtr<DataObserverAbs>(new DirectObserver(
                            *value, [service, operation](bool on) { (service->*operation)(on); })));
    } else if (small == 139) {
        // The run mode decides: the subclass sets the value to true or false.
        PostCreation_WebClient(*value);
    }
    return owned;
}

Value::OwnedPtr FactoryBase::CreateText(std::uint32_t id)
{
    const auto small = static_cast<std::uint8_t>(id);
    auto* value = new TextValue(small, m_Runtime);
    Value::OwnedPtr owned(value);
    // Registered once, now, before the communication is enabled: the driver's special-tag block
    // is not guarded against registrations while it runs.
    if (small >= 48 && small <= 55) {
        // Value 50 receives the name of communication 2.
        RegisterSpecialTag<kc::Core::Tag::Special::NameTag>(small - 48u, *value);
    }
    return owned;
}

void FactoryBase::PostLoad()
{
    Value* value = nullptr;
    try {
        value = m_Runtime.GetSystemValue(25);
    } catch (const UnkownSystemValueID&) {
        // A project without a backlight tag loads all the same.
        return;
    }
    TouchManager* touch = m_Runtime.GetTouchManager();
    if (value == nullptr || touch == nullptr) {
        return;
    }
    std::uint32_t level = 0;
    // The level is written before the observer is attached, so the touch manager is not sent back
    // the level it has just reported. A failed read leaves the value as it is.
    if (touch->BacklightGetValue(level)) {
        value->Set(level);
    }
    // A value 25 created with another type still gets the level but no observer.
    if (auto* typed = dynamic_cast<UInt32Value*>(value); typed != nullptr && m_Observers) {
        Observe(*typed, m_Observers->CreateBacklightObserver(*typed, *touch));
    }
}

FactoryHalyardDaemon::FactoryHalyardDaemon(Runtime& runtime,
                                           std::shared_ptr<Observer::Factory> observers,
                                           std::shared_ptr<WebUserCountSourceAbs> userCount)
    : FactoryBase(runtime, std::move(observers)), m_UserCount(std::move(userCount))
{}

void FactoryHalyardDaemon::PostCreation_WebUserCount(Value& value)
{
    if (!m_UserCount) {
        return;
    }
    // The callback and the release step share this state, so neither depends on the lifetime of
    // this factory. The value is entered before registering, because a count may arrive at once.
    auto state = std::make_shared<UserCountState>();
    state->value = &value;
    const std::uint32_t registration =
        m_UserCount->RegisterUserCountCallback([state](std::uint32_t count) {
            // The setter tells the value's observers, which hand the change to the GUI thread.
            std::lock_guard guard(state->lock);
            if (state->value != nullptr) {
                state->value->Set(count);
            }
        });
    // Runs before the pool deletes any value: the server's thread must be done with the value
    // by then, not merely see a flag that may drop while it is inside the setter.
    ValueManager::Instance()->AddReleaseCallback(
        [state, source = std::weak_ptr<WebUserCountSourceAbs>(m_UserCount), registration] {
            // The weak pointer does not keep the server alive; if it is already gone, there is
            // nothing to unregister.
            if (auto alive = source.lock()) {
                // Called without holding the state's lock. Unregistering waits for a running
                // callback, and that callback may itself be waiting for the lock, so holding it
                // here would deadlock.
                alive->UnregisterUserCountCallback(registration);
            }
            std::lock_guard guard(state->lock);
            state->value = nullptr;
        });
}

} // namespace Tag::SystemValue
