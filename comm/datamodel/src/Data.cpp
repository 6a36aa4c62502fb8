#include "datamodel/Data.h"

namespace DataModel {

DataAbs::~DataAbs() = default;

VisitorAbs::~VisitorAbs() = default;

ChangeObserverAbs::~ChangeObserverAbs() = default;

template <typename T, typename Enable> void Data<T, Enable>::Accept(VisitorAbs& visitor) const
{
    visitor.Visit(*this);
}

template <typename T, typename Enable> void Data<T, Enable>::Accept(VisitorAbs& visitor)
{
    visitor.Visit(*this);
}

template class Data<std::vector<unsigned short>>;
template class Data<Duration>;
template class Data<String>;
template class Data<double>;
template class Data<float>;
template class Data<std::int64_t>;
template class Data<int>;
template class Data<short>;
template class Data<signed char>;
template class Data<std::uint64_t>;
template class Data<unsigned int>;
template class Data<unsigned short>;
template class Data<unsigned char>;
template class Data<bool>;

} // namespace DataModel
