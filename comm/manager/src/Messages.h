// The communication manager's error messages (class 2, one text for the default language).
#pragma once

#include <error/MessageAbs.h>

#include <string>

namespace kc {

class ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class : public Error::MessageAbs
{
public:
    explicit ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class(const std::string& path);
    // The same text followed by the driver file that was looked for and the folders searched.
    ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class(const std::string& path,
                                                      const std::string& file,
                                                      const std::string& folders);
};

class ErrorMsg_E_SHAREDLIBRARY_NOT_COMMDRIVER_LIB__Class : public Error::MessageAbs
{
public:
    explicit ErrorMsg_E_SHAREDLIBRARY_NOT_COMMDRIVER_LIB__Class(const std::string& path);
};

class ErrorMsg_E_COMM_REGISTRATION_ERROR__Class : public Error::MessageAbs
{
public:
    explicit ErrorMsg_E_COMM_REGISTRATION_ERROR__Class(const std::string& path);
};

class ErrorMsg_E_COMMMANAGER_NO_COMMID__Class : public Error::MessageAbs
{
public:
    ErrorMsg_E_COMMMANAGER_NO_COMMID__Class();
};

class ErrorMsg_E_COMMMANAGER_CANNOT_CREATE_COMM__Class : public Error::MessageAbs
{
public:
    ErrorMsg_E_COMMMANAGER_CANNOT_CREATE_COMM__Class();
};

class ErrorMsg_E_COMMMANAGER_UNEXPECTED_CONN_PROPERTIES__Class : public Error::MessageAbs
{
public:
    explicit ErrorMsg_E_COMMMANAGER_UNEXPECTED_CONN_PROPERTIES__Class(const std::string& keys);
};

} // namespace kc
