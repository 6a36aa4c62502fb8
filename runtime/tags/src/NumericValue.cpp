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

Value::OwnedPtr NewInternalDouble(double initial)
{
    return Value::Create<double>(initial);
}

Value::OwnedPtr NewInternalInt32(std::int32_t initial)
{
    return Value::Create<std::int32_t>(initial);
}

Value::OwnedPtr NewInternalUInt32(std::uint32_t initial)
{
    return Value::Create<std::uint32_t>(initial);
}

} // namespace Tag
