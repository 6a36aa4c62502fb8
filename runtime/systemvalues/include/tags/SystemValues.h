// The system values: tags whose content the runtime produces itself (versions, disk and memory
// figures, display size, screen and language names, communication states, web users), and the
// factories of the run modes that make them.
#pragma once

#include <project/TagModelSink.h>
#include <tags/DataObserverAbs.h>
#include <tags/NumericValue.h>
#include <tags/ObservedData.h>
#include <tags/OwnedPtr.h>
#include <tags/StringValue.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Runtime;
class TouchManager;

namespace Tag::SystemValue {

// What the system values read of the machine and of the runner GUI. The default reads the
// machine through the service layer (statvfs, /proc within the cgroup limit, /proc/self/exe);
// tests install their own.
class SourcesAbs
{
public:
    virtual ~SourcesAbs() = default;
    // Free bytes of the volume that holds the path.
    virtual std::uint64_t GetDriveFreeBytes(const std::string& path) const = 0;
    // Free bytes at the path, or at its nearest existing parent directory.
    virtual std::uint64_t GetFreeBytesAt(const std::string& path) const = 0;
    virtual std::uint64_t GetAvailableMemory() const = 0;
    virtual std::uint64_t GetProcessMemory() const = 0;
    virtual std::string GetExecutablePath() const = 0;
    // The runner GUI's current screen; 0xFFFF while there is none.
    virtual std::uint32_t GetCurrentScreenId() const = 0;

    static const SourcesAbs& Instance();
    // Null restores the default.
    static void Install(const SourcesAbs* sources);
};

// The screen the root visualization shows, which the machine's sources give (0xFFFF: none).
// Any thread.
void SetCurrentScreen(std::uint32_t screenId);

// The content of system value 2.
inline constexpr const char* RuntimeVersionText = "10.4.0 (29090) ";

template <typename T> class NumericSystemValue : public NumericValue<T>
{
public:
    NumericSystemValue(std::uint8_t id, Runtime& runtime)
        : m_Id(id), m_Runtime(runtime), m_Data(new ObservedData<T>(T{}))
    {}
    // Shares a data object that someone else owns.
    NumericSystemValue(std::uint8_t id, Runtime& runtime, ObservedData<T>& shared)
        : m_Id(id), m_Runtime(runtime), m_Data(OwnedPtr<ObservedData<T>>::Borrow(&shared))
    {}

    Value* Clone() const override { return new NumericValueImpl<T>(this->LoadRaw()); }
    bool IsSystemValue() const override { return true; }
    bool StoreRaw(const T& number) override { return m_Data->Store(number); }
    T LoadRaw() const override { return m_Data->GetValue(); }
    T GetInitial() const override { return T{}; }
    const DataModel::DataAbs* GetData() const override { return m_Data.Get(); }
    DataModel::DataAbs* GetData() override { return m_Data.Get(); }
    ObservedData<T>& GetObservedData() { return *m_Data; }
    std::uint8_t GetId() const { return m_Id; }

protected:
    Runtime& GetRuntime() const { return m_Runtime; }

private:
    std::uint8_t m_Id;
    Runtime& m_Runtime;
    OwnedPtr<ObservedData<T>> m_Data;
};

class UInt32Value final : public NumericSystemValue<unsigned int>
{
public:
    using NumericSystemValue::NumericSystemValue;
    void Update() override;
};

class BoolValue final : public NumericSystemValue<bool>
{
public:
    using NumericSystemValue::NumericSystemValue;
};

class TextValue final : public StringValue
{
public:
    TextValue(std::uint8_t id, Runtime& runtime);
    bool IsSystemValue() const override { return true; }
    void Update() override;
    std::uint8_t GetId() const { return m_Id; }

private:
    std::uint8_t m_Id;
    Runtime& m_Runtime;
};

// The text of system value 1 for a compiler version: 373 gives "3.73".
std::string CompilerVersionText(std::uint32_t version);
// The text of system value 26; "unknown" for a number above 2.
std::string TargetPlatformText(std::uint32_t platform);
// The file name after the last "/" (the whole text without one); with the extension flag cut,
// the part before its last ".".
std::string FileNamePart(const std::string& path, bool cutExtension);
// A byte count in KB, saturated to 32 bits.
std::uint32_t KilobytesSaturated(std::uint64_t bytes);

namespace Observer {

// Makes the observers that connect system values to the touch manager and the hardware.
class Factory
{
public:
    virtual ~Factory() = default;
    virtual OwnedPtr<DataObserverAbs> CreateBacklightObserver(Value& value,
                                                              TouchManager& touch) = 0;
    virtual OwnedPtr<DataObserverAbs> CreateHwapiObserver1(Value& value) = 0;
    virtual OwnedPtr<DataObserverAbs> CreateHwapiObserver2(Value& value) = 0;
};

} // namespace Observer

namespace detail {

// Which communications finished their start-up synchronisation. Marks arrive from the start-up
// worker while the GUI thread may ask.
class CommunicationSyncStatus
{
public:
    // Throws std::logic_error "CommunicationSyncStatus: there is not enough space!" for 9 or more.
    explicit CommunicationSyncStatus(std::uint8_t count);
    void MarkSynchronised(std::uint8_t index);
    // True for no communications, or once every one of them was marked.
    bool IsComplete() const;

private:
    std::uint8_t m_Count;
    std::atomic<std::uint8_t> m_Synchronised{0};
};

} // namespace detail

// The listening server of the runtime-to-runtime link as the source of the web-user count.
class WebUserCountSourceAbs
{
public:
    virtual ~WebUserCountSourceAbs() = default;
    // The callback runs on the server's thread with every new count; the result names the
    // registration.
    virtual std::uint32_t
    RegisterUserCountCallback(std::function<void(std::uint32_t)> callback) = 0;
    // After the return the callback is not running and never runs again.
    virtual void UnregisterUserCountCallback(std::uint32_t registration) = 0;
};

class FactoryBase : public SystemValueCreatorAbs
{
public:
    // Without an observer factory the values get no hardware or backlight observer.
    FactoryBase(Runtime& runtime, std::shared_ptr<Observer::Factory> observers);
    ~FactoryBase() override = default;

    Value::OwnedPtr CreateBool(std::uint32_t id) override;
    Value::OwnedPtr CreateUInt32(std::uint32_t id) override;
    Value::OwnedPtr CreateText(std::uint32_t id) override;
    // Once after all tags are registered: the backlight level into system value 25 and the
    // backlight observer on it. Nothing when no tag defines value 25 or no touch manager exists.
    void PostLoad();

protected:
    virtual void PostCreation_WebClient(Value& value) = 0;
    virtual void PostCreation_WebUserCount(Value& value) = 0;

    Runtime& m_Runtime;

private:
    std::shared_ptr<Observer::Factory> m_Observers;
    std::shared_ptr<detail::CommunicationSyncStatus> m_SyncStatus;
};

class FactoryHalyard final : public FactoryBase
{
public:
    using FactoryBase::FactoryBase;

protected:
    void PostCreation_WebClient(Value& value) override { value.Set(false); }
    void PostCreation_WebUserCount(Value&) override {}
};

class FactoryHWS final : public FactoryBase
{
public:
    using FactoryBase::FactoryBase;

protected:
    void PostCreation_WebClient(Value& value) override { value.Set(true); }
    void PostCreation_WebUserCount(Value&) override {}
};

class FactoryHalyardDaemon final : public FactoryBase
{
public:
    FactoryHalyardDaemon(Runtime& runtime, std::shared_ptr<Observer::Factory> observers,
                         std::shared_ptr<WebUserCountSourceAbs> userCount);

protected:
    void PostCreation_WebClient(Value& value) override { value.Set(false); }
    // The count goes into the value on the server's thread; its observers are told on the GUI
    // thread. Before the value pool deletes any value the callback is unregistered.
    void PostCreation_WebUserCount(Value& value) override;

private:
    std::shared_ptr<WebUserCountSourceAbs> m_UserCount;
};

} // namespace Tag::SystemValue
