#include "ParameterKeys.h"

namespace KCJ::detail {

namespace {

using P = ConfigFile::CommParameters;

const ParameterKey kParameterKeys[] = {
    {"Parameter1", &P::Parameter1},
    {"Parameter2", &P::Parameter2},
    {"Parameter3", &P::Parameter3},
    {"Parameter4", &P::Parameter4},
    {"String1", &P::String1},
    {"String2", &P::String2},
    {"Type", &P::Type},
    {"Group", &P::Group},
    {"Model", &P::Model},
    {"Board", &P::Board},
    {"Endianness", &P::Endianness},
    {"TwistedOrder", &P::TwistedOrder},
    {"Alignment", &P::Alignment},
    {"SlotOrCom", &P::SlotOrCom},
    {"LifeTimeCycle", &P::LifeTimeCycle},
    {"Break", &P::Break},
    {"StartupDelay", &P::StartupDelay},
    {"BaudRate", &P::BaudRate},
    {"Description", &P::Description},
};

} // namespace

std::span<const ParameterKey> ParameterKeys()
{
    return kParameterKeys;
}

const ParameterKey* FindParameterKey(std::string_view name)
{
    for (const ParameterKey& key : kParameterKeys) {
        if (name == key.Name) {
            return &key;
        }
    }
    return nullptr;
}

const char* ParameterName(ParameterMember member)
{
    for (const ParameterKey& key : kParameterKeys) {
        if (key.Member == member) {
            return key.Name;
        }
    }
    return nullptr;
}

} // namespace KCJ::detail
