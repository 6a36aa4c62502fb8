// valfmt --type TYPE [--kind K] [--decimals N] [--digits N] [--leading-zeros] [--raw]
//        (NUMBER | --parse TEXT)
// Shows NUMBER as a tag of TYPE in the display format, or parses TEXT as an operator entry and
// prints the stored number. Exit code 0 on success, 1 for a refused entry, 2 for bad usage.
#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Tag::Value> MakeValue(const std::string& type)
{
    using namespace Tag;
    if (type == "bool")
        return std::make_unique<NumericValueImpl<bool>>(false);
    if (type == "int8")
        return std::make_unique<NumericValueImpl<signed char>>(0);
    if (type == "uint8")
        return std::make_unique<NumericValueImpl<unsigned char>>(0);
    if (type == "int16")
        return std::make_unique<NumericValueImpl<short>>(0);
    if (type == "uint16")
        return std::make_unique<NumericValueImpl<unsigned short>>(0);
    if (type == "int32")
        return std::make_unique<NumericValueImpl<int>>(0);
    if (type == "uint32")
        return std::make_unique<NumericValueImpl<unsigned int>>(0);
    if (type == "int64")
        return std::make_unique<NumericValueImpl<std::int64_t>>(0);
    if (type == "uint64")
        return std::make_unique<NumericValueImpl<std::uint64_t>>(0);
    if (type == "float")
        return std::make_unique<NumericValueImpl<float>>(0.0f);
    if (type == "double")
        return std::make_unique<NumericValueImpl<double>>(0.0);
    if (type == "duration")
        return std::make_unique<DurationValue>(0, 0);
    return nullptr;
}

bool ReadByte(const std::string& text, std::uint8_t& out)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || number < 0 || number > 255)
        return false;
    out = static_cast<std::uint8_t>(number);
    return true;
}

int Usage()
{
    std::cerr << "usage: valfmt --type TYPE [--kind K] [--decimals N] [--digits N] "
                 "[--leading-zeros] [--raw] (NUMBER | --parse TEXT)\n"
                 "TYPE: bool int8 uint8 int16 uint16 int32 uint32 int64 uint64 float double "
                 "duration\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string type;
    std::string input;
    bool parse = false;
    bool haveInput = false;
    bool raw = false;
    std::uint8_t kind = 0;
    auto entry = std::make_unique<Tag::FormatEntry>();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasNext = i + 1 < args.size();
        if (arg == "--type" && hasNext) {
            type = args[++i];
        } else if (arg == "--kind" && hasNext) {
            if (!ReadByte(args[++i], kind))
                return Usage();
        } else if (arg == "--decimals" && hasNext) {
            if (!ReadByte(args[++i], entry->decimals))
                return Usage();
        } else if (arg == "--digits" && hasNext) {
            if (!ReadByte(args[++i], entry->digits))
                return Usage();
        } else if (arg == "--leading-zeros") {
            entry->leadingZeros = 1;
        } else if (arg == "--raw") {
            raw = true;
        } else if (arg == "--parse" && hasNext && !haveInput) {
            input = args[++i];
            parse = true;
            haveInput = true;
        } else if (!haveInput && (arg.empty() || arg[0] != '-' || arg.size() > 1)) {
            input = arg;
            haveInput = true;
        } else {
            return Usage();
        }
    }
    std::unique_ptr<Tag::Value> value = MakeValue(type);
    if (!value || !haveInput)
        return Usage();

    Tag::FormatTable table;
    table.AddEntry(std::move(entry));
    table.AddConversion(
        std::make_unique<Tag::Conversion>(nullptr, std::vector<std::uint16_t>{0}, 0, 0));
    Tag::ValueFormatter formatter(Tag::Value::OwnedPtr::Borrow(value.get()), kind, &table, 0, 0);
    formatter.raw = raw;

    if (parse) {
        if (!formatter.SetFromText(input)) {
            std::cout << "refused: "
                      << (formatter.GetError().empty() ? "entry refused" : formatter.GetError())
                      << '\n';
            return 1;
        }
        std::cout << value->ToText() << '\n';
        return 0;
    }
    // The number is given in stored units, so it is assigned without the display scaling.
    if (!Tag::AssignTextLexical(*value, input)) {
        std::cout << "refused: Not a number\n";
        return 1;
    }
    std::cout << formatter.GetText(true) << '\n';
    return 0;
}
