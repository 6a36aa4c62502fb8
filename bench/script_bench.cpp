// A loop script (increment, compare, conditional branch) run for a million iterations beside a
// plain loop over the same tag operations, and one pass of 20 scripts of 200 instructions each
// beside the 100 ms cycle of the cyclic scripts. Prints instructions per second and ratios.
#include "Aims.h"

#include <support/FakeScriptHost.h>
#include <support/ScriptCode.h>

#include <scripts/ScriptBudget.h>
#include <scripts/ScriptInterpreter.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using Halyard::Test::FakeScriptHost;
using Halyard::Test::ScriptCode;

namespace {

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("script_bench", argc, argv);
    Scripting::ScriptBudget::SetLimits({1'000'000'000, 600'000});
    constexpr std::int32_t iterations = 1'000'000;
    FakeScriptHost host;
    host.AddTag<std::int32_t>(1, 0);
    host.AddTag<bool>(2, false);
    host.AddTag<std::int32_t>(3, iterations);
    // loop: increment 1; 2 = 1 < 3; skip-if 2; jump end; jump loop; end
    const ScriptCode loop = ScriptCode()
                                .Increment(1)
                                .Evaluate(2)
                                .Op(1, 16)
                                .Tag(1)
                                .Tag(3)
                                .SkipIf(2)
                                .Jump(10)
                                .Jump(0xFFFFFFDC)
                                .End();
    Scripting::ScriptInterpreter interpreter(host, loop, 0, false, false, nullptr);
    auto start = std::chrono::steady_clock::now();
    interpreter.Run();
    const double scriptSeconds = Seconds(std::chrono::steady_clock::now() - start);
    const double instructions = 5.0 * iterations;

    Tag::Value& counter = host.TagAt(1);
    Tag::Value& flag = host.TagAt(2);
    counter.Set(std::int32_t{0});
    start = std::chrono::steady_clock::now();
    for (;;) {
        counter.Increment(1, false);
        flag.Set(counter.AsInt64() < host.TagAt(3).AsInt64());
        if (!flag.AsBool()) {
            break;
        }
    }
    const double plainSeconds = Seconds(std::chrono::steady_clock::now() - start);
    std::printf("loop script: %.0f instructions/s, %.2f x the plain loop's time\n",
                instructions / scriptSeconds, scriptSeconds / plainSeconds);

    std::vector<std::unique_ptr<Scripting::ScriptInterpreter>> cyclic;
    for (int i = 0; i < 20; ++i) {
        ScriptCode code;
        for (int k = 0; k < 199; ++k) {
            code.Increment(1);
        }
        cyclic.push_back(std::make_unique<Scripting::ScriptInterpreter>(host, code.End(), 0, true,
                                                                        false, nullptr));
    }
    constexpr int passes = 200;
    start = std::chrono::steady_clock::now();
    for (int p = 0; p < passes; ++p) {
        for (auto& script : cyclic) {
            script->Run();
        }
    }
    const double passSeconds = Seconds(std::chrono::steady_clock::now() - start) / passes;
    std::printf("cyclic pass of 20 x 200 instructions: %.3f ms, %.4f of the 100 ms cycle\n",
                passSeconds * 1000.0, passSeconds / 0.1);
    aims.Shown("loop script", scriptSeconds * 1000, plainSeconds * 1000, "ms");
    // The cyclic scripts share their 100 ms cycle with the screen and the communication.
    aims.Shown("cyclic pass", passSeconds * 1000, 100, "ms");
    return aims.Exit();
}
