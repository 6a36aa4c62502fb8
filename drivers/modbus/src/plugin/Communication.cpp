#include "Communication.h"

#include "Executor.h"

#include <modbus/AsciiTransport.h>
#include <modbus/BadTagAddressCast.h>
#include <modbus/RtuTransport.h>
#include <modbus/TransportCreator.h>
#include <protocols/SerialPortAbs.h>

#include <core/CommunicationName.h>
#include <core/tag/RegistrationBlocks.h>
#include <core/tag/SpecialTag.h>
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <logger/Logger.h>
#include <logger/OutputPolicy.h>

#include <exception>
#include <typeinfo>

namespace kc::Core {

namespace {
class DriverMessage : public kc::Error::MessageAbs
{
public:
    explicit DriverMessage(const std::string& text)
        : kc::Error::MessageAbs(static_cast<kc::Error::ECL>(2), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, text);
    }
};
} // namespace

class ErrorMsg_E_COMMUNICATION_CANNOT_CREATE_COMMADAPTER__Class : public DriverMessage
{
public:
    ErrorMsg_E_COMMUNICATION_CANNOT_CREATE_COMMADAPTER__Class()
        : DriverMessage("Cannot create the communication adapter.")
    {}
};

class ErrorMsg_E_SCHEDULER_CREATION_FAILED__Class : public DriverMessage
{
public:
    ErrorMsg_E_SCHEDULER_CREATION_FAILED__Class()
        : DriverMessage("Cannot create the scheduler object.")
    {}
};

} // namespace kc::Core

namespace kc::Driver::Modbus {

namespace {

// Answers a request that never reaches the scheduler: the completion runs once, here.
bool AnswerAtOnce(const kc::Core::Completion& completion, bool result)
{
    if (completion) {
        completion(result);
    }
    return result;
}

constexpr const char* Channel = "Comm";

bool InfoLogged()
{
    return kc::Logger::OutputPolicy::Dynamic::IsOpen() &&
           kc::Logger::detail::Passes(kc::Logger::Log::Info, Channel);
}

// The special tags this driver serves; a data object of another type is refused.
class SpecialTagVisitor final : public kc::Core::Tag::Special::VisitorAbs
{
public:
    explicit SpecialTagVisitor(SpecialTagBlock& block) : m_Block(block) {}

    bool Visit(const kc::Core::Tag::Special::ServedValuesTag& tag) override
    {
        auto* data = dynamic_cast<DataModel::Data<unsigned int>*>(tag.GetData());
        if (data == nullptr) {
            return false;
        }
        m_Block.SetServed(data);
        return true;
    }
    bool Visit(const kc::Core::Tag::Special::FailedValuesTag& tag) override
    {
        auto* data = dynamic_cast<DataModel::Data<unsigned int>*>(tag.GetData());
        if (data == nullptr) {
            return false;
        }
        m_Block.SetFailed(data);
        return true;
    }
    bool Visit(const kc::Core::Tag::Special::NameTag& tag) override
    {
        auto* data = dynamic_cast<DataModel::Data<DataModel::String>*>(tag.GetData());
        if (data == nullptr) {
            return false;
        }
        m_Block.SetNameData(data);
        return true;
    }
    bool Visit(const kc::Core::Tag::Special::CommunicationStateTag& tag) override
    {
        auto* data = dynamic_cast<DataModel::Data<bool>*>(tag.GetData());
        if (data == nullptr) {
            return false;
        }
        m_Block.SetState(data);
        return true;
    }
    bool VisitOther(const kc::Core::Tag::Special::Base&) override { return false; }

private:
    SpecialTagBlock& m_Block;
};

// Logs every published message into the file logger.
class ErrorReporter final : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        if (message) {
            KC_LOG(kc::Logger::Log::Error, Channel) << message->GetMessageW() << "\n";
        }
    }
};

// Runs on the scheduler thread at the start of its next turn: connects the stations so that an
// unreachable PLC shows in the communication-state tag before any request is made.
class BackgroundConnect final : public CommunicationImpl::AO::RunnerType::Command
{
public:
    BackgroundConnect(std::shared_ptr<ClientAdapter> client, std::set<uint8_t> stations)
        : m_Client(std::move(client)), m_Stations(std::move(stations))
    {}
    void Execute(CommunicationImpl::AO::RunnerType&) override
    {
        m_Client->ConnectStations(m_Stations);
    }

private:
    std::shared_ptr<ClientAdapter> m_Client;
    std::set<uint8_t> m_Stations;
};

CommunicationImpl::BoolFuture ReadyFuture()
{
    Tiller::Utility::Promise<bool> promise;
    promise.SetValue(true);
    return promise.GetFuture();
}

} // namespace

CommunicationImpl::CommunicationImpl(Variant variant) : m_Variant(variant) {}

CommunicationImpl::~CommunicationImpl()
{
    // Whatever the scheduler thread waits for (a connect, a retry pause, an answer) ends now, so
    // the join below is short even with a PLC that refuses or never answers.
    if (m_TransportCreator) {
        m_TransportCreator->Stop();
    }
    if (m_ErrorLog) {
        kc::Error::Manager::Instance().UnregisterObserver(m_ErrorLog);
    }
    {
        // The data objects may be gone already, so they are not touched: they hold the observers
        // weakly, and a disconnected observer forwards nothing.
        std::lock_guard lock(m_WriteObserversMutex);
        for (const auto& entry : m_WriteObservers) {
            entry.second->Disconnect();
        }
        m_WriteObservers.clear();
    }
    m_Scheduler.reset();
}

bool CommunicationImpl::Execute(const kc::Core::Command::Abs& command)
{
    CommandExecutor executor(*this);
    return command.Accept(executor);
}

int CommunicationImpl::Init(kc::Core::ConnectionProperties& properties)
{
    const int result = DoInit(properties);
    if (result != 0) {
        m_ErrorProxy.AddPrefixToMessage(result);
    }
    return result;
}

int CommunicationImpl::DoInit(kc::Core::ConnectionProperties& properties)
{
    std::string name;
    if (const int error = kc::Core::Parameter::detail::ExtractCommunicationName(properties, name);
        error != 0) {
        return error;
    }
    m_ErrorProxy.SetPrefix(name);
    m_Block.SetName(name);

    if (const int error = ReadParameters(properties, m_Variant, m_Parameters); error != 0) {
        return error;
    }

    if (m_Parameters.LogOutputFilename && !m_Parameters.LogOutputFilename->empty()) {
        kc::Core::Command::OpenLogFile open;
        open.specification = *m_Parameters.LogOutputFilename;
        Execute(open);
        if (m_Parameters.LogLevel) {
            kc::Core::Command::SetLogLevel level;
            level.level = *m_Parameters.LogLevel;
            Execute(level);
        }
        if (m_Parameters.LogCommError.value_or(false)) {
            Execute(kc::Core::Command::EnableErrorLogInFileLogger());
        }
    }

    const std::string printOut = PrintParameters(m_Parameters, m_Variant);
    if (InfoLogged()) {
        KC_LOG(kc::Logger::Log::Info, Channel) << printOut;
    }

    m_TransportCreator = MakeTransportCreator();
    m_Client = std::make_shared<ClientAdapter>(
        m_TransportCreator, m_Parameters.Endianness == kc::Core::Endianness::Big ? 1 : 0, m_Block);
    if (!m_Client) {
        return kc::Error::Manager::Instance().Add(
            std::make_shared<
                kc::Core::ErrorMsg_E_COMMUNICATION_CANNOT_CREATE_COMMADAPTER__Class>());
    }

    auto runner = std::make_shared<AO::RunnerType>(m_Client, m_ErrorProxy);
    runner->PushCommand(
        std::make_shared<AO::RunnerType::SetBreakTimeCommand>(m_Parameters.BreakTime));
    runner->PushCommand(
        std::make_shared<AO::RunnerType::SetMinCycleTimeCommand>(m_Parameters.MinCycleTime));
    if (m_Parameters.LogEfficiency) {
        runner->PushCommand(std::make_shared<AO::RunnerType::ActivateEfficiencyLoggingCommand>(
            m_Parameters.LogEfficiency_BufferEntrySize));
    }
    m_Runner = runner;
    m_Scheduler = std::make_shared<AO>(runner);
    if (!m_Scheduler) {
        return kc::Error::Manager::Instance().Add(
            std::make_shared<kc::Core::ErrorMsg_E_SCHEDULER_CREATION_FAILED__Class>());
    }
    m_Scheduler->SetName(name);
    return 0;
}

std::shared_ptr<TransportCreatorAbs> CommunicationImpl::MakeTransportCreator() const
{
    const Parameters& p = m_Parameters;
    if (!IsSerial(m_Variant)) {
        return std::make_shared<TcpTransportCreator>(p.IPAddress, p.PortNumber, p.AddressOffset,
                                                     p.Twisted, m_Variant == Variant::Lyra,
                                                     p.DeviceKey.value_or(std::string()));
    }
    SerialSettings settings;
    settings.StopBits = p.StopBits;
    settings.AddressOffset = p.AddressOffset;
    settings.Parity = p.Parity;
    settings.Baudrate = static_cast<int32_t>(p.Baudrate);
    settings.Twisted = p.Twisted;
    settings.BitMode = p.BitMode;
    settings.Com = p.COM;
    settings.ReadTimeout = p.ReadTimeout;
    settings.Retries = p.Retries;
    settings.WriteRequestIntermission = static_cast<int32_t>(p.WriteRequestIntermission);
    if (m_Variant == Variant::Rtu) {
        return std::make_shared<detail::SerialTransportCreator<RtuTransport>>(settings);
    }
    return std::make_shared<detail::SerialTransportCreator<AsciiTransport>>(settings);
}

void CommunicationImpl::SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>& manager)
{
    m_ManagerHandle = manager;
}

bool CommunicationImpl::PriorityRequest(const kc::Core::DataList& list, bool sync, bool read,
                                        const kc::Core::Completion& completion)
{
    if (!m_Enabled.load() || !m_Scheduler) {
        return AnswerAtOnce(completion, false);
    }
    if (list.empty()) {
        return AnswerAtOnce(completion, true);
    }
    if (!sync) {
        read ? m_Scheduler->Read(list, completion) : m_Scheduler->Write(list, completion);
        return true;
    }
    auto future = read ? m_Scheduler->Read(list, {}) : m_Scheduler->Write(list, {});
    return future->Get();
}

bool CommunicationImpl::PriorityReadSync(const kc::Core::DataList& list)
{
    return PriorityRequest(list, true, true, {});
}
bool CommunicationImpl::PriorityReadAsync(const kc::Core::DataList& list,
                                          kc::Core::Completion completion)
{
    return PriorityRequest(list, false, true, completion);
}
bool CommunicationImpl::PriorityWriteSync(const kc::Core::DataList& list)
{
    return PriorityRequest(list, true, false, {});
}
bool CommunicationImpl::PriorityWriteAsync(const kc::Core::DataList& list,
                                           kc::Core::Completion completion)
{
    return PriorityRequest(list, false, false, completion);
}

bool CommunicationImpl::RegisterTag(const kc::Core::Tag::Special::Base& tag)
{
    SpecialTagVisitor visitor(m_Block);
    return tag.Accept(visitor);
}

bool CommunicationImpl::RegisterTag(const kc::Core::AddressedTag& tag)
{
    if (!m_Scheduler) {
        return false;
    }
    Scheduler::Container records;
    try {
        records = BuildLeafRecords(tag, m_Parameters.StructElementAlignment);
    } catch (const kc::Core::TagAddress::bad_tag_address_cast&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    {
        std::lock_guard lock(m_StationsMutex);
        for (const auto& record : records) {
            if (record.GetAddress()) {
                m_Stations.insert(record.GetAddress()->GetRemoteIp3());
            }
        }
    }
    kc::Core::Blocks::MergeIntoBlocks(records);
    m_Scheduler->RegisterTag(records);
    std::lock_guard lock(m_WriteObserversMutex);
    for (const auto& record : records) {
        if (!kc::Core::IO::Has(record.GetIOMode(), kc::Core::IO::Write) || !record.GetValue()) {
            continue;
        }
        for (const auto& entry : record.GetValue()->GetEntries()) {
            if (entry.second) {
                DataModel::DataAbs* data = entry.second->GetData();
                const auto [slot, added] = m_WriteObservers.try_emplace(
                    data, std::make_shared<WriteObserver>(entry.second, m_Scheduler));
                if (added) {
                    data->AttachObserver(slot->second);
                }
            }
        }
    }
    return true;
}

void CommunicationImpl::RegistrationFinished()
{
    if (m_Scheduler) {
        m_Scheduler->RegistrationFinished();
    }
}

bool CommunicationImpl::Subscribe(const kc::Core::DataList& subscribe,
                                  const kc::Core::DataList& unsubscribe,
                                  kc::Core::Completion completion)
{
    if (subscribe.empty() && unsubscribe.empty()) {
        return AnswerAtOnce(completion, true);
    }
    if (!m_Scheduler) {
        return AnswerAtOnce(completion, false);
    }
    return m_Scheduler->ChangeSubscription(subscribe, unsubscribe, std::move(completion));
}

bool CommunicationImpl::Subscribe(const kc::Core::DataList& list, kc::Core::Completion completion)
{
    if (list.empty()) {
        return AnswerAtOnce(completion, true);
    }
    if (!m_Scheduler) {
        return AnswerAtOnce(completion, false);
    }
    return m_Scheduler->Subscribe(list, std::move(completion));
}

bool CommunicationImpl::UnSubscribe(const kc::Core::DataList& list, kc::Core::Completion completion)
{
    if (list.empty()) {
        return AnswerAtOnce(completion, true);
    }
    if (!m_Scheduler) {
        return AnswerAtOnce(completion, false);
    }
    return m_Scheduler->Unsubscribe(list, std::move(completion));
}

bool CommunicationImpl::UnSubscribeAll()
{
    return m_Scheduler ? m_Scheduler->UnsubscribeAll() : false;
}

CommunicationImpl::BoolFuture CommunicationImpl::SetEnabled(bool enabled, uint32_t delaySeconds)
{
    if (m_Enabled.load() == enabled) {
        return ReadyFuture();
    }
    m_Enabled.exchange(enabled);
    if (InfoLogged()) {
        KC_LOG(kc::Logger::Log::Info, Channel)
            << m_Block.GetName() << ": " << (enabled ? "Enable" : "Disable") << " communication\n";
    }
    if (!m_Scheduler) {
        return ReadyFuture();
    }
    if (!enabled) {
        return m_Scheduler->Deactivate(delaySeconds);
    }
    // Pushed ahead of the activation message, so the turn that follows the activation runs it
    // even when the scheduler thread is waiting for messages.
    if (m_Runner && m_Client) {
        std::set<uint8_t> stations;
        {
            std::lock_guard lock(m_StationsMutex);
            stations = m_Stations;
        }
        m_Runner->PushCommand(std::make_shared<BackgroundConnect>(m_Client, std::move(stations)));
    }
    return m_Scheduler->Activate(delaySeconds);
}

CommunicationImpl::WriteObserver* CommunicationImpl::FindWriteObserver(DataModel::DataAbs* data)
{
    std::lock_guard lock(m_WriteObserversMutex);
    auto found = m_WriteObservers.find(data);
    return found != m_WriteObservers.end() ? found->second.get() : nullptr;
}

void CommunicationImpl::EnableErrorLog()
{
    if (m_ErrorLog) {
        return;
    }
    m_ErrorLog = std::make_shared<ErrorReporter>();
    kc::Error::Manager::Instance().RegisterObserver(m_ErrorLog);
}

} // namespace kc::Driver::Modbus
