#include <sf/ProgramFunctions.h>

#include <eventlog/HalyardLogServer.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>

#include <services/ProgramLauncher.h>

namespace SF {

namespace {

constexpr std::uint16_t ProgramFromTags = 209;

// The text of a tag as the PLC holds it now; empty without the tag.
bool ReadTagText(const Param& param, std::string& text)
{
    Tag::Value* tag = param.GetTag();
    if (tag == nullptr) {
        return false;
    }
    Tag::PlcAccess::Instance().ReadValue(tag);
    text = tag->ToText();
    return true;
}

bool Launch(const std::string& program, const std::string& arguments)
{
    return Tiller::Utility::ProgramLauncher(program, arguments, false).Run();
}

} // namespace

bool ExternalExecute::operator()(std::uint16_t id, const Param& first, const Param& second,
                                 std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    std::string program = first.text;
    std::string arguments = second.text;
    if (id == ProgramFromTags) {
        if (!ReadTagText(first, program)) {
            return false;
        }
        arguments.clear();
        ReadTagText(second, arguments);
    }
    const bool started = Launch(program, arguments);
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogExecuteExternal(program, arguments);
    }
    return started;
}

bool ShowCurrentLog::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                Caller, SpecialFunctions::Completion&) const
{
    const HalyardLogServer* log = HalyardLogServer::Instance();
    const std::string file = log != nullptr ? log->GetCurrentLogFileName() : std::string();
    return Launch(first.text, "\"" + file + "\"");
}

} // namespace SF
