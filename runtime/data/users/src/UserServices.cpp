#include <users/UserServices.h>

#include <services/DateTime.h>

namespace Users {

unsigned UserServicesAbs::Today()
{
    return Tiller::Utility::DateTime().GetDayNumber();
}

} // namespace Users
