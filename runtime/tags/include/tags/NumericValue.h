// The numeric values: limits, converting setters and getters, increment and decrement, text.
#pragma once

#include <tags/Conversion.h>
#include <tags/ObservedData.h>
#include <tags/TagChangeLog.h>
#include <tags/Value.h>
#include <tags/ValueVisitor.h>

#include <charconv>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

namespace Tag {

// A limit is a constant or the current content of another value of the same type.
template <typename T> struct LimitEntry
{
    // Kept while a value is bound, because Bind does not touch it. Effective falls back to it when
    // no value is set.
    T constant{};
    // Not owned: the bound value must outlive every entry that points to it, including entries
    // copied into clones.
    const NumericValue<T>* value = nullptr;
    bool isValue = false;

    T Effective() const;
    // Also ends a binding, so a later change of the formerly bound value no longer moves this
    // limit.
    void SetConstant(T number)
    {
        constant = number;
        value = nullptr;
        isValue = false;
    }
    // Takes only a value of the same T, so Effective needs no conversion. The other value is read
    // at each query and not here, so the limit follows its content.
    void Bind(const NumericValue<T>& other)
    {
        value = &other;
        isValue = true;
    }
};

// The defaults span the whole type. They use lowest() and not min(), which for floating-point
// types is the smallest positive normal number. NumericValue enforces only minimum and maximum; it
// stores and returns highLimit and lowLimit but checks nothing against them.
template <typename T> struct LimitEntries
{
    LimitEntry<T> maximum{std::numeric_limits<T>::max()};
    LimitEntry<T> highLimit{std::numeric_limits<T>::max()};
    LimitEntry<T> lowLimit{std::numeric_limits<T>::lowest()};
    LimitEntry<T> minimum{std::numeric_limits<T>::lowest()};
};

namespace detail {

template <typename T> std::string NumberText(T number)
{
    if constexpr (std::is_same_v<T, bool>) {
        return number ? "1" : "0";
    } else if constexpr (std::is_integral_v<T>) {
        // The 8-bit types are promoted to int here, so 65 gives "65" and not the character "A".
        return std::to_string(number);
    } else if constexpr (std::is_same_v<T, float>) {
        std::ostringstream stream;
        // Six digits follow the point by default, so 1.5f gives "1.500000e+00". Unlike the double
        // form, this text can lose the last bits of a float.
        stream << std::scientific << number;
        return stream.str();
    } else {
        // The shortest text that reads back as the same double.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        return std::string(buffer, result.ptr);
    }
}

// Widens the 8-bit types, which a stream would otherwise write as characters. Floating-point
// numbers follow the precision and flags of the caller's stream, so the output can differ from
// NumberText.
template <typename T> void PrintNumber(std::ostream& stream, T number)
{
    if constexpr (std::is_same_v<T, bool>)
        stream << (number ? "1" : "0");
    else if constexpr (std::is_same_v<T, signed char>)
        stream << static_cast<short>(number);
    else if constexpr (std::is_same_v<T, unsigned char>)
        stream << static_cast<unsigned short>(number);
    else
        stream << number;
}

// Arithmetic in T that wraps around instead of overflowing.
template <typename T> T WrapAdd(T a, int b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        // Unsigned arithmetic makes the wrap well defined, and a negative b becomes its modular
        // counterpart. For unsigned char, 250 + 10 gives 4, and 5 + (-10) is 5 + 246 = 251. T must
        // not be bool, for which make_unsigned does not compile.
        return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
    } else {
        return static_cast<T>(a + static_cast<T>(b));
    }
}

} // namespace detail

// Derived classes supply only the storage through StoreRaw, LoadRaw and GetInitial. The setters
// funnel into TypedSet, which adds the change permission, conversion, limit check and change log
// around StoreRaw. Code that calls StoreRaw directly bypasses all four.
template <typename T> class NumericValue : public Value
{
public:
    static constexpr bool IsBoolType = std::is_same_v<T, bool>;

    // The four setters replace a bound value by a constant; to bind one, go through GetLimits and
    // LimitEntry::Bind.
    virtual void SetMinimum(T number) { m_Limits.minimum.SetConstant(number); }
    virtual void SetMaximum(T number) { m_Limits.maximum.SetConstant(number); }
    virtual void SetLowLimit(T number) { m_Limits.lowLimit.SetConstant(number); }
    virtual void SetHighLimit(T number) { m_Limits.highLimit.SetConstant(number); }
    virtual T Get() const { return LoadRaw(); }
    virtual const LimitEntries<T>& GetLimits() const { return m_Limits; }
    virtual LimitEntries<T>& GetLimits() { return m_Limits; }
    virtual T GetMinimum() const { return m_Limits.minimum.Effective(); }
    virtual T GetMaximum() const { return m_Limits.maximum.Effective(); }
    virtual T GetLowLimit() const { return m_Limits.lowLimit.Effective(); }
    virtual T GetHighLimit() const { return m_Limits.highLimit.Effective(); }
    // No conversion, no limit check, no report; true when the content changed.
    virtual bool StoreRaw(const T& number) = 0;
    virtual T LoadRaw() const = 0;
    virtual T GetInitial() const = 0;

    std::uint32_t GetSize() const override { return sizeof(T); }
    bool IsBool() const override { return IsBoolType; }
    bool IsFloatingPoint() const override { return std::is_floating_point_v<T>; }
    bool IsNumeric() const override { return true; }
    bool IsSigned() const override { return std::is_signed_v<T> && !IsBoolType; }
    int GetDataType() const override { return DataModel::detail::TypeCode<T>; }
    // Passes the content in its own type, so the target's overload does the conversion and the
    // result says whether the target accepted it.
    bool AssignTo(Value& target) const override { return target.Set(LoadRaw()); }

    bool Set(double x) override { return TypedSet(x); }
    bool Set(float x) override { return TypedSet(x); }
    bool Set(std::uint64_t x) override { return TypedSet(x); }
    bool Set(std::uint32_t x) override { return TypedSet(x); }
    bool Set(std::uint16_t x) override { return TypedSet(x); }
    bool Set(std::uint8_t x) override { return TypedSet(x); }
    bool Set(std::int64_t x) override { return TypedSet(x); }
    bool Set(std::int32_t x) override { return TypedSet(x); }
    bool Set(std::int16_t x) override { return TypedSet(x); }
    bool Set(std::int8_t x) override { return TypedSet(x); }
    bool Set(bool x) override
    {
        if constexpr (IsBoolType) {
            return TypedSet(x);
        } else {
            // A bool written into a number is stored as 1 or 0 directly, with no limit check and
            // no change record, unlike the other setters.
            if (!MayChange())
                return false;
            StoreRaw(x ? T(1) : T(0));
            return true;
        }
    }
    using Value::Set;

    // The getters saturate instead of cutting off bits: an int content of 300 reads as 255 through
    // AsUInt8, and -5 reads as 0.
    bool AsBool() const override { return ConvertNumber<bool>(LoadRaw()); }
    std::int8_t AsInt8() const override { return ConvertNumber<std::int8_t>(LoadRaw()); }
    std::int16_t AsInt16() const override { return ConvertNumber<std::int16_t>(LoadRaw()); }
    std::int32_t AsInt32() const override { return ConvertNumber<std::int32_t>(LoadRaw()); }
    std::int64_t AsInt64() const override { return ConvertNumber<std::int64_t>(LoadRaw()); }
    std::uint8_t AsUInt8() const override { return ConvertNumber<std::uint8_t>(LoadRaw()); }
    std::uint16_t AsUInt16() const override { return ConvertNumber<std::uint16_t>(LoadRaw()); }
    std::uint32_t AsUInt32() const override { return ConvertNumber<std::uint32_t>(LoadRaw()); }
    std::uint64_t AsUInt64() const override { return ConvertNumber<std::uint64_t>(LoadRaw()); }
    float AsFloat() const override { return ConvertNumber<float>(LoadRaw()); }
    double AsDouble() const override { return ConvertNumber<double>(LoadRaw()); }
    std::string ToText() const override { return detail::NumberText(LoadRaw()); }
    // Goes straight to StoreRaw, so neither MayChange nor the limits are asked and no change is
    // logged.
    void ResetToInitial() override { StoreRaw(GetInitial()); }
    void Accept(ValueVisitor& visitor) override { visitor.Visit(*this); }
    void Print(std::ostream& stream) const override { detail::PrintNumber(stream, LoadRaw()); }

    void Increment(std::uint8_t step, bool stopAtLimit) override
    {
        // On a bool value both step methods do nothing. The constexpr test also keeps
        // WrapAdd<bool> from being instantiated.
        if constexpr (!IsBoolType) {
            if (!MayChange())
                return;
            const T v = Get();
            const T max = GetMaximum();
            T next;
            // The step is taken off the maximum because v + step could wrap and look small. For
            // unsigned char with maximum 255 and step 10 the bound is 245: 240 goes on to 250,
            // while 250 falls through to the branches below.
            if (v <= detail::WrapAdd(max, -int{step})) {
                next = detail::WrapAdd(v, step);
            } else if (stopAtLimit) {
                return;
            } else if (max != std::numeric_limits<T>::max()) {
                next = detail::WrapAdd(v, step);
            } else {
                // The maximum is the type's largest number, so there is no room above it and
                // counting restarts at the minimum.
                next = GetMinimum();
            }
            StoreRaw(next);
            ReportChange(v, next);
        }
    }
    void Decrement(std::uint8_t step, bool stopAtLimit) override
    {
        if constexpr (!IsBoolType) {
            if (!MayChange())
                return;
            const T v = Get();
            // Reaching the minimum exactly is allowed: with minimum 0 and step 10, 10 becomes 0
            // but 5 stays. Without stopAtLimit no limit is looked at and integers wrap, so an
            // unsigned char 5 becomes 251.
            if (stopAtLimit && v < detail::WrapAdd(GetMinimum(), step))
                return;
            const T next = detail::WrapAdd(v, -int{step});
            StoreRaw(next);
            ReportChange(v, next);
        }
    }

    // Bool values only: stores the negation, notifies, reports nothing.
    void Toggle() requires IsBoolType
    {
        if (MayChange())
            StoreRaw(!LoadRaw());
    }

protected:
    NumericValue() = default;
    explicit NumericValue(const LimitEntries<T>& limits) : m_Limits(limits) {}

    template <typename U> bool TypedSet(U x)
    {
        if (!MayChange())
            return false;
        const T old = LoadRaw();
        // Conversion comes first, so the comparison and the limit check see the saturated number.
        // An unsigned char holding 255 accepts Set(300) as unchanged: the result is true, with no
        // store and no record.
        const T next = ConvertNumber<T>(x);
        if (SameNumber(old, next))
            return true;
        if constexpr (!IsBoolType) {
            // Checked only when the value carries the LimitCheck flag. The limits themselves are
            // allowed, and a refused number leaves the content untouched.
            if (HasFlag(LimitCheck) && (next < GetMinimum() || next > GetMaximum()))
                return false;
        }
        StoreRaw(next);
        ReportChange(old, next);
        return true;
    }

    // Call it after StoreRaw: the log receives this object as the new state, so the content must
    // already be stored.
    void ReportChange(T old, T next) const
    {
        if (SameNumber(old, next))
            return;
        TagChangeLogAbs* log = TagChangeLog::Instance();
        if (!TagChangeLog::IsTagChangeLogged(log, *this))
            return;
        std::unique_ptr<Value> clone(Clone());
        // The clone starts with the new content and is set back to the old one, giving the log a
        // before and after pair. The cast requires Clone to return a NumericValue of the same T.
        static_cast<NumericValue<T>&>(*clone).TypedSet(old);
        log->LogTagChange(*this, *clone);
    }

private:
    LimitEntries<T> m_Limits;
};

template <typename T> T LimitEntry<T>::Effective() const
{
    return isValue && value != nullptr ? value->Get() : constant;
}

template <typename T> class NumericValueImpl final : public NumericValue<T>
{
public:
    explicit NumericValueImpl(const T& initial)
        : m_Data(std::make_unique<ObservedData<T>>(initial)), m_Initial(initial)
    {}
    ~NumericValueImpl() override = default;

    Value* Clone() const override { return new NumericValueImpl(*this); }
    bool StoreRaw(const T& number) override { return m_Data->Store(number); }
    T LoadRaw() const override { return m_Data->GetValue(); }
    T GetInitial() const override { return m_Initial; }
    const DataModel::DataAbs* GetData() const override { return m_Data.get(); }
    DataModel::DataAbs* GetData() override { return m_Data.get(); }
    ObservedData<T>& GetObservedData() { return *m_Data; }

private:
    // Reached only through Clone. The copy gets its own data object with the current content, so
    // storing into it leaves the original alone. Flags of the original are not taken over, while
    // bound limits still point to the same values.
    NumericValueImpl(const NumericValueImpl& other)
        : NumericValue<T>(other.GetLimits()),
          m_Data(std::make_unique<ObservedData<T>>(other.LoadRaw())), m_Initial(other.m_Initial)
    {
        this->SetFlag(Value::Internal, true);
    }

    std::unique_ptr<ObservedData<T>> m_Data;
    T m_Initial;
};

template <typename T> Value::OwnedPtr Value::Create(const T& initial)
{
    auto* value = new NumericValueImpl<T>(initial);
    value->SetFlag(Internal, true);
    value->SetFlag(RunTimeCreated, true);
    return OwnedPtr(value);
}

Value::OwnedPtr NewInternalDouble(double initial);
Value::OwnedPtr NewInternalInt32(std::int32_t initial);
Value::OwnedPtr NewInternalUInt32(std::uint32_t initial);

// These suppress implicit instantiation in including files, so one source file must explicitly
// instantiate each listed type or linking can fail.
extern template class NumericValueImpl<bool>;
extern template class NumericValueImpl<signed char>;
extern template class NumericValueImpl<unsigned char>;
extern template class NumericValueImpl<short>;
extern template class NumericValueImpl<unsigned short>;
extern template class NumericValueImpl<int>;
extern template class NumericValueImpl<unsigned int>;
extern template class NumericValueImpl<std::int64_t>;
extern template class NumericValueImpl<std::uint64_t>;
extern template class NumericValueImpl<float>;
extern template class NumericValueImpl<double>;

} // namespace Tag
