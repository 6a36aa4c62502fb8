// The communication's name from its connection properties, and the errors of reading connection
// properties.
#pragma once

#include <core/export.h>

#include <error/MessageAbs.h>
#include <manager/PropertyBag.h>

#include <string>

namespace kc::Core {

class KC_CORE_EXPORT ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class : public kc::Error::MessageAbs
{
public:
    explicit ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class(const std::string& key);
    ~ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class() override;
};

// A connection property whose value the driver cannot convert to the type it needs.
class KC_CORE_EXPORT ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class : public kc::Error::MessageAbs
{
public:
    ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class(const std::string& key, const std::string& type,
                                                 const std::string& value);
    ~ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class() override;
};

class KC_CORE_EXPORT ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class : public kc::Error::MessageAbs
{
public:
    ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class();
    ~ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class() override;
};

namespace Parameter::detail {

using ConnectionProperties = kc::Utility::PropertyBag<std::string, std::less<std::string>>;

// Takes the text of "CommunicationName" out of the bag. 0 when a non-empty name was taken;
// otherwise the number of the message added to the error manager (a value that is not text
// stays in the bag).
KC_CORE_EXPORT int ExtractCommunicationName(ConnectionProperties& properties, std::string& name);

} // namespace Parameter::detail

} // namespace kc::Core
