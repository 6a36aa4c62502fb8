#include "TableCreator.h"

#include "AddressBags.h"
#include "Conversion.h"

#include <string>

namespace KCJ::detail {

namespace {

// Keys that decide which library the runtime loads and which creator in it runs; a project's
// extra keys must not choose them.
bool IsProtectedKey(const std::string& key)
{
    return key == "LibraryPath" || key == "CommunicationID";
}

void SplitAtSlash(const std::string& text, const char* first, const char* second,
                  ConnectionProperties& bag)
{
    const std::size_t slash = text.find('/');
    bag[first] = text.substr(0, slash);
    bag[second] = text.substr(slash + 1);
}

} // namespace

std::shared_ptr<ConnectionProperties>
TableCreator::CreateConnectionProperties(const ConfigFile::CommParameters& parameters)
{
    auto bag = std::make_shared<ConnectionProperties>();
    (*bag)["CommunicationName"] =
        parameters.Description.empty() ? std::string(m_Row.Type.Name) : parameters.Description;
    if (parameters.Break.empty()) {
        (*bag)["BreakTime"] = -1;
    } else {
        (*bag)["BreakTime"] = parameters.Break;
    }
    (*bag)["MinCycleTime"] = -1;

    Write(m_Row.Keys, parameters, *bag);

    for (const auto& [key, value] : parameters.OtherKeys) {
        if (!IsProtectedKey(key)) {
            (*bag)[key] = value;
        }
    }
    return bag;
}

void TableCreator::Write(std::span<const KeyStep> steps,
                         const ConfigFile::CommParameters& parameters, ConnectionProperties& bag)
{
    for (const KeyStep& step : steps) {
        switch (step.Kind) {
        case Step::LibraryText:
            bag[step.Key] = m_Row.Type.Library;
            break;
        case Step::LibraryString:
            bag[step.Key] = std::string(m_Row.Type.Library);
            break;
        case Step::Text:
            bag[step.Key] = step.Text;
            break;
        case Step::Member:
            bag[step.Key] = parameters.*(step.Member);
            break;
        case Step::TypeId:
            bag[step.Key] = static_cast<unsigned int>(m_Row.Type.Id);
            break;
        case Step::UShort:
            bag[step.Key] = static_cast<unsigned short>(step.Value);
            break;
        case Step::UChar:
            bag[step.Key] = static_cast<unsigned char>(step.Value);
            break;
        case Step::ComPort:
            bag[step.Key] = ComPort(parameters);
            break;
        case Step::BitMode:
            bag[step.Key] = static_cast<unsigned char>(ToUInt8(parameters.String1));
            break;
        case Step::Login: {
            const std::string& level = parameters.Parameter4;
            bag[step.Key] = (level == "1" || level == "3" || level == "5") ? 1u : 0u;
            break;
        }
        case Step::NodeSplit:
            if (parameters.String1.find('/') != std::string::npos) {
                SplitAtSlash(parameters.String1, "NodeName", "ApplicationName", bag);
            }
            break;
        case Step::UserSplit:
            if (parameters.String2.find('/') != std::string::npos) {
                SplitAtSlash(parameters.String2, "User", "Password", bag);
            } else {
                bag["User"] = std::string();
                bag["Password"] = std::string();
            }
            break;
        case Step::StorageFile:
            bag[step.Key] = StorageFile();
            break;
        case Step::BuildCount:
            bag[step.Key] = static_cast<unsigned int>(m_BuildCount.value_or(0));
            break;
        case Step::DefaultUnit:
            m_Modbus.SetDefaultUnitId(ToUInt8(parameters.Parameter4));
            break;
        case Step::DefaultStation:
            m_DefaultStation = ToUInt8(parameters.Parameter4);
            break;
        case Step::RemoteAddress:
            m_Modbus.SetDefaultRemoteIP3(parameters.String1);
            break;
        case Step::Group:
            Write(step.Entries, parameters, bag);
            break;
        }
    }
}

std::string TableCreator::ComPort(const ConfigFile::CommParameters& parameters) const
{
    return m_SerialInterfaceOverride ? std::to_string(*m_SerialInterfaceOverride)
                                     : parameters.SlotOrCom;
}

// The driver's file lives in the runtime's storage folder.
std::string TableCreator::StorageFile() const
{
    const std::string folder = m_StoragePath.value_or(std::string());
    if (folder.empty()) {
        return "ORVETA";
    }
    return folder.back() == '/' ? folder + "ORVETA" : folder + "/ORVETA";
}

std::shared_ptr<TagAddressProperties>
TableCreator::CreateSymbolicTagAddress(const GfxPlcAddressSymbolic& address) const
{
    return SymbolicAddress(m_Row.Form, address);
}

std::shared_ptr<TagAddressProperties>
TableCreator::CreateNumericTagAddress(const NumericTagAddress& address) const
{
    return NumericAddress(m_Row.Form, address, AddressDefaults{m_Modbus, m_DefaultStation});
}

} // namespace KCJ::detail
