#include <users/UserServices.h>

#include <util/DateTime.h>

namespace Users {

unsigned UserServicesAbs::Today()
{
    return Tiller::Utility::DateTime().GetDayNumber();
}

} // namespace Users
