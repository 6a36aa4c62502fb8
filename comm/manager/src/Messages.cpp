/*
 * Builds the texts of the manager's error messages. Each constructor passes the common class
 * number to the base and adds one finished text for the default language, so the arguments are
 * needed only during construction.
 */
#include "Messages.h"

#include <boost/format.hpp>

namespace kc {

namespace {

constexpr Error::ECL ManagerClass = Error::ECL(2);

// Takes exactly one placeholder: boost::format throws when the number of arguments does not match
// the text. A percent sign within the argument is copied as it stands.
std::string Format(const char* text, const std::string& argument)
{
    return (boost::format(text) % argument).str();
}

} // namespace

ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class::
    ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class(const std::string& path)
    : MessageAbs(ManagerClass, Error::NoECN)
{
    AddMessage(Error::Language::Default, Format("Cannot open library '%s'.", path));
}

ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class::
    ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class(const std::string& path,
                                                      const std::string& file,
                                                      const std::string& folders)
    : MessageAbs(ManagerClass, Error::NoECN)
{
    // For "Motor.dll" this gives: Cannot open library 'Motor.dll'. Motor.so is in none of the
    // driver folders: /opt/a, /opt/b. An empty folder list is spelled out, so the sentence does
    // not end in nothing.
    AddMessage(
        Error::Language::Default,
        (boost::format("Cannot open library '%s'. %s is in none of the driver folders: %s.") %
         path % file % (folders.empty() ? std::string("(none known)") : folders))
            .str());
}

ErrorMsg_E_SHAREDLIBRARY_NOT_COMMDRIVER_LIB__Class::
    ErrorMsg_E_SHAREDLIBRARY_NOT_COMMDRIVER_LIB__Class(const std::string& path)
    : MessageAbs(ManagerClass, Error::NoECN)
{
    AddMessage(Error::Language::Default,
               Format("The library '%s' is not a proper communication driver library.", path));
}

ErrorMsg_E_COMM_REGISTRATION_ERROR__Class::ErrorMsg_E_COMM_REGISTRATION_ERROR__Class(
    const std::string& path)
    : MessageAbs(ManagerClass, Error::NoECN)
{
    // Used both when the driver's Register returns false and when it throws.
    AddMessage(Error::Language::Default,
               Format("Registration of communications of driver library '%s' failed.", path));
}

ErrorMsg_E_COMMMANAGER_NO_COMMID__Class::ErrorMsg_E_COMMMANAGER_NO_COMMID__Class()
    : MessageAbs(ManagerClass, Error::NoECN)
{
    // Also stored when the parameter is present but does not hold an unsigned int.
    AddMessage(Error::Language::Default,
               "Connection properties does not contain a 'CommunicationID' parameter.");
}

ErrorMsg_E_COMMMANAGER_CANNOT_CREATE_COMM__Class::ErrorMsg_E_COMMMANAGER_CANNOT_CREATE_COMM__Class()
    : MessageAbs(ManagerClass, Error::NoECN)
{
    // Stands for two cases: no object came from the registrar for the type, or an exception ended
    // the creation.
    AddMessage(Error::Language::Default, "Cannot create communication object.");
}

ErrorMsg_E_COMMMANAGER_UNEXPECTED_CONN_PROPERTIES__Class::
    ErrorMsg_E_COMMMANAGER_UNEXPECTED_CONN_PROPERTIES__Class(const std::string& keys)
    : MessageAbs(ManagerClass, Error::NoECN)
{
    AddMessage(Error::Language::Default,
               Format("Have found connection properties which are unexpected: %s", keys));
}

} // namespace kc
