// The base of every tag and internal value: typed setters and getters over a data object.
#pragma once

#include <tags/OwnedPtr.h>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace DataModel {
class DataAbs;
}

namespace Tag {

class ValueVisitor;
class Value;

// The slow half of Value::MayChange, in tags/NotShared.cpp.
bool MayChangeNotShared(const Value& value);

// Setters never throw: false when the value refuses the content, true otherwise, also when the
// content is unchanged (string values: false when unchanged). Only a real change is stored,
// notifies observers and is reported to the log server.
class Value
{
public:
    using OwnedPtr = Tag::OwnedPtr<Value>;

    enum Flag : std::uint8_t
    {
        Internal = 0x01,
        RunTimeCreated = 0x02,
        LimitCheck = 0x04,
        Array = 0x08,
        LogChanges = 0x10,
        SyncWrite = 0x20,
        // Shown masked somewhere (a password field): whatever logs the value writes "***".
        Sensitive = 0x40,
        // On a PLC row without being shared with the web-server processes (tags/NotShared.h).
        NotShared = 0x80,
    };

    enum DataType : int
    {
        TypeNone = 0,
        TypeAlarm = 1,
        TypeBool = 2,
        TypeInt8 = 3,
        TypeInt16 = 4,
        TypeInt32 = 5,
        TypeInt64 = 6,
        TypeUInt8 = 7,
        TypeUInt16 = 8,
        TypeUInt32 = 9,
        TypeUInt64 = 10,
        TypeFloat = 11,
        TypeDouble = 12,
        TypeString = 13,
    };

    static constexpr std::uint32_t NoNameIndex = 0xFFFFFFFF;
    static constexpr std::uint16_t NoHelpId = 0xFFFF;

    Value() = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    virtual ~Value() = default;

    virtual Value* Clone() const = 0;
    // Returns the previous state of the limit check.
    virtual bool EnableLimitCheck(bool on);
    virtual std::uint32_t GetSize() const { return 0; }
    virtual bool IsBool() const { return false; }
    virtual bool IsFloatingPoint() const { return false; }
    virtual bool IsNumeric() const { return false; }
    virtual bool IsSigned() const { return false; }
    virtual bool IsString() const { return false; }
    virtual bool IsSystemValue() const { return false; }
    virtual bool IsDuration() const { return false; }
    // Hands the own content to the target's setter of the own type; the target's result.
    virtual bool AssignTo(Value& target) const = 0;
    virtual int GetDataType() const { return TypeNone; }

    virtual bool Set(const std::string&) { return false; }
    virtual bool Set(double) { return false; }
    virtual bool Set(float) { return false; }
    virtual bool Set(std::uint64_t) { return false; }
    virtual bool Set(std::uint32_t) { return false; }
    virtual bool Set(std::uint16_t) { return false; }
    virtual bool Set(std::uint8_t) { return false; }
    virtual bool Set(std::int64_t) { return false; }
    virtual bool Set(std::int32_t) { return false; }
    virtual bool Set(std::int16_t) { return false; }
    virtual bool Set(std::int8_t) { return false; }
    virtual bool Set(bool) { return false; }
    // A text literal is a text, not a bool.
    bool Set(const char* text) { return Set(std::string(text)); }

    virtual bool AsBool() const { return false; }
    virtual std::int8_t AsInt8() const { return 0; }
    virtual std::int16_t AsInt16() const { return 0; }
    virtual std::int32_t AsInt32() const { return 0; }
    virtual std::int64_t AsInt64() const { return 0; }
    virtual std::uint8_t AsUInt8() const { return 0; }
    virtual std::uint16_t AsUInt16() const { return 0; }
    virtual std::uint32_t AsUInt32() const { return 0; }
    virtual std::uint64_t AsUInt64() const { return 0; }
    virtual float AsFloat() const { return 0.0f; }
    virtual double AsDouble() const { return 0.0; }
    virtual std::string ToText() const = 0;
    virtual void ResetToInitial() {}
    // System values recompute their content here.
    virtual void Update() {}
    virtual void Release() {}
    virtual void Increment(std::uint8_t, bool) {}
    virtual void Decrement(std::uint8_t, bool) {}
    virtual const DataModel::DataAbs* GetData() const = 0;
    virtual DataModel::DataAbs* GetData() = 0;
    virtual void Accept(ValueVisitor& visitor) = 0;
    virtual void Print(std::ostream& stream) const = 0;

    // Internal values made at run time: Internal and RunTimeCreated set, never logged. Defined
    // in tags/NumericValue.h and instantiated in NumericValue.cpp for the numeric types declared
    // below the class, so that a caller needs only this header.
    template <typename T> static OwnedPtr Create(const T& initial);
    static OwnedPtr CreateString(std::uint16_t size, int encoding);
    static OwnedPtr CreateString(const std::string& text, std::uint16_t size);

    void SetDefinition(std::uint16_t helpId, std::uint32_t nameIndex, bool array, bool logChanges,
                       bool syncWrite);
    void SetCommunicationMask(std::uint8_t mask) { m_CommunicationMask = mask; }
    void SetLogChanges(bool on) { SetFlag(LogChanges, on); }

    std::uint8_t GetFlags() const { return m_Flags; }
    bool HasFlag(Flag flag) const { return (m_Flags & flag) != 0; }
    // False, and the refusal reported, when this process may not change the value: a NotShared
    // tag in a web-server process. Every setter asks first, so that nothing changes then.
    bool MayChange() const { return !HasFlag(NotShared) || MayChangeNotShared(*this); }
    void SetFlag(Flag flag, bool on);
    std::uint32_t GetNameIndex() const { return m_NameIndex; }
    std::uint16_t GetHelpId() const { return m_HelpId; }
    std::uint8_t GetCommunicationMask() const { return m_CommunicationMask; }
    // Kept by the tag usage registry under its own lock.
    std::uint32_t& UsageCount() { return m_UsageCount; }
    std::uint32_t GetUsageCount() const { return m_UsageCount; }

private:
    std::uint32_t m_UsageCount = 0;
    std::uint32_t m_NameIndex = NoNameIndex;
    std::uint16_t m_HelpId = NoHelpId;
    std::uint8_t m_CommunicationMask = 0;
    std::uint8_t m_Flags = LogChanges;
};

std::ostream& operator<<(std::ostream& stream, const Value& value);

extern template Value::OwnedPtr Value::Create<bool>(const bool&);
extern template Value::OwnedPtr Value::Create<signed char>(const signed char&);
extern template Value::OwnedPtr Value::Create<unsigned char>(const unsigned char&);
extern template Value::OwnedPtr Value::Create<short>(const short&);
extern template Value::OwnedPtr Value::Create<unsigned short>(const unsigned short&);
extern template Value::OwnedPtr Value::Create<int>(const int&);
extern template Value::OwnedPtr Value::Create<unsigned int>(const unsigned int&);
extern template Value::OwnedPtr Value::Create<std::int64_t>(const std::int64_t&);
extern template Value::OwnedPtr Value::Create<std::uint64_t>(const std::uint64_t&);
extern template Value::OwnedPtr Value::Create<float>(const float&);
extern template Value::OwnedPtr Value::Create<double>(const double&);

} // namespace Tag
