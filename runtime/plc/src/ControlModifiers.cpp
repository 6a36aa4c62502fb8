/*
 * Connects the PLC's control words to panel functions and answers through the status words.
 * ControlModifierHalyard builds eight handshake operations and, on an update with data, polls them
 * in a fixed order together with the touch lock. An operation reads its request from Control,
 * acknowledges through Status and passes the work to the services, which report back through a
 * completion. A failure in one operation is contained, so the others are still polled.
 * ControlModifierHWS serves the touch lock alone.
 */
#include <plc/ControlModifiers.h>

#include <app/TouchManager.h>

#include <services/LogSetup.h>

#include <exception>
#include <string>

namespace Tag::CS::detail {

namespace {

void LogFailure(const char* name, const std::exception& error)
{
    HALYARD_LOG(kc::Logger::Log::Error, "CS")
        << "control/status operation " << name << " failed: " << error.what() << std::endl;
}

} // namespace

void TouchLockWatcher::operator()()
{
    const bool request = m_Control.TouchLockRequest();
    // Acting on changes alone matters because the lock is counted: a request held over ten polls
    // must lock once, not ten times.
    if (request == m_Last) {
        return;
    }
    m_Last = request;
    // The manager is looked up at the first change and then kept, so it need not exist when the
    // modifier is constructed.
    if (m_Manager == nullptr && m_Touch) {
        m_Manager = m_Touch();
    }
    if (m_Manager == nullptr) {
        return;
    }
    if (request) {
        m_Manager->LockCounted();
    } else {
        m_Manager->UnlockCounted();
    }
}

// The position is the operation's number in Build, m_Operations, m_Handshakes and the Order table,
// so these must change together.
const std::array<const char*, ControlModifierHalyard::OperationCount>
    ControlModifierHalyard::OperationNames = {
        "ScreenChanger", "ErrorRefresher", "DateTimeSyncRead", "DateTimeSyncWrite",
        "DataSync",      "RecipeLoad",     "StringSync",       "FuncExecute"};

ControlModifierHalyard::ControlModifierHalyard(const Control& control, const Status& status,
                                               const std::unique_ptr<PlcDateTime::Value>& dateTime,
                                               const kc::CommunicationProxy& proxy,
                                               TouchSource touch,
                                               std::shared_ptr<HandshakeServicesAbs> services,
                                               Tiller::Utility::TaskQueueAbs* queue)
    : ControlModifier(queue), m_Control(&control), m_Status(&status), m_DateTime(proxy, dateTime),
      m_Sync(std::make_shared<StatusSync>(status, proxy)), m_Services(std::move(services)),
      m_TouchLock(control, std::move(touch))
{
    // Has to follow the member initialisation, because the operations capture the services and the
    // status writer. The control, status and date/time objects are not owned here and must outlive
    // the modifier.
    BuildOperations();
}

// The operations go from the last to the first, before the list and the proxies; the writer
// thread, when it writes through this modifier, before the words it reads.
ControlModifierHalyard::~ControlModifierHalyard()
{
    DateTimeWriter::Instance().StopFor(m_DateTime);
    for (auto it = m_Operations.rbegin(); it != m_Operations.rend(); ++it) {
        *it = nullptr;
    }
}

void ControlModifierHalyard::SetRecipeBusy(bool on)
{
    // This is the same bit that acknowledges a RecipeLoad request. The call returns after the
    // status write and its short pause.
    m_Status->RecipeLoadAck(on);
    m_Sync->Write();
}

const OperationWithHandshake* ControlModifierHalyard::GetHandshake(std::size_t index) const
{
    // Null for an index out of range and for an operation that was replaced by a dummy. The
    // modifier keeps ownership.
    return index < m_Handshakes.size() ? m_Handshakes[index].get() : nullptr;
}

void ControlModifierHalyard::Build(std::size_t index, OperationWithHandshake::Request request,
                                   OperationWithHandshake::Acknowledge acknowledge,
                                   OperationWithHandshake::Action action,
                                   std::function<void()> reset)
{
    try {
        // The constructor reads the request once, so a control area too short for it is noticed
        // here instead of at each poll.
        auto operation = std::make_unique<OperationWithHandshake>(
            OperationNames[index], std::move(request), std::move(acknowledge), std::move(action),
            m_Sync, std::move(reset));
        // The copy shares its state with the object kept in m_Handshakes, so GetHandshake shows
        // the progress of the operation that is polled.
        m_Operations[index] = *operation;
        m_Handshakes[index] = std::move(operation);
    } catch (const InvalidWordIndex&) {
        // The request word is missing: the request is never served.
        m_Operations[index] = DummyModifier();
    }
}

void ControlModifierHalyard::BuildOperations()
{
    // Gives each slot something callable before the real operations are built.
    m_Operations.fill(DummyModifier());
    // The handlers capture these two copies by value. The services and the status writer are
    // captured as raw pointers instead, which hold because this modifier has a share in both.
    const Control control = *m_Control;
    const Status status = *m_Status;
    HandshakeServicesAbs* services = m_Services.get();
    StatusSync* sync = m_Sync.get();
    using Completion = OperationWithHandshake::Completion;

    // Each action's finished report, posted to the GUI thread; a failed read still completes.
    const auto posting = [services](const char* what, const Completion& completion,
                                    std::function<void()> after = {}) {
        // The returned callback keeps the pointer to the name, so callers must pass text that
        // outlives the request, such as a literal.
        return [services, what, completion, after](bool ok) {
            if (!ok) {
                services->ReportFailure(std::string("PLC request ") + what + " failed");
            }
            // The completion is queued ahead of the follow-up, and both are queued after a failure
            // too. A failed read therefore still lets the PLC see its acknowledge bit reset.
            services->Post(completion);
            if (after) {
                services->Post(after);
            }
        };
    };

    Build(
        0, [control] { return control.ScreenChangeRequest(); },
        [status](bool on) { status.ScreenChangeAck(on); },
        [control, services](const Completion& completion) {
            services->ChangeScreen(control.Read(1), completion);
        });
    Build(
        1, [control] { return control.ErrorRefreshRequest(); },
        [status](bool on) { status.ErrorRefreshAck(on); },
        [sync, services, posting](const Completion& completion) {
            // The proxy is fetched when the request is served, so one replaced through SetProxy is
            // picked up without rebuilding the operations.
            services->StartErrorRefresh(sync->GetProxy(),
                                        posting("ErrorRefresher", completion,
                                                [services] { services->RefreshAlarmStatus(); }));
        });
    Build(
        2, [control] { return control.DateTimeSyncReadRequest(); },
        [status](bool on) { status.DateTimeSyncReadAck(on); },
        [this, services](const Completion& completion) {
            // A refused clock leaves the acknowledge set: the PLC's sign of failure.
            if (!m_DateTime.Read()) {
                services->ReportFailure(
                    "PLC request DateTimeSyncRead failed: the PLC date/time could not be read "
                    "or the panel clock could not be set");
                return;
            }
            // Runs inside the poll that started the action. The acknowledge bit has gone out by
            // then and is reset when the PLC drops its request.
            completion();
        });
    Build(
        3, [control] { return control.DateTimeSyncWriteRequest(); },
        [status](bool on) { status.DateTimeSyncWriteAck(on); },
        [this, control, services](const Completion& completion) {
            // The cycle as the project set it after the areas were made.
            const auto result = DateTimeWriter::Instance().Start(m_Control->GetLifeTimeCycle(),
                                                                 m_DateTime, control);
            // A writer that is already running counts as success.
            if (result == DateTimeWriter::StartResult::Failed) {
                services->ReportFailure(
                    "PLC request DateTimeSyncWrite failed: the date/time writer could not start");
                return;
            }
            // Completes as soon as the writer runs, without waiting for a first write. The PLC has
            // to hold its request for as long as it wants the time written, because the writer
            // ends when the request falls.
            completion();
        });
    Build(
        4, [control] { return control.DataSyncRequest(); },
        [status](bool on) { status.DataSyncAck(on); },
        [services, posting](const Completion& completion) {
            services->StartDataSync(posting("DataSync", completion));
        });
    Build(
        5, [control] { return control.RecipeLoadRequest(); },
        [status](bool on) { status.RecipeLoadAck(on); },
        [control, status, services](const Completion& completion) {
            const std::uint16_t word = control.Read(5);
            // The low four bits hold the recipe and the upper twelve the entry: 0x0123 means
            // recipe 3, entry 18. That limits recipes to 0 to 15 and entries to 0 to 4095.
            const auto recipe = static_cast<std::uint16_t>(word & 0x000F);
            const auto entry = static_cast<std::uint16_t>(word >> 4);
            if (!services->HasRecipe(recipe)) {
                services->ReportFailure("PLC request RecipeLoad failed: recipe " +
                                        std::to_string(recipe) + " is not defined");
                // Returning without the completion leaves the acknowledge bit set, even after the
                // PLC withdraws the request.
                return;
            }
            // The echo goes out with the acknowledge's reset at the latest.
            status.SetBitField(5, 4, 15, entry);
            status.SetBitField(5, 0, 3, recipe);
            if (!services->LoadRecipeEntry(recipe, entry, completion)) {
                services->ReportFailure("PLC request RecipeLoad failed: entry " +
                                        std::to_string(entry) + " of recipe " +
                                        std::to_string(recipe) + " could not be loaded");
            }
        });
    Build(
        6, [control] { return control.StringSyncRequest(); },
        [status](bool on) { status.StringSyncAck(on); },
        [sync, services, posting](const Completion& completion) {
            services->StartReadAllStrings(sync->GetProxy(), posting("StringSync", completion));
        });
    Build(
        7, [control] { return control.FuncExecuteRequest(); },
        [status](bool on) { status.FuncExecuteAck(on); },
        [control, status, services](const Completion& completion) {
            // Bit 14 of word 2 carries the value: 0x4000 gives 1. It is read once here along with
            // words 3 to 5, so the echo, the log and the call all use the same values even if the
            // PLC changes the area meanwhile.
            const bool valueBit = ((control.Read(2) >> 14) & 1u) != 0;
            const std::uint16_t number = control.Read(3);
            const std::uint16_t first = control.Read(4);
            const std::uint16_t second = control.Read(5);
            status.SetWord(3, number);
            status.SetWord(4, first);
            status.SetWord(5, second);
            status.MirrorFuncExecuteBit14(valueBit);
            HALYARD_LOG(kc::Logger::Log::Info, "CS")
                << "PLC function execution: function " << number << " (" << first << ", " << second
                << ", value " << (valueBit ? 1 : 0) << ")" << std::endl;
            if (!services->ExecuteFunction(number, SF::Param::FromValue(9, first),
                                           SF::Param::FromValue(9, second), valueBit ? 1 : 0,
                                           completion)) {
                services->ReportFailure("PLC request FuncExecute failed: function " +
                                        std::to_string(number) + " cannot be executed");
            }
        },
        [status] {
            // Clears the echoed number and parameters before the acknowledge bit falls, so the PLC
            // sees both in a single write.
            status.SetWord(3, 0);
            status.SetWord(4, 0);
            status.SetWord(5, 0);
        });
}
void ControlModifierHalyard::OnUpdate(DataModel::DataAbs* data)
{
    // An update without data starts no poll.
    if (data != nullptr) {
        RunOperations();
    }
}

void ControlModifierHalyard::RunOperations()
{
    // Index into OperationNames; the touch lock runs between the data sync and the recipe load.
    static constexpr int Order[] = {1, 2, 3, 0, 4, -1, 5, 6, 7};
    for (const int index : Order) {
        const char* name = index < 0 ? "TouchLock" : OperationNames[index];
        // The try block sits inside the loop so that an exception ends one operation's poll and
        // the next still gets its turn.
        try {
            if (index < 0) {
                m_TouchLock();
            } else {
                m_Operations[index]();
            }
        } catch (const InvalidWordIndex&) {
            // A word the areas lack ends that operation's poll quietly.
        } catch (const std::exception& error) {
            LogFailure(name, error);
            if (m_Services) {
                m_Services->ReportFailure(std::string("PLC request ") + name +
                                          " failed: " + error.what());
            }
        } catch (...) {
            HALYARD_LOG(kc::Logger::Log::Error, "CS")
                << "control/status operation " << name << " failed" << std::endl;
        }
    }
}

void ControlModifierHalyard::SetProxy(const kc::CommunicationProxy& proxy)
{
    // Both holders need the new proxy: the first serves the status writes and the reads started by
    // requests, the second the date/time transfers, including those of the writer thread.
    m_Sync->SetProxy(proxy);
    m_DateTime.SetProxy(proxy);
}

ControlModifierHWS::ControlModifierHWS(const Control& control, TouchSource touch,
                                       Tiller::Utility::TaskQueueAbs* queue)
    : ControlModifier(queue), m_TouchLock(control, std::move(touch))
{}

void ControlModifierHWS::OnUpdate(DataModel::DataAbs* data)
{
    if (data == nullptr) {
        return;
    }
    // There are no services to report to here, so a failure goes to the log, and an area without
    // the request word is passed over silently.
    try {
        m_TouchLock();
    } catch (const InvalidWordIndex&) {
    } catch (const std::exception& error) {
        LogFailure("TouchLock", error);
    }
}

} // namespace Tag::CS::detail
