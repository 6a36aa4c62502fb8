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
    explicit RuntimeAlarmTextService(Runtime& runtime)
        : RuntimeTextSources(runtime), AlarmTextService(*this, *this, &runtime.GetFormatTable())
    {}
};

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
    if (eraseAtStart && flash->QueryStatus() != 0) {
        return nullptr;
    }
    std::shared_ptr<FlashHistory> memory;
    try {
        memory = std::make_shared<FlashHistory>(flash, values, firstAlarmTagId);
    } catch (const Exception& error) {
        SystemMessage::PostError(error.what(), SystemMessage::Action::Abort);
        return nullptr;
    }
    if (eraseAtStart) {
        memory->EraseAll();
    }
    return memory;
}

} // namespace

std::shared_ptr<ServiceAbs> FactoryHalyard::Create(Runtime& runtime)
{
    Tag::ValueManager* values = Tag::ValueManager::Instance();
    const std::uint32_t definitionCount = runtime.GetStatusCount(AlarmTagStatus);
    const std::uint32_t firstAlarmTagId = runtime.GetFirstOfStatus(AlarmTagStatus);

    std::shared_ptr<FlashHistoryAbs> memory = MakeFlashHistory(runtime, values, firstAlarmTagId);
    if (memory == nullptr) {
        return nullptr;
    }
    auto texts = std::make_shared<RuntimeAlarmTextService>(runtime);

    auto history =
        std::make_shared<History>(memory, definitionCount, runtime.GetAlarmServiceSetting());
    auto saver =
        std::make_shared<FileSaver>(texts, MakeExportPathConfiner(runtime.GetExportDirectory()));
    auto backend = std::make_shared<ServiceBackend>(
        history, saver, values, firstAlarmTagId, runtime.GetConfirmActiveAlarms(),
        runtime.GetStateValueB(), HistoryFullTag(runtime));
    backend->SetRecordCallback(ScreenChanger(runtime));

    return std::make_shared<ServiceHalyard>(backend, texts, std::make_shared<RpcHalyardNull>());
}

void SetUpAlarmSink(Runtime& runtime, FactoryAbs& factory)
{
    std::shared_ptr<ServiceAbs> service = factory.Create(runtime);
    if (service == nullptr) {
        throw ShutDownError();
    }
    runtime.SetAlarmSink(std::move(service));
}

} // namespace Alarm
