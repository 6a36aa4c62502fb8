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

template class KC_DATAMODEL_EXPORT Data<std::vector<unsigned short>>;
template class KC_DATAMODEL_EXPORT Data<Duration>;
template class KC_DATAMODEL_EXPORT Data<String>;
template class KC_DATAMODEL_EXPORT Data<double>;
template class KC_DATAMODEL_EXPORT Data<float>;
template class KC_DATAMODEL_EXPORT Data<std::int64_t>;
template class KC_DATAMODEL_EXPORT Data<int>;
template class KC_DATAMODEL_EXPORT Data<short>;
template class KC_DATAMODEL_EXPORT Data<signed char>;
template class KC_DATAMODEL_EXPORT Data<std::uint64_t>;
template class KC_DATAMODEL_EXPORT Data<unsigned int>;
template class KC_DATAMODEL_EXPORT Data<unsigned short>;
template class KC_DATAMODEL_EXPORT Data<unsigned char>;
template class KC_DATAMODEL_EXPORT Data<bool>;

} // namespace DataModel
