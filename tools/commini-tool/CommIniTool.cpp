/*
 * Prints the communications of a configuration file the way the library understands them. Run
 * picks the command: parse lists the fields, type ID and creator of each communication, while bag
 * builds the connection properties of a single one and shows their types and values. Both go
 * through a VuzeZavoved made from the file's path. Values regarded as secret are replaced by a
 * mask before they reach the stream, judged by type and field name for the known fields and by key
 * elsewhere. Library exceptions that a command does not handle itself end in Run as exit code 1.
 */
#include "CommIniTool.h"

#include <linkpatchbay/CommTypes.h>
#include <linkpatchbay/VuzeZavoved.h>

#include <algorithm>
#include <any>
#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>

namespace CommIniTool {

namespace {

using Parameters = KCJ::ConfigFile::CommParameters;

// The mask has a fixed length, so it does not give away how long the hidden value is.
constexpr const char* kMask = "***";

// Name is more than a label for the output: it is also what the secret lookup is asked about, so
// its spelling decides whether a value is masked.
struct Field
{
    const char* Name;
    std::string Parameters::*Member;
};

// The table sets both which named fields are printed and their order. A field added to the
// parameters stays out of the listing until it has a row here.
const Field kFields[] = {
    {"Parameter1", &Parameters::Parameter1},
    {"Parameter2", &Parameters::Parameter2},
    {"Parameter3", &Parameters::Parameter3},
    {"Parameter4", &Parameters::Parameter4},
    {"String1", &Parameters::String1},
    {"String2", &Parameters::String2},
    {"Type", &Parameters::Type},
    {"Group", &Parameters::Group},
    {"Model", &Parameters::Model},
    {"Board", &Parameters::Board},
    {"Endianness", &Parameters::Endianness},
    {"TwistedOrder", &Parameters::TwistedOrder},
    {"Alignment", &Parameters::Alignment},
    {"SlotOrCom", &Parameters::SlotOrCom},
    {"LifeTimeCycle", &Parameters::LifeTimeCycle},
    {"Break", &Parameters::Break},
    {"StartupDelay", &Parameters::StartupDelay},
    {"BaudRate", &Parameters::BaudRate},
    {"Description", &Parameters::Description},
};

// Pads to six digits, so 0x1a2 prints as 0x0001a2. A full 32-bit value takes eight digits and
// still fits the buffer.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned int>(value));
    return text;
}

// A field is secret where the type copies it into a secret property. Without a type from the
// table, any type might be the one meant, so a field that any of them treats as secret is.
bool IsSecretField(std::optional<uint32_t> typeId, const char* name)
{
    // A type ID can be known and yet be missing from the table; that case takes the cautious path
    // below, like no ID at all.
    if (typeId && KCJ::FindCommType(*typeId) != nullptr) {
        return KCJ::FeedsSecretProperty(*typeId, name);
    }
    const auto types = KCJ::CommTypes();
    return std::any_of(types.begin(), types.end(), [name](const KCJ::CommType& type) {
        return KCJ::FeedsSecretProperty(type.Id, name);
    });
}

int Usage(std::ostream& err)
{
    err << "usage: commini-tool parse FILE\n"
           "       commini-tool bag FILE INDEX\n";
    return 2;
}

void PrintCommunication(const KCJ::VuzeZavoved& builder, uint32_t index, std::ostream& out)
{
    const Parameters& parameters = builder.GetParameters(index);
    out << "Communication " << index << "\n";

    std::optional<uint32_t> typeId;
    std::string typeText;
    // An undeterminable type becomes part of the listing instead of ending it. typeId then stays
    // empty, which widens the masking below and skips the creator.
    try {
        typeId = builder.GetCommTypeID(index);
        typeText = Hex(*typeId);
    } catch (const KCJ::Exception& error) {
        typeText = std::string("error: ") + error.what();
    }

    bool empty = true;
    for (const Field& field : kFields) {
        const std::string& value = parameters.*(field.Member);
        if (value.empty()) {
            continue;
        }
        empty = false;
        const bool secret = IsSecretField(typeId, field.Name);
        out << "  " << field.Name << " = " << (secret ? kMask : value) << "\n";
    }
    // Extra keys are printed even with an empty value, and whether to mask them depends on the key
    // alone, not on the type.
    for (const auto& [key, value] : parameters.OtherKeys) {
        empty = false;
        out << "  extra " << key << " = " << (KCJ::IsSecretKey(key) ? kMask : value) << "\n";
    }
    if (empty) {
        out << "  (no section)\n";
    }
    out << "  type ID: " << typeText << "\n";
    if (!typeId) {
        return;
    }
    // Caught here so that one communication without a usable creator does not keep Parse from
    // printing the ones after it.
    try {
        const auto creator = builder.GetCreator(index);
        const KCJ::CommType* type = KCJ::FindCommType(*typeId);
        out << "  creator: " << (type != nullptr ? type->Name : "(registered outside the table)");
        if (type != nullptr) {
            out << " (" << type->Library << ")";
        }
        out << ", " << (creator->IsNumericAddressing() ? "numeric" : "symbolic") << " addressing\n";
    } catch (const KCJ::Exception& error) {
        out << "  creator: error: " << error.what() << "\n";
    }
}

int Parse(const std::string& path, std::ostream& out)
{
    // The list only supplies the number of communications; the values printed come from the
    // builder under the same index.
    KCJ::ConfigFile::CommList list;
    KCJ::ConfigFile::Read(path, list);
    KCJ::VuzeZavoved builder(path);
    for (uint32_t index = 0; index < list.size(); ++index) {
        PrintCommunication(builder, index, out);
    }
    return 0;
}

// The value type as the driver must read it, and the value as text.
std::pair<const char*, std::string> Describe(const std::any& value)
{
    // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches
    // the exact type only. An unsigned short is not found as an unsigned int, so each type needs
    // its own test.
    if (const auto* text = std::any_cast<std::string>(&value)) {
        return {"std::string", *text};
    }
    if (const auto* text = std::any_cast<const char*>(&value)) {
        return {"const char*", *text != nullptr ? *text : ""};
    }
    if (const auto* number = std::any_cast<unsigned int>(&value)) {
        return {"unsigned int", std::to_string(*number)};
    }
    if (const auto* number = std::any_cast<unsigned short>(&value)) {
        return {"unsigned short", std::to_string(*number)};
    }
    if (const auto* number = std::any_cast<unsigned char>(&value)) {
        // to_string widens the byte to a number, so 65 prints as 65 and not as the letter A.
        return {"unsigned char", std::to_string(*number)};
    }
    if (const auto* number = std::any_cast<int>(&value)) {
        return {"int", std::to_string(*number)};
    }
    return {value.type().name(), "?"};
}

int Bag(const std::string& path, const std::string& indexText, std::ostream& out, std::ostream& err)
{
    uint32_t index = 0;
    const char* end = indexText.data() + indexText.size();
    const auto [stop, error] = std::from_chars(indexText.data(), end, index);
    // The whole text must be a number that fits 32 bits: 3x stops before the end, -1 is invalid
    // for an unsigned value and 4294967296 is out of range.
    if (indexText.empty() || error != std::errc() || stop != end) {
        return Usage(err);
    }
    KCJ::VuzeZavoved builder(path);
    const auto creator = builder.GetCreator(index);
    const auto bag = creator->CreateConnectionProperties(builder.GetParameters(index));
    for (const auto& [key, value] : *bag) {
        const auto [type, text] = Describe(value);
        out << key << " (" << type << ") = " << (KCJ::IsSecretKey(key) ? kMask : text) << "\n";
    }
    return 0;
}

} // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    try {
        if (arguments.size() == 2 && arguments[0] == "parse") {
            return Parse(arguments[1], out);
        }
        if (arguments.size() == 3 && arguments[0] == "bag") {
            return Bag(arguments[1], arguments[2], out, err);
        }
    } catch (const KCJ::Exception& error) {
        err << error.what() << "\n";
        return 1;
    }
    // Reached for an unknown command as well as for a known one with the wrong number of
    // arguments.
    return Usage(err);
}

} // namespace CommIniTool
