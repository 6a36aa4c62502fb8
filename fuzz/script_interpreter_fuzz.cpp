// Runs the script interpreter on arbitrary byte code against a fake host with a small budget:
// no input may crash, leave AppState saving suspended or leave a nesting level entered.
#include <support/FakeScriptHost.h>

#include <scripts/ScriptBudget.h>
#include <scripts/ScriptInterpreter.h>
#include <scripts/ScriptNesting.h>
#include <services/SystemMessageHub.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Scripting::ScriptBudget::SetLimits({20'000, 1'000});
    Halyard::Test::FakeScriptHost host;
    // A few tags of every class at small ids, so tag operands often resolve.
    host.AddTag<bool>(0, false);
    host.AddTag<std::int8_t>(1, -3);
    host.AddTag<std::uint16_t>(2, 7);
    host.AddTag<std::int64_t>(3, -1);
    host.AddTag<double>(4, 0.5);
    host.AddText(5, "text");
    const std::vector<std::uint8_t> code(data, data + size);
    // The code is also resident script 0 and main script 0, so calls recurse into it.
    host.AddResident(0, code);
    host.AddMain(0, code);
    Scripting::ScriptInterpreter interpreter(host, code, 0, false, false, nullptr);
    interpreter.Run();
    if (host.suspended != 0 || Scripting::ScriptNesting::Depth() != 0) {
        std::abort();
    }
    SystemMessage::DestroyHub();
    return 0;
}
