// The special-function registry and dispatcher: numbered functions in two sorted tables (the main
// table and the PLC's variants), every call checked against the caller's permission.
#pragma once

#include <sf/Caller.h>
#include <sf/DialogRequest.h>
#include <sf/Param.h>
#include <sf/Permissions.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace Tiller::Utility {
class TaskQueueAbs;
}

namespace SF {

class SpecialFunctions
{
public:
    using Completion = std::function<void()>;
    // (id it was called under, parameter 1, parameter 2, value, caller, completion) -> success. A
    // function that finishes later takes the completion over (leaving it empty) and calls it
    // itself when it is done.
    using Function = std::function<bool(std::uint16_t, const Param&, const Param&, std::uint16_t,
                                        Caller, Completion&)>;

    static constexpr std::uint16_t ScreenValue = 0xFFFF;

    // permissions: the project's table, copied; null when the project has none (see
    // detail::IsAllowed). The constructing thread is taken as the GUI thread; calls from other
    // threads are checked there and posted to the queue (the process's task queue when null).
    explicit SpecialFunctions(const detail::Permissions* permissions,
                              Tiller::Utility::TaskQueueAbs* queue = nullptr);

    // An id that is already registered keeps its first function.
    void Add(std::uint16_t id, const Function& function);
    void AddPlc(std::uint16_t id, const Function& function);

    // True once a permitted function ran (or, from another thread, was queued), whatever it
    // returned. An unknown id posts message 9; a refused caller is only logged. A function that
    // throws posts message 1 and gives false.
    bool Execute(std::uint16_t id, const Param& first, const Param& second, Caller caller,
                 std::uint16_t value);

    // For the PLC (caller 8): a PLC-table variant runs without the permission table; any other id
    // goes through the main table's checks. The result is the function's own; the completion runs
    // once when the function has ended (at once for an unknown, refused or failing id), unless the
    // function takes it over.
    bool ExecuteFromPlc(std::uint16_t id, const Param& first, const Param& second,
                        std::uint16_t value, const Completion& completion);

    // A request of a web-server process: only the functions that the web side forwards to the
    // daemon, only for the screen and the scripts, then the permission table; any refusal posts
    // message 9 and gives false. The restart (98) runs without its custom command. On the GUI
    // thread the result is the function's own.
    bool ExecuteRemote(std::uint16_t id, const Param& first, const Param& second, Caller caller,
                       std::uint16_t value);

    bool IsRegistered(std::uint16_t id) const;
    std::size_t Size() const { return m_Main.size(); }
    std::size_t PlcSize() const { return m_Plc.size(); }
    // The function under id in the main table (or the PLC's); null when there is none.
    const Function* GetFunction(std::uint16_t id, bool plc = false) const;
    // Every entry of the main table (or the PLC's), in id order; for listings.
    void ForEach(bool plc, const std::function<void(std::uint16_t, const Function&)>& visit) const;
    bool HasPermissionTable() const { return m_Permissions.has_value(); }
    detail::DialogRequest& GetDialogRequest() { return m_DialogRequest; }

    // "0x" and four lowercase hexadecimal digits.
    static std::string IdText(std::uint16_t id);
    static bool IsRemoteId(std::uint16_t id);

private:
    struct Entry
    {
        std::uint16_t id = 0;
        Function function;
    };
    using Table = std::vector<Entry>;

    static void Insert(Table& table, std::uint16_t id, const Function& function);
    static const Entry* Find(const Table& table, std::uint16_t id);
    static void ReportUnknownId(std::uint16_t id);

    bool IsAllowed(std::uint16_t id, Caller caller) const;
    bool OnGuiThread() const;
    // Runs a found function; an exception becomes message 1 and false.
    static bool Run(const Entry& entry, const Param& first, const Param& second,
                    std::uint16_t value, Caller caller, Completion& completion);
    // A main-table call that has passed its checks, on the GUI thread or queued to it.
    bool Dispatch(const Entry& entry, const Param& first, const Param& second, Caller caller,
                  std::uint16_t value, Completion completion);

    Table m_Main;
    Table m_Plc;
    std::optional<detail::Permissions> m_Permissions;
    detail::DialogRequest m_DialogRequest;
    Tiller::Utility::TaskQueueAbs* m_Queue;
    std::thread::id m_GuiThread;
};

} // namespace SF
