// The double-dispatch interface that Value::Accept calls back, one operation per value class.
#pragma once

#include <cstdint>

namespace Tag {

class StringValue;
class AlarmValue;
template <typename T> class NumericValue;

class ValueVisitor
{
public:
    virtual ~ValueVisitor() = default;
    virtual void Visit(StringValue& value) = 0;
    virtual void Visit(AlarmValue& value) = 0;
    virtual void Visit(NumericValue<bool>& value) = 0;
    virtual void Visit(NumericValue<double>& value) = 0;
    virtual void Visit(NumericValue<float>& value) = 0;
    // Durations use this one as well.
    virtual void Visit(NumericValue<std::int64_t>& value) = 0;
    virtual void Visit(NumericValue<std::uint64_t>& value) = 0;
    virtual void Visit(NumericValue<int>& value) = 0;
    virtual void Visit(NumericValue<unsigned int>& value) = 0;
    virtual void Visit(NumericValue<short>& value) = 0;
    virtual void Visit(NumericValue<unsigned short>& value) = 0;
    virtual void Visit(NumericValue<signed char>& value) = 0;
    virtual void Visit(NumericValue<unsigned char>& value) = 0;
};

} // namespace Tag
