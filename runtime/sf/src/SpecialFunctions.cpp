#include <sf/SpecialFunctions.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <utility>

namespace SF {

namespace {

constexpr std::size_t MainTableRoom = 320;
constexpr std::uint16_t RestartRuntime = 98;

// The functions that a web-server process forwards to the daemon: system control, the clock, the
// window frame and the PLC communications.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 8> RemoteRanges{{
    {98, 102},
    {150, 151},
    {164, 164},
    {2816, 2819},
    {2830, 2833},
    {2842, 2853},
    {2862, 2865},
    {2880, 2887},
}};

bool IsOutsideCaller(Caller caller)
{
    return caller == Caller::Screen || caller == Caller::ResidentScript || caller == Caller::Script;
}

void LogCall(const char* what, std::uint16_t id, Caller caller)
{
    HALYARD_LOG(kc::Logger::Log::Debug, "SF")
        << what << " " << SpecialFunctions::IdText(id) << " (caller " << int(Bits(caller)) << ")"
        << std::endl;
}

} // namespace

SpecialFunctions::SpecialFunctions(const detail::Permissions* permissions,
                                   Tiller::Utility::TaskQueueAbs* queue)
    : m_Queue(queue != nullptr ? queue : &Tiller::Utility::TaskQueue::Instance()),
      m_GuiThread(std::this_thread::get_id())
{
    if (permissions != nullptr) {
        m_Permissions = *permissions;
    }
    m_Main.reserve(MainTableRoom);
}

void SpecialFunctions::Add(std::uint16_t id, const Function& function)
{
    Insert(m_Main, id, function);
}

void SpecialFunctions::AddPlc(std::uint16_t id, const Function& function)
{
    Insert(m_Plc, id, function);
}

void SpecialFunctions::Insert(Table& table, std::uint16_t id, const Function& function)
{
    const auto at =
        std::lower_bound(table.begin(), table.end(), id,
                         [](const Entry& entry, std::uint16_t v) { return entry.id < v; });
    if (at != table.end() && at->id == id) {
        return;
    }
    table.insert(at, Entry{id, function});
}

const SpecialFunctions::Entry* SpecialFunctions::Find(const Table& table, std::uint16_t id)
{
    const auto at =
        std::lower_bound(table.begin(), table.end(), id,
                         [](const Entry& entry, std::uint16_t v) { return entry.id < v; });
    return at != table.end() && at->id == id ? &*at : nullptr;
}

bool SpecialFunctions::IsRegistered(std::uint16_t id) const
{
    return Find(m_Main, id) != nullptr;
}

const SpecialFunctions::Function* SpecialFunctions::GetFunction(std::uint16_t id, bool plc) const
{
    const Entry* entry = Find(plc ? m_Plc : m_Main, id);
    return entry != nullptr ? &entry->function : nullptr;
}

void SpecialFunctions::ForEach(
    bool plc, const std::function<void(std::uint16_t, const Function&)>& visit) const
{
    for (const Entry& entry : plc ? m_Plc : m_Main) {
        visit(entry.id, entry.function);
    }
}

std::string SpecialFunctions::IdText(std::uint16_t id)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(id));
    return text;
}

bool SpecialFunctions::IsRemoteId(std::uint16_t id)
{
    return std::any_of(RemoteRanges.begin(), RemoteRanges.end(),
                       [id](const auto& range) { return id >= range.first && id <= range.second; });
}

void SpecialFunctions::ReportUnknownId(std::uint16_t id)
{
    SystemMessage::PostFunctionNotSupported(IdText(id));
}

bool SpecialFunctions::IsAllowed(std::uint16_t id, Caller caller) const
{
    const bool allowed = detail::IsAllowed(m_Permissions ? &*m_Permissions : nullptr, id, caller);
    if (!allowed) {
        LogCall("refused", id, caller);
    }
    return allowed;
}

bool SpecialFunctions::OnGuiThread() const
{
    return std::this_thread::get_id() == m_GuiThread;
}

bool SpecialFunctions::Run(const Entry& entry, const Param& first, const Param& second,
                           std::uint16_t value, Caller caller, Completion& completion)
{
    try {
        return entry.function(entry.id, first, second, value, caller, completion);
    } catch (const std::exception& error) {
        SystemMessage::PostError("Special function " + IdText(entry.id) +
                                 " failed: " + error.what());
    } catch (...) {
        SystemMessage::PostError("Special function " + IdText(entry.id) + " failed");
    }
    return false;
}

bool SpecialFunctions::Dispatch(const Entry& entry, const Param& first, const Param& second,
                                Caller caller, std::uint16_t value, Completion completion)
{
    if (caller == Caller::Screen) {
        value = ScreenValue;
    }
    if (OnGuiThread()) {
        const bool result = Run(entry, first, second, value, caller, completion);
        if (completion) {
            completion();
        }
        return result;
    }
    // The copy keeps the task independent of the registry's lifetime.
    m_Queue->Post([entry = entry, first, second, value, caller,
                   completion = std::move(completion)]() mutable {
        Run(entry, first, second, value, caller, completion);
        if (completion) {
            completion();
        }
    });
    return true;
}

bool SpecialFunctions::Execute(std::uint16_t id, const Param& first, const Param& second,
                               Caller caller, std::uint16_t value)
{
    const Entry* entry = Find(m_Main, id);
    if (entry == nullptr) {
        ReportUnknownId(id);
        return false;
    }
    if (!IsAllowed(id, caller)) {
        return false;
    }
    Dispatch(*entry, first, second, caller, value, {});
    return true;
}

bool SpecialFunctions::ExecuteFromPlc(std::uint16_t id, const Param& first, const Param& second,
                                      std::uint16_t value, const Completion& completion)
{
    LogCall("PLC runs", id, Caller::Plc);
    Completion held = completion;
    if (const Entry* variant = Find(m_Plc, id)) {
        return Dispatch(*variant, first, second, Caller::Plc, value, std::move(held));
    }
    const Entry* entry = Find(m_Main, id);
    if (entry == nullptr) {
        ReportUnknownId(id);
    } else if (IsAllowed(id, Caller::Plc)) {
        return Dispatch(*entry, first, second, Caller::Plc, value, std::move(held));
    }
    // The handshake must not wait for a function that will not run.
    if (held) {
        held();
    }
    return false;
}

bool SpecialFunctions::ExecuteRemote(std::uint16_t id, const Param& first, const Param& second,
                                     Caller caller, std::uint16_t value)
{
    const Entry* entry = Find(m_Main, id);
    if (entry == nullptr || !IsRemoteId(id) || !IsOutsideCaller(caller) || !IsAllowed(id, caller)) {
        LogCall("remote call refused", id, caller);
        ReportUnknownId(id);
        return false;
    }
    // A web client must not choose what the restart coordinator runs.
    const Param plainSecond =
        id == RestartRuntime ? Param::FromNumberAndText(second.number, {}) : second;
    // On the GUI thread the result is the function's own, which the web side gets back.
    return Dispatch(*entry, first, plainSecond, caller, value, {});
}

} // namespace SF
