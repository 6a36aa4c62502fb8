// The Modbus policies of the driver framework: the tag address and the client adapter.
#pragma once

#include "SpecialTagBlock.h"

#include <modbus/CommAdapter.h>
#include <modbus/TagAddress.h>

#include <core/CommunicationState.h>
#include <core/value/ProxyList.h>
#include <manager/CoreTypes.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

namespace kc::Driver::Modbus {

// The protocol's address with the accessors the framework reads.
class AddressAdapter
{
public:
    AddressAdapter() = default;
    explicit AddressAdapter(const TagAddress& address) : m_Address(address) {}

    uint8_t GetMemoryType() const { return m_Address.MemoryType; }
    uint8_t GetUnitId() const { return m_Address.UnitId; }
    uint8_t GetRemoteIp3() const { return m_Address.RemoteIP3; }
    uint16_t GetWordIdx() const { return m_Address.WordIdx; }
    uint16_t GetBitIdx() const { return m_Address.BitIdx; }
    bool IsBitArea() const { return !MemoryType::IsRegister(m_Address.MemoryType); }
    const TagAddress& Get() const { return m_Address; }
    TagAddress& Get() { return m_Address; }

    static std::ostream& Print(std::ostream& out, const AddressAdapter& address)
    {
        return TagAddress::Print(out, address.m_Address);
    }

private:
    TagAddress m_Address;
};

// Turns the framework's tag records into the protocol client's request items. Scheduler thread
// only, except SetConnectionCallback.
class ClientAdapter
{
public:
    ClientAdapter(std::shared_ptr<TransportCreatorAbs> creator, int32_t bigEndian,
                  SpecialTagBlock& block)
        : m_StateTag(m_OwnState),
          m_Adapter(std::move(creator), bigEndian, m_Counter, m_Counter, m_StateTag), m_Block(block)
    {}

    template <class Tag> int Read(const Tag& tag)
    {
        return Run(tag, [this](const RequestItem& item) { return m_Adapter.Read(item); });
    }
    // A block of a list read: the answer goes to the members' own lists, so that no list of
    // all their proxies is made for it.
    template <class Block> int ReadBlock(const Block& block)
    {
        m_Parts.clear();
        for (const auto* member : block.Members()) {
            if (member->GetValue()) {
                m_Parts.push_back(member->GetValue().get());
            }
        }
        RequestItem item;
        item.Bits = block.GetSize();
        item.Address = block.Lowest().GetAddress()->Get();
        item.Count = static_cast<int32_t>(block.ValueCount());
        item.Parts = m_Parts;
        item.PartsOffset = block.GetOffset();
        return m_Adapter.Read(item);
    }
    template <class Tag> int Write(const Tag& tag)
    {
        return Run(tag, [this](const RequestItem& item) { return m_Adapter.Write(item); });
    }

    void UpdateCommunicationState(int served, int failed, int handle)
    {
        if (served == 0) {
            return;
        }
        m_Block.AddServed(static_cast<uint32_t>(served));
        if (handle != 0) {
            m_Block.AddFailed(static_cast<uint32_t>(failed));
        }
        // A PLC that refuses a request answered it: the connection works.
        const bool answered = handle == 0 || IsRefusal(handle);
        ReportConnection(answered);
        if (answered) {
            m_Block.SetAnswered(true);
        }
    }
    // The failure of the last request was the PLC's refusal of it (a Modbus exception answer).
    bool IsRefusal(int handle) const { return m_Adapter.IsRefusal(handle); }

    // Connects every station that is not connected and reports the outcome as a request would:
    // the communication state is true only when all stations are connected. Connect errors are
    // stored, not published; the state tag tells.
    template <class Stations> void ConnectStations(const Stations& stations)
    {
        if (stations.empty()) {
            return;
        }
        bool connected = true;
        for (const uint8_t station : stations) {
            connected = m_Adapter.Connect(station) == 0 && connected;
        }
        ReportConnection(connected);
    }

    // Called with every change of the connection state that a request or the background connect
    // finds.
    void SetConnectionCallback(std::function<void(bool)> callback)
    {
        std::lock_guard lock(m_CallbackMutex);
        m_Callback = std::move(callback);
    }

private:
    void ReportConnection(bool connected)
    {
        const bool changed = m_Block.IsConnected() != connected || !m_Reported;
        m_Reported = true;
        if (changed) {
            // A connection that came up (or went) has answered nothing yet.
            m_Block.SetAnswered(false);
        }
        m_Block.SetConnected(connected);
        if (changed) {
            std::function<void(bool)> callback;
            {
                std::lock_guard lock(m_CallbackMutex);
                callback = m_Callback;
            }
            if (callback) {
                callback(connected);
            }
        }
    }

    struct NullCounter final : StatisticsCounterAbs
    {
        void Add(int32_t) override {}
    };

    template <class Tag, class Operation> int Run(const Tag& tag, Operation operation)
    {
        RequestItem item;
        item.Bits = tag.GetSize();
        item.Address = tag.GetAddress()->Get();
        item.Count = static_cast<int32_t>(tag.ValueCount());
        item.Proxies = tag.GetValue().get();
        return operation(item);
    }

    DataModel::Data<bool> m_OwnState;
    kc::Core::Tag::Special::CommunicationState m_StateTag;
    NullCounter m_Counter;
    CommAdapter m_Adapter;
    SpecialTagBlock& m_Block;
    // The member lists of the block being read; kept for the next block's room.
    std::vector<const kc::Core::Value::DefaultProxyList*> m_Parts;
    bool m_Reported = false;
    std::mutex m_CallbackMutex;
    std::function<void(bool)> m_Callback;
};

struct Policies
{
    using Address = AddressAdapter;
    using Client = ClientAdapter;
};

} // namespace kc::Driver::Modbus
