#include "modbus/ValueAssigner.h"

#include "modbus/ErrorIds.h"
#include "modbus/StringAssigner.h"

#include <core/BitBuffer.h>

#include <datamodel/Data.h>

#include <logger/Logger.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <type_traits>

namespace kc::Core::Assigner {

namespace {

using detail::Bytes;

template <class T> constexpr unsigned WidthOf()
{
    return std::is_same_v<T, bool> ? 1u : static_cast<unsigned>(sizeof(T));
}

template <class T>
using RawOf =
    std::conditional_t<sizeof(T) == 1, uint8_t,
                       std::conditional_t<sizeof(T) == 2, uint16_t,
                                          std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

template <class T> uint64_t ToRaw(const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value ? 1u : 0u;
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::bit_cast<RawOf<T>>(value);
    } else {
        return static_cast<RawOf<T>>(value);
    }
}

template <class T> T FromRaw(uint64_t raw)
{
    if constexpr (std::is_same_v<T, bool>) {
        return (raw & 0xFF) != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::bit_cast<T>(static_cast<RawOf<T>>(raw));
    } else {
        return static_cast<T>(static_cast<RawOf<T>>(raw));
    }
}

template <class Order> void PutRaw(uint64_t raw, unsigned width, Bytes& out)
{
    for (unsigned i = 0; i < width; ++i) {
        const unsigned shift = 8 * (Order::Big ? width - 1 - i : i);
        out.push_back(static_cast<unsigned char>(raw >> shift));
    }
}

template <class Order> uint64_t GetRaw(const unsigned char* bytes, unsigned width)
{
    uint64_t raw = 0;
    for (unsigned i = 0; i < width; ++i) {
        const unsigned shift = 8 * (Order::Big ? width - 1 - i : i);
        raw |= static_cast<uint64_t>(bytes[i]) << shift;
    }
    return raw;
}

template <class T> bool SameValue(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, DataModel::String>) {
        return a.GetText() == b.GetText();
    } else {
        // Floating-point comparison: a NaN is never the same, so it is stored every time.
        return a == b;
    }
}

template <class T> Commit StoreLater(DataModel::Data<T>& data, T value)
{
    return Commit([&data, value = std::move(value)] {
        std::lock_guard guard(data.GetLock());
        if (!SameValue(data.Value(), value)) {
            data.Value() = value;
            // The runtime's observers learn of the received value; the driver's own write
            // observers ignore a change made on the scheduler thread.
            data.NotifyChanged();
        }
    });
}

[[noreturn]] void DurationNotSupported()
{
    throw kc::Error::ExceptionT0<E_DURATION_NOT_SUPPORTED>();
}

template <class Order> Bytes Serialize(const DataModel::DataAbs& data)
{
    Bytes bytes;
    ValueToByteSequence<Order> assigner(bytes);
    data.Accept(assigner);
    return bytes;
}

} // namespace

#define KC_NUMBER_VISITS(Type)                                                                     \
    template <class Order>                                                                         \
    void ValueToByteSequence<Order>::Visit(const DataModel::Data<Type>& data)                      \
    {                                                                                              \
        m_Out.clear();                                                                             \
        PutRaw<Order>(ToRaw(data.GetValue()), WidthOf<Type>(), m_Out);                             \
    }                                                                                              \
    template <class Order> void ByteSequenceToValue<Order>::Visit(DataModel::Data<Type>& data)     \
    {                                                                                              \
        ReadNumber(data);                                                                          \
    }
KC_NUMBER_VISITS(double)
KC_NUMBER_VISITS(float)
KC_NUMBER_VISITS(std::int64_t)
KC_NUMBER_VISITS(int)
KC_NUMBER_VISITS(short)
KC_NUMBER_VISITS(signed char)
KC_NUMBER_VISITS(std::uint64_t)
KC_NUMBER_VISITS(unsigned int)
KC_NUMBER_VISITS(unsigned short)
KC_NUMBER_VISITS(unsigned char)
KC_NUMBER_VISITS(bool)
#undef KC_NUMBER_VISITS

template <class Order>
template <class T>
void ByteSequenceToValue<Order>::ReadNumber(DataModel::Data<T>& data)
{
    const auto received = static_cast<unsigned>(m_Last - m_First);
    if (received < WidthOf<T>()) {
        throw kc::Error::ExceptionT2<E_VALUE__DATA_TOO_SHORT, unsigned, unsigned>(received,
                                                                                  WidthOf<T>());
    }
    m_Commit = Commit::Number(data, FromRaw<T>(GetRaw<Order>(m_First, WidthOf<T>())));
}

template <class Order>
void ValueToByteSequence<Order>::Visit(const DataModel::Data<std::vector<unsigned short>>& data)
{
    const std::vector<unsigned short> words = data.GetValue();
    m_Out.clear();
    for (unsigned short word : words) {
        PutRaw<Order>(word, 2, m_Out);
    }
}

template <class Order>
void ByteSequenceToValue<Order>::Visit(DataModel::Data<std::vector<unsigned short>>&)
{
    throw std::runtime_error("Assign std::vector not supported");
}

template <class Order>
void ValueToByteSequence<Order>::Visit(const DataModel::Data<DataModel::Duration>&)
{
    DurationNotSupported();
}

template <class Order> void ByteSequenceToValue<Order>::Visit(DataModel::Data<DataModel::Duration>&)
{
    DurationNotSupported();
}

template <class Order>
void ValueToByteSequence<Order>::Visit(const DataModel::Data<DataModel::String>& data)
{
    const DataModel::String copy = data.GetValue();
    m_Out = detail::DynamicStringAssignerBase::BuildImage(copy, Order::Big);
}

template <class Order>
void ByteSequenceToValue<Order>::Visit(DataModel::Data<DataModel::String>& data)
{
    DataModel::String copy = data.GetValue();
    copy = detail::DynamicStringAssignerBase::ReadText(copy, m_First, m_Last, Order::Big);
    m_Commit = StoreLater(data, std::move(copy));
}

template class ValueToByteSequence<LittleEndian>;
template class ValueToByteSequence<BigEndian>;
template class ByteSequenceToValue<LittleEndian>;
template class ByteSequenceToValue<BigEndian>;

Bytes SerializeValue(Endianness::Type order, const DataModel::DataAbs& data)
{
    return order == Endianness::Big ? Serialize<BigEndian>(data) : Serialize<LittleEndian>(data);
}

Bytes BuildImage(Endianness::Type order, const Value::DefaultProxyList& list)
{
    Bytes image;
    for (const auto& [position, proxy] : list.GetEntries()) {
        if (!proxy || proxy->GetData() == nullptr) {
            continue;
        }
        const Bytes value = SerializeValue(order, *proxy->GetData());
        kc::Core::detail::Copy(proxy->GetStorageSize(), value, 0, image,
                               position - list.GetOffset());
    }
    return image;
}

ByteSequenceToValue<LittleEndian>::Commit SetData(Endianness::Type order,
                                                  const Value::DefaultProxyList::ProxyType& proxy,
                                                  const unsigned char* first,
                                                  const unsigned char* last)
{
    // The proxy's assigner field is its hold count.
    if (proxy.GetAssignerField() > 0 || proxy.GetData() == nullptr) {
        return {};
    }
    try {
        if (order == Endianness::Big) {
            ByteSequenceToValue<BigEndian> assigner(first, last);
            proxy.GetData()->Accept(assigner);
            return assigner.TakeCommit();
        }
        ByteSequenceToValue<LittleEndian> assigner(first, last);
        proxy.GetData()->Accept(assigner);
        return assigner.TakeCommit();
    } catch (const kc::Error::Exception&) {
        KC_LOG(kc::Logger::Log::Debug, "Comm") << [&] {
            // A text may be a password: only its length is logged.
            if (proxy.GetData()->GetType() == DataModel::detail::TypeCode<DataModel::String>) {
                return "ValueProxy: setting string data of " + std::to_string(last - first) +
                       " bytes failed\n";
            }
            std::string text = "ValueProxy: setting data {";
            for (const unsigned char* byte = first; byte != last; ++byte) {
                text += (byte == first ? "" : ", ") + std::to_string(*byte);
            }
            return text + "} failed\n";
        }();
        throw;
    }
}

void AssignImage(Endianness::Type order, const Value::DefaultProxyList& list, const Bytes& image)
{
    const Value::DefaultProxyList* const lists[] = {&list};
    AssignImage(order, lists, list.GetOffset(), image);
}

void AssignImage(Endianness::Type order, std::span<const Value::DefaultProxyList* const> lists,
                 DataModel::BitSize offset, const Bytes& image)
{
    using Proxy = Value::DefaultProxyList::ProxyType;
    const auto imageBits = static_cast<int64_t>(image.size()) * 8;
    // The commits' room is kept for the thread's next answer: a list read assigns hundreds of
    // blocks in a row. A nested assignment (from an observer of a commit) finds it taken and
    // makes its own.
    thread_local std::vector<Commit> spare;
    std::vector<Commit> commits = std::move(spare);
    commits.clear();
    Bytes slice;
    const auto convert = [&](DataModel::BitSize position, const Proxy& proxy) {
        const int64_t at = static_cast<int64_t>(position) - offset;
        const int64_t size = proxy.GetStorageSize();
        // A slice that would leave the image is cut at its end; the conversion then finds the
        // range too short.
        slice.clear();
        if (at >= 0 && size > 0 && at % 8 == 0 && size % 8 == 0) {
            // Whole bytes are converted where they lie in the image.
            const int64_t begin = std::min<int64_t>(at / 8, image.size());
            const int64_t end = std::min<int64_t>(begin + size / 8, image.size());
            if (auto commit = SetData(order, proxy, image.data() + begin, image.data() + end)) {
                commits.push_back(std::move(commit));
            }
            return;
        }
        if (at >= 0 && size == 1) {
            if (at < imageBits) {
                slice.push_back((image[at / 8] >> (at % 8)) & 1);
            }
        } else if (at >= 0 && size > 0) {
            const auto copied = kc::Core::detail::Copy(static_cast<int32_t>(size), image,
                                                       static_cast<int32_t>(at), slice, 0);
            slice.resize(copied == size ? (size + 7) / 8 : copied / 8);
        }
        if (auto commit = SetData(order, proxy, slice.data(), slice.data() + slice.size())) {
            commits.push_back(std::move(commit));
        }
    };

    // The data objects lie apart in memory and each is reached through its list's entries, its
    // proxy and its vtable. One pass per step asks for the next step of every entry, so that the
    // misses of a step overlap rather than each conversion waiting for its own in turn; the
    // object's lock, taken by the commit, lies in the line after its start.
    for (const auto* list : lists) {
        __builtin_prefetch(list->GetEntries().data());
    }
    for (const auto* list : lists) {
        for (const auto& entry : list->GetEntries()) {
            __builtin_prefetch(entry.second.get());
        }
    }
    for (const auto* list : lists) {
        for (const auto& entry : list->GetEntries()) {
            if (entry.second) {
                const auto* data = reinterpret_cast<const char*>(entry.second->GetData());
                __builtin_prefetch(data);
                __builtin_prefetch(data + 64);
            }
        }
    }
    for (const auto* list : lists) {
        for (const auto& [position, proxy] : list->GetEntries()) {
            if (proxy) {
                convert(position, *proxy);
            }
        }
    }
    for (auto& commit : commits) {
        commit();
    }
    commits.clear();
    spare = std::move(commits);
}

} // namespace kc::Core::Assigner
