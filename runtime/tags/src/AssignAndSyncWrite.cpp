/*
 * Assigns entered text to a value and writes the result to the PLC in one synchronous step. An
 * operation object pairs the text with the way to assign it, through a formatter or lexically, and
 * lists the values touched. SyncWrite holds those values, runs the assignment and then writes once
 * per communication channel. Helpers at the top reach the typed data behind an untyped data
 * object, to set hold flags and attach observers.
 */
#include <tags/AssignAndSyncWrite.h>
#include <tags/ObservedData.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <datamodel/Duration.h>
#include <datamodel/String.h>

#include <cstdint>
#include <memory>

namespace Tag {
namespace {

// Carries the types only as template arguments, so that WithObserved can deduce T while F is
// deduced from the callable.
template <typename... T> struct TypeList
{
};

using HeldTypes =
    TypeList<bool, signed char, unsigned char, short, unsigned short, int, unsigned int,
             std::int64_t, std::uint64_t, float, double, DataModel::String, DataModel::Duration>;

// Tries each listed type in turn; the fold over || stops at the first cast that succeeds. Returns
// false without calling f when data is null or holds an unlisted type.
template <typename F, typename... T>
bool WithObserved(const DataModel::DataAbs* data, F&& f, TypeList<T...>)
{
    return (... || [&]() {
        if (auto* observed = dynamic_cast<const ObservedData<T>*>(data)) {
            f(const_cast<ObservedData<T>&>(*observed));
            return true;
        }
        return false;
    }());
}

// Releases the guards in list order, whichever way the write ends.
class GuardList
{
public:
    explicit GuardList(const std::vector<Value*>& values)
    {
        for (Value* value : values) {
            if (value != nullptr) {
                m_Guards.push_back(std::make_unique<HolderFlagGuard>(*value));
            }
        }
    }
    ~GuardList()
    {
        // A vector's own destructor gives no guaranteed element order, so the guards are reset
        // explicitly.
        for (auto& guard : m_Guards) {
            guard.reset();
        }
    }
    GuardList(const GuardList&) = delete;
    GuardList& operator=(const GuardList&) = delete;

private:
    std::vector<std::unique_ptr<HolderFlagGuard>> m_Guards;
};

} // namespace

// The result is what SetHold reported; data of an unlisted type gives false. HolderFlagGuard
// relies on it to know whether it has to undo the hold.
bool ExchangeHoldFlag(DataModel::DataAbs* data, bool on)
{
    bool changed = false;
    WithObserved(
        data, [&](auto& observed) { changed = observed.SetHold(on); }, HeldTypes{});
    return changed;
}

bool IsHoldFlagSet(const DataModel::DataAbs* data)
{
    bool held = false;
    WithObserved(
        data, [&](auto& observed) { held = observed.IsHeld(); }, HeldTypes{});
    return held;
}

// The observer is only borrowed, so it must outlive the data object or be taken off with
// DetachObserver first. False means that no listed type matched and nothing was attached.
bool AttachBorrowedObserver(DataModel::DataAbs* data, DataObserverAbs* observer)
{
    return WithObserved(
        data,
        [&](auto& observed) { observed.AddObserver(OwnedPtr<DataObserverAbs>::Borrow(observer)); },
        HeldTypes{});
}

void DetachObserver(DataModel::DataAbs* data, DataObserverAbs* observer)
{
    WithObserved(
        data, [&](auto& observed) { observed.RemoveObserver(observer); }, HeldTypes{});
}

FormatterOperation::FormatterOperation(ValueFormatter& formatter, std::string text)
    : m_Formatter(formatter), m_Text(std::move(text))
{
    // A formatter without a value leaves the list empty, so no guard is made and no data is listed
    // for writing.
    if (Value* value = formatter.GetValue()) {
        m_Values.push_back(value);
    }
}

bool FormatterOperation::Assign()
{
    return m_Formatter.SetFromText(m_Text);
}

ValueOperation::ValueOperation(Value& value, std::string text)
    : m_Value(value), m_Text(std::move(text)), m_Values{&value}
{}

bool ValueOperation::Assign()
{
    return AssignTextLexical(m_Value, m_Text);
}

// The hold is set before the switch command goes out, and the destructor undoes the two in the
// opposite order.
HolderFlagGuard::HolderFlagGuard(Value& value)
    : m_Value(value), m_SetHere(ExchangeHoldFlag(value.GetData(), true))
{
    PlcAccess::Instance().SwitchValueCommand(&m_Value, true);
}

HolderFlagGuard::~HolderFlagGuard()
{
    PlcAccess::Instance().SwitchValueCommand(&m_Value, false);
    // A hold that was already set belongs to someone else, such as an enclosing guard, and stays.
    if (m_SetHere) {
        ExchangeHoldFlag(m_Value.GetData(), false);
    }
}

bool AssignAndSyncWriteHalyard::AssignAndSyncWrite(ValueFormatter& formatter,
                                                   const std::string& text)
{
    FormatterOperation operation(formatter, text);
    return SyncWrite(operation);
}

bool AssignAndSyncWriteHalyard::AssignAndSyncWrite(Value* value, const std::string& text)
{
    if (value == nullptr) {
        return false;
    }
    ValueOperation operation(*value, text);
    return SyncWrite(operation);
}

bool AssignAndSyncWriteHalyard::SyncWrite(SyncWriteOperation& operation)
{
    const std::vector<Value*>& values = operation.GetValues();
    // Taken before Assign so that the assignment and all writes run under the hold; every return
    // below releases it.
    const GuardList guards(values);
    // A refused entry leaves the value as it was; writing it would only repeat the old content.
    if (!operation.Assign()) {
        return false;
    }
    const PlcAccess& access = PlcAccess::Instance();
    for (std::uint8_t i = 0; i < access.GetNumberOfCommunications(); ++i) {
        kc::Core::DataList list;
        for (Value* value : values) {
            // Bit i of the mask selects channel i: a mask of 5 puts the value in the lists of
            // channels 0 and 2. The limit of 8 comes first, so higher channels get an empty list.
            if (value != nullptr && i < 8 && ((value->GetCommunicationMask() >> i) & 1u)) {
                list.push_back(value->GetData());
            }
        }
        // The first failed write ends the loop; the assigned value and the writes to earlier
        // channels remain.
        if (!access.PriorityWriteSync(i, list)) {
            return false;
        }
    }
    return true;
}

} // namespace Tag
