#include <plc/ControlModifiers.h>

#include <app/TouchManager.h>

#include <util/LogSetup.h>
#include <util/ThreadBase.h>

#include <exception>

namespace Tag::CS::detail {

namespace {

// The immediate status write leaves the PLC this long before the next request.
constexpr std::uint32_t StatusWritePauseMs = 2;

void LogFailure(const char* name, const std::exception& error)
{
    HALYARD_LOG(kc::Logger::Log::Error, "CS")
        << "control/status operation " << name << " failed: " << error.what() << std::endl;
}

} // namespace

bool DateTimeAccess::Read() const
{
    if (!m_DateTime || !m_Proxy.PriorityReadSync(m_DateTime->GetDataList())) {
        return false;
    }
    return m_DateTime->SetClock();
}

bool DateTimeAccess::Write() const
{
    if (!m_DateTime || !m_DateTime->GetClock()) {
        return false;
    }
    return m_Proxy.PriorityWriteSync(m_DateTime->GetDataList());
}

void StatusBitSetterAndSyncer::operator()(bool value) const
{
    m_Setter(value);
    m_Proxy->PriorityWriteSync(*m_StatusList);
    Tiller::Utility::SleepMs(StatusWritePauseMs);
}

void TouchLockWatcher::operator()()
{
    const bool request = m_Control.TouchLockRequest();
    if (request == m_Last) {
        return;
    }
    m_Last = request;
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

const std::array<const char*, ControlModifierHalyard::OperationCount>
    ControlModifierHalyard::OperationNames = {
        "ScreenChanger", "ErrorRefresher", "DateTimeSyncRead", "DateTimeSyncWrite",
        "DataSync",      "RecipeLoad",     "StringSync",       "FuncExecute"};

ControlModifierHalyard::ControlModifierHalyard(const Control& control, const Status& status,
                                               const std::unique_ptr<PlcDateTime::Value>& dateTime,
                                               const kc::CommunicationProxy& proxy,
                                               TouchSource touch,
                                               Tiller::Utility::TaskQueueAbs* queue)
    : ControlModifier(queue), m_Control(&control), m_Status(&status), m_Proxy(proxy),
      m_DateTime(proxy, dateTime),
      m_RecipeBusy([status](bool on) { status.RecipeLoadAck(on); }, &m_Proxy, &m_StatusList),
      m_TouchLock(control, std::move(touch))
{
    BuildOperations();
}

// The operations go from the last to the first, before the list and the proxies.
ControlModifierHalyard::~ControlModifierHalyard()
{
    for (auto it = m_Operations.rbegin(); it != m_Operations.rend(); ++it) {
        *it = nullptr;
    }
}

void ControlModifierHalyard::BuildOperations()
{
    for (unsigned i = 0; i < m_Status->GetWordCount(); ++i) {
        m_StatusList.push_back(m_Status->GetWord(i).GetData());
    }
    // The handshakes that serve the requests take these places; until one does, its request
    // is not served.
    m_Operations.fill(DummyModifier());
}

void ControlModifierHalyard::OnUpdate(DataModel::DataAbs* data)
{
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
        } catch (...) {
            HALYARD_LOG(kc::Logger::Log::Error, "CS")
                << "control/status operation " << name << " failed" << std::endl;
        }
    }
}

void ControlModifierHalyard::SetProxy(const kc::CommunicationProxy& proxy)
{
    m_Proxy = proxy;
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
    try {
        m_TouchLock();
    } catch (const InvalidWordIndex&) {
    } catch (const std::exception& error) {
        LogFailure("TouchLock", error);
    }
}

} // namespace Tag::CS::detail
