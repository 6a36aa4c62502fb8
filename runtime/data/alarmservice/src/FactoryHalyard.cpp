/*
 * Builds the alarm service for a runtime in one of three setups and installs it as the runtime's
 * alarm sink. The setups share one base: a history memory goes into a History, which joins a file
 * saver and the tag values in a ServiceBackend. FactoryHalyard and FactoryHalyardDaemon work on
 * flash memory and differ in the sender they give to ServiceHalyard; FactoryHWS uses a null memory
 * and a client that fetches the history from the daemon. A null service means the flash memory
 * could not be set up, and SetUpAlarmSink turns that into a shut-down.
 */
#include <alarmservice/AlarmExchangeDaemon.h>
#include <alarmservice/AlarmExchangeHWS.h>
#include <alarmservice/FactoryHalyard.h>
#include <alarmservice/ServiceHalyard.h>

#include <alarms/AlarmExceptions.h>
#include <alarms/AlarmTextService.h>
#include <alarms/FileSaver.h>
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>
#include <alarms/History.h>
#include <alarms/RpcHalyard.h>
#include <alarms/ScreenChanger.h>
#include <alarms/ServiceBackend.h>

#include <app/Runtime.h>
#include <services/RuntimeExceptions.h>
#include <services/SystemMessages.h>
#include <tags/ValueManager.h>
#include <util/StringMap.h>

namespace Alarm {

namespace {

// Alarm definitions are the tag definitions of this status kind.
constexpr std::uint8_t AlarmTagStatus = 1;
constexpr std::uint32_t HistoryFullSystemValue = 130;

// The texts and display formats of the runtime's tables, for the text service.
class RuntimeTextSources : public AlarmTextSource, public TagFormatLookup
{
public:
    explicit RuntimeTextSources(Runtime& runtime) : m_Runtime(runtime) {}

    std::string GetAlarmText(std::uint32_t textId) const override { return Text(textId); }
    std::string GetProjectText(std::uint32_t textId) const override { return Text(textId); }
    bool Find(const Tag::Value& tag, std::uint16_t& entry, std::uint8_t& kind) const override
    {
        return m_Runtime.LookupTagRef(&tag, entry, kind);
    }

private:
    // Alarm and project texts come from the same table, so equal ids give equal texts. A runtime
    // without a table yields an empty string and no error.
    std::string Text(std::uint32_t textId) const
    {
        Tiller::Utility::StringMap* table = m_Runtime.GetTextTable();
        return table != nullptr ? table->Get(textId) : std::string();
    }

    Runtime& m_Runtime;
};

// Owns the sources it reads, so that nothing outside has to keep them alive.
class RuntimeAlarmTextService final : private RuntimeTextSources, public AlarmTextService
{
public:
    // Bases are built in the order they are listed, so RuntimeTextSources has to stay in front:
    // AlarmTextService receives references to it and must find it constructed. On destruction it
    // also outlives its user.
    explicit RuntimeAlarmTextService(Runtime& runtime)
        : RuntimeTextSources(runtime), AlarmTextService(*this, *this, &runtime.GetFormatTable())
    {}
};

// A runtime that does not know this system value makes the lookup throw; the backend is then built
// with a null tag, and start-up goes on.
Tag::Value* HistoryFullTag(const Runtime& runtime)
{
    try {
        return runtime.GetSystemValue(HistoryFullSystemValue);
    } catch (const UnkownSystemValueID&) {
        return nullptr;
    }
}

std::shared_ptr<FlashHistoryAbs> MakeFlashHistory(Runtime& runtime, Tag::ValueManager* values,
                                                  std::uint32_t firstAlarmTagId)
{
    auto flash = std::make_shared<HalyardFlash>();
    const bool eraseAtStart = runtime.GetEraseAlarmHistoryAtStart();
    // The status is queried only when an erase is due. A non-zero status gives up before
    // FlashHistory is built, and no message is posted from here.
    if (eraseAtStart && flash->QueryStatus() != 0) {
        return nullptr;
    }
    std::shared_ptr<FlashHistory> memory;
    try {
        memory = std::make_shared<FlashHistory>(flash, values, firstAlarmTagId);
    } catch (const Exception& error) {
        // The null returned next travels through Create to SetUpAlarmSink, which throws
        // ShutDownError, so start-up does not go on with half a service.
        SystemMessage::PostError(error.what(), SystemMessage::Action::Abort);
        return nullptr;
    }
    if (eraseAtStart) {
        // Erasing goes through the finished FlashHistory, so its constructor has to succeed even
        // when the old content is about to be dropped.
        memory->EraseAll();
    }
    return memory;
}

// The parts every alarm factory makes over its history memory.
struct CommonParts
{
    std::shared_ptr<AlarmTextService> texts;
    std::shared_ptr<ServiceBackend> backend;
    std::uint32_t firstAlarmTagId = 0;
};

std::uint32_t FirstAlarmTagId(Runtime& runtime)
{
    return runtime.GetFirstOfStatus(AlarmTagStatus);
}

// The order follows the dependencies: the saver needs the texts, and the backend needs history and
// saver. The memory is moved into the history, leaving the caller's pointer empty. The first alarm
// tag id is kept in the parts because the RPC classes must count from the same base as the
// backend.
CommonParts MakeCommonParts(Runtime& runtime, std::shared_ptr<FlashHistoryAbs> memory)
{
    Tag::ValueManager* values = Tag::ValueManager::Instance();
    CommonParts parts;
    parts.firstAlarmTagId = FirstAlarmTagId(runtime);
    parts.texts = std::make_shared<RuntimeAlarmTextService>(runtime);
    auto history =
        std::make_shared<History>(std::move(memory), runtime.GetStatusCount(AlarmTagStatus),
                                  runtime.GetAlarmServiceSetting());
    auto saver = std::make_shared<FileSaver>(parts.texts,
                                             MakeExportPathConfiner(runtime.GetExportDirectory()));
    parts.backend = std::make_shared<ServiceBackend>(
        history, saver, values, parts.firstAlarmTagId, runtime.GetConfirmActiveAlarms(),
        runtime.GetStateValueB(), HistoryFullTag(runtime));
    parts.backend->SetRecordCallback(ScreenChanger(runtime));
    return parts;
}

std::shared_ptr<FlashHistoryAbs> MakeFlashHistory(Runtime& runtime)
{
    return MakeFlashHistory(runtime, Tag::ValueManager::Instance(), FirstAlarmTagId(runtime));
}

} // namespace

std::shared_ptr<ServiceAbs> FactoryHalyard::Create(Runtime& runtime)
{
    std::shared_ptr<FlashHistoryAbs> memory = MakeFlashHistory(runtime);
    if (memory == nullptr) {
        return nullptr;
    }
    CommonParts parts = MakeCommonParts(runtime, std::move(memory));
    // ServiceHalyard uses its sender without a null check, so a setup without a link gets an
    // RpcHalyardNull, not an empty pointer.
    return std::make_shared<ServiceHalyard>(parts.backend, parts.texts,
                                            std::make_shared<RpcHalyardNull>());
}

FactoryHalyardDaemon::FactoryHalyardDaemon(std::shared_ptr<H2H::RpcClient> endpoint,
                                           Tiller::Utility::TaskQueueAbs* queue)
    : m_Endpoint(std::move(endpoint)), m_Queue(queue)
{}

std::shared_ptr<ServiceAbs> FactoryHalyardDaemon::Create(Runtime& runtime)
{
    std::shared_ptr<FlashHistoryAbs> memory = MakeFlashHistory(runtime);
    if (memory == nullptr) {
        return nullptr;
    }
    CommonParts parts = MakeCommonParts(runtime, std::move(memory));
    auto sender = std::make_shared<RpcHalyard>(m_Endpoint, parts.firstAlarmTagId);
    // Handler and sender need each other: the handler replies through the sender, and the sender
    // registers the handler. So the sender is made first and receives the handler afterwards.
    // Handler and service share one backend, so requests from stations and local changes act on
    // the same history.
    sender->SetHandler(std::make_shared<RpcServiceHandlerHalyard>(parts.backend, sender,
                                                                  parts.firstAlarmTagId, m_Queue));
    return std::make_shared<ServiceHalyard>(parts.backend, parts.texts, sender, m_Queue);
}

FactoryHWS::FactoryHWS(std::shared_ptr<H2H::RpcClient> endpoint,
                       Tiller::Utility::TaskQueueAbs* queue)
    : m_Endpoint(std::move(endpoint)), m_Queue(queue)
{}

std::shared_ptr<ServiceAbs> FactoryHWS::Create(Runtime& runtime)
{
    // No flash is involved, so there is no null result to check as in the other factories. Failure
    // shows up differently here: the ServiceHWS constructor throws when the history cannot be
    // fetched.
    CommonParts parts = MakeCommonParts(runtime, std::make_shared<FlashHistoryNull>());
    auto client =
        std::make_shared<RpcHWS>(m_Endpoint, parts.firstAlarmTagId, parts.backend->GetValues());
    // Registered before the history is fetched: no push after the fetch is missed.
    client->SetHandler(
        std::make_shared<RpcServiceHandlerHWS>(parts.backend, parts.firstAlarmTagId, m_Queue));
    return std::make_shared<ServiceHWS>(parts.backend, parts.texts, client);
}

// Exceptions from Create, such as GettingHistoryFailed, pass through unchanged. In either failure
// SetAlarmSink is not reached, so the runtime keeps whatever sink it had.
void SetUpAlarmSink(Runtime& runtime, FactoryAbs& factory)
{
    std::shared_ptr<ServiceAbs> service = factory.Create(runtime);
    if (service == nullptr) {
        throw ShutDownError();
    }
    runtime.SetAlarmSink(std::move(service));
}

} // namespace Alarm
