// Conversion between typed data objects and the byte image of a tag, in either byte order.
#pragma once

#include <modbus/PlcEncoding.h>
#include <modbus/RequestItem.h>

#include <core/Settings.h>

#include <datamodel/VisitorAbs.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>
#include <type_traits>

namespace kc::Core::Assigner {

struct LittleEndian
{
    static constexpr bool Big = false;
};
struct BigEndian
{
    static constexpr bool Big = true;
};

// Numbers lie in the image as N bytes in the order's sequence (bool one byte 0x00 or 0x01, float
// and double as their IEEE 754 bit patterns); a word vector as 2 bytes per word; strings as
// DynamicStringAssignerBase lays them out. Durations are not supported.

// Replaces the output by the image of the visited object; only the read-only visits act.
template <class Order> class ValueToByteSequence final : public DataModel::VisitorAbs
{
public:
    explicit ValueToByteSequence(detail::Bytes& out) : m_Out(out) {}

#define KC_ASSIGNER_VISITS(Type)                                                                   \
    void Visit(const DataModel::Data<Type>& data) override;                                        \
    void Visit(DataModel::Data<Type>&) override {}
    KC_ASSIGNER_VISITS(std::vector<unsigned short>)
    KC_ASSIGNER_VISITS(DataModel::Duration)
    KC_ASSIGNER_VISITS(DataModel::String)
    KC_ASSIGNER_VISITS(double)
    KC_ASSIGNER_VISITS(float)
    KC_ASSIGNER_VISITS(std::int64_t)
    KC_ASSIGNER_VISITS(int)
    KC_ASSIGNER_VISITS(short)
    KC_ASSIGNER_VISITS(signed char)
    KC_ASSIGNER_VISITS(std::uint64_t)
    KC_ASSIGNER_VISITS(unsigned int)
    KC_ASSIGNER_VISITS(unsigned short)
    KC_ASSIGNER_VISITS(unsigned char)
    KC_ASSIGNER_VISITS(bool)
#undef KC_ASSIGNER_VISITS

private:
    detail::Bytes& m_Out;
};

// A converted value waiting to be stored into its data object (under the object's lock, only
// when it differs). Numbers are kept inline, other values as a call; empty when nothing is to be
// stored.
class Commit
{
public:
    Commit() = default;
    explicit Commit(std::function<void()> store) : m_General(std::move(store)) {}
    template <class T> static Commit Number(DataModel::Data<T>& data, T value)
    {
        static_assert(sizeof(T) <= sizeof(uint64_t) && std::is_trivially_copyable_v<T>);
        Commit commit;
        commit.m_Store = &StoreNumber<T>;
        commit.m_Data = &data;
        std::memcpy(&commit.m_Raw, &value, sizeof(T));
        return commit;
    }

    explicit operator bool() const { return m_Store != nullptr || static_cast<bool>(m_General); }
    void operator()() const
    {
        if (m_Store != nullptr) {
            m_Store(m_Data, m_Raw);
        } else if (m_General) {
            m_General();
        }
    }

private:
    template <class T> static void StoreNumber(void* data, uint64_t raw)
    {
        auto& target = *static_cast<DataModel::Data<T>*>(data);
        T value;
        std::memcpy(&value, &raw, sizeof(T));
        std::lock_guard guard(target.GetLock());
        // A NaN is never equal, so it is stored every time.
        if (!(target.Value() == value)) {
            target.Value() = value;
            // The runtime's observers learn of the received value; the driver's own write
            // observers ignore a change made on the scheduler thread.
            target.NotifyChanged();
        }
    }

    void (*m_Store)(void*, uint64_t) = nullptr;
    void* m_Data = nullptr;
    uint64_t m_Raw = 0;
    std::function<void()> m_General;
};

// Turns the range into a value of the visited object; only the modifiable visits act. Nothing is
// stored by the visit: it leaves a commit that stores the value (when it differs) under the
// object's lock, so that a whole answer is stored only once every element has converted.
// A range shorter than the type's width is an error.
template <class Order> class ByteSequenceToValue final : public DataModel::VisitorAbs
{
public:
    using Commit = Assigner::Commit;

    ByteSequenceToValue(const unsigned char* first, const unsigned char* last)
        : m_First(first), m_Last(last)
    {}

#define KC_ASSIGNER_VISITS(Type)                                                                   \
    void Visit(const DataModel::Data<Type>&) override {}                                           \
    void Visit(DataModel::Data<Type>& data) override;
    KC_ASSIGNER_VISITS(std::vector<unsigned short>)
    KC_ASSIGNER_VISITS(DataModel::Duration)
    KC_ASSIGNER_VISITS(DataModel::String)
    KC_ASSIGNER_VISITS(double)
    KC_ASSIGNER_VISITS(float)
    KC_ASSIGNER_VISITS(std::int64_t)
    KC_ASSIGNER_VISITS(int)
    KC_ASSIGNER_VISITS(short)
    KC_ASSIGNER_VISITS(signed char)
    KC_ASSIGNER_VISITS(std::uint64_t)
    KC_ASSIGNER_VISITS(unsigned int)
    KC_ASSIGNER_VISITS(unsigned short)
    KC_ASSIGNER_VISITS(unsigned char)
    KC_ASSIGNER_VISITS(bool)
#undef KC_ASSIGNER_VISITS

    Commit TakeCommit()
    {
        return std::move(m_Commit);
    }

private:
    template <class T> void ReadNumber(DataModel::Data<T>& data);

    const unsigned char* m_First;
    const unsigned char* m_Last;
    Commit m_Commit;
};

// The image of one data object.
detail::Bytes SerializeValue(Endianness::Type order, const DataModel::DataAbs& data);

// The image of a tag from the current values of its elements: each element's first storage-size
// bits at its offset from the list's lowest offset; bits no element covers are 0.
detail::Bytes BuildImage(Endianness::Type order, const Value::DefaultProxyList& list);

// The conversion of the range for one proxy; an empty commit when the proxy is held. A typed
// error is logged on channel "Comm" with the bytes and rethrown.
ByteSequenceToValue<LittleEndian>::Commit SetData(Endianness::Type order,
                                                  const Value::DefaultProxyList::ProxyType& proxy,
                                                  const unsigned char* first,
                                                  const unsigned char* last);

// Converts the image for every element of the list, then stores all values; an error of any
// element stores none. Throws what the conversions throw.
void AssignImage(Endianness::Type order, const Value::DefaultProxyList& list,
                 const detail::Bytes& image);
// The same for several lists at once, as one list holding all their entries: bit 0 of the image
// is offset.
void AssignImage(Endianness::Type order, std::span<const Value::DefaultProxyList* const> lists,
                 DataModel::BitSize offset, const detail::Bytes& image);

} // namespace kc::Core::Assigner
