#include "core/CommunicationName.h"

#include <error/Manager.h>

#include <boost/format.hpp>

#include <memory>

namespace kc::Core {

namespace {
constexpr kc::Error::ECL CoreErrorClass = kc::Error::ECL(2);
}

ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class::ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class(
    const std::string& key)
    : MessageAbs(CoreErrorClass, kc::Error::NoECN)
{
    AddMessage(kc::Error::Language::Default,
               (boost::format("Connection properties contains no parameter \"%s\"") % key).str());
}

ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class::~ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class() = default;

ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class::ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class(
    const std::string& key, const std::string& type, const std::string& value)
    : MessageAbs(CoreErrorClass, kc::Error::NoECN)
{
    AddMessage(kc::Error::Language::Default,
               (boost::format("Parameter conversion for connection property '%s' failed (target "
                              "type '%s', value '%s')") %
                key % type % value)
                   .str());
}

ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class::~ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class() =
    default;

ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class::ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class()
    : MessageAbs(CoreErrorClass, kc::Error::NoECN)
{
    AddMessage(kc::Error::Language::Default,
               "The connection property \"CommunicationName\" is empty");
}

ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class::~ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class() = default;

namespace Parameter::detail {

int ExtractCommunicationName(ConnectionProperties& properties, std::string& name)
{
    static const std::string Key = "CommunicationName";
    std::string taken;
    if (!properties.Take(Key, taken)) {
        return kc::Error::Manager::Instance().Add(
            std::make_shared<ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class>(Key));
    }
    name = taken;
    if (taken.empty()) {
        return kc::Error::Manager::Instance().Add(
            std::make_shared<ErrorMsg_E_PROPERTY_COMM_NAME_EMPTY__Class>());
    }
    return 0;
}

} // namespace Parameter::detail

} // namespace kc::Core
