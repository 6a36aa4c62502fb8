/*
 * Instantiates the numeric value template and the matching Create factory for eleven arithmetic
 * types, so that other sources can link to them, and adds three creators for double and 32-bit
 * integers that go through the same factory.
 */
#include <tags/NumericValue.h>

namespace Tag {

template class NumericValueImpl<bool>;
template class NumericValueImpl<signed char>;
template class NumericValueImpl<unsigned char>;
template class NumericValueImpl<short>;
template class NumericValueImpl<unsigned short>;
template class NumericValueImpl<int>;
template class NumericValueImpl<unsigned int>;
template class NumericValueImpl<std::int64_t>;
template class NumericValueImpl<std::uint64_t>;
template class NumericValueImpl<float>;
template class NumericValueImpl<double>;

// Create is a member template of Value, so the class instantiations above do not cover it: a
// further type needs a line in both groups.
template Value::OwnedPtr Value::Create<bool>(const bool&);
template Value::OwnedPtr Value::Create<signed char>(const signed char&);
template Value::OwnedPtr Value::Create<unsigned char>(const unsigned char&);
template Value::OwnedPtr Value::Create<short>(const short&);
template Value::OwnedPtr Value::Create<unsigned short>(const unsigned short&);
template Value::OwnedPtr Value::Create<int>(const int&);
template Value::OwnedPtr Value::Create<unsigned int>(const unsigned int&);
template Value::OwnedPtr Value::Create<std::int64_t>(const std::int64_t&);
template Value::OwnedPtr Value::Create<std::uint64_t>(const std::uint64_t&);
template Value::OwnedPtr Value::Create<float>(const float&);
template Value::OwnedPtr Value::Create<double>(const double&);

Value::OwnedPtr NewInternalDouble(double initial)
{
    return Value::Create<double>(initial);
}

Value::OwnedPtr NewInternalInt32(std::int32_t initial)
{
    // Where std::int32_t is int, this call uses the int instantiation above, so the list needs no
    // entry of its own for it.
    return Value::Create<std::int32_t>(initial);
}

Value::OwnedPtr NewInternalUInt32(std::uint32_t initial)
{
    return Value::Create<std::uint32_t>(initial);
}

} // namespace Tag
