/*
 * Exercises the registry that maps 16-bit ids to functions: who may call an id, what the caller
 * hears back and on which thread the function runs. A test builds a permission table, puts a
 * Registry over it, adds functions and calls them through Execute, ExecuteFromPlc or
 * ExecuteRemote. Recorded calls, posted system messages and the task queue then show what
 * happened. Execute answers whether a permitted function ran or was queued, whereas ExecuteFromPlc
 * on the GUI thread answers with the function's own result.
 */
#include <sf/SpecialFunctions.h>

#include <support/LockedTaskQueue.h>
#include <support/SystemMessageRecorder.h>

#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using Halyard::Test::LockedQueue;
using Halyard::Test::SystemMessageRecorder;
using SF::Caller;
using SF::Param;
using SF::SpecialFunctions;
using SF::detail::Permissions;

namespace {

// Expected for an id without a function, and for a refused remote call.
constexpr int FunctionNotSupported = 9;

// The arguments of one invocation. The parameters are held by value because the references a
// function receives need not outlive the call.
struct Call
{
    std::uint16_t id = 0;
    Param first;
    Param second;
    std::uint16_t value = 0;
    Caller caller = Caller::Screen;
};

// A registry whose functions record their calls and answer with a chosen result.
class Registry
{
public:
    explicit Registry(const Permissions* table) : functions(table, &queue) {}

    SpecialFunctions::Function Recording(bool result = true)
    {
        // Captures this, so the Registry must stay in place while its functions can run. The
        // completion is left untouched, which leaves calling it to the registry.
        return [this, result](std::uint16_t id, const Param& first, const Param& second,
                              std::uint16_t value, Caller caller, SpecialFunctions::Completion&) {
            calls.push_back({id, first, second, value, caller});
            return result;
        };
    }

    // Declared before functions, which is given its address: the queue is constructed first and
    // destroyed last.
    LockedQueue queue;
    SpecialFunctions functions;
    std::vector<Call> calls;
};

Permissions Table(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> records)
{
    Permissions table;
    // Records go in one by one and in order, so a repeated id reaches Insert twice and the test
    // can see which record wins.
    for (const auto& [id, mask] : records) {
        table.Insert(id, mask);
    }
    return table;
}

} // namespace

TEST(PermissionsTest, CallerMasksAndTheRuntimesOwnIds)
{
    // Bit 0x01 admits the screen and bit 0x08 the PLC. 0x0C therefore admits the PLC but not the
    // screen, and 0x0030 is refused because it has no record.
    const Permissions masked = Table({{0x0010, 0x01}, {0x0020, 0x0C}, {0x0010, 0x08}});
    const Permissions empty;
    struct Case
    {
        const Permissions* table;
        std::uint16_t id;
        Caller caller;
        bool allowed;
    };
    // Ids from 0xFF00 are decided without the table: the PLC is refused 0xFF00 with no table, an
    // empty one and a filled one alike, yet may call 0xFFFE.
    const Case cases[] = {
        // No table: every id for the screen, the scripts and the PLC.
        {nullptr, 0x0010, Caller::Screen, true},
        {nullptr, 0x0300, Caller::ResidentScript, true},
        {nullptr, 0x0300, Caller::Script, true},
        {nullptr, 0x0300, Caller::Plc, true},
        {nullptr, 0xFF00, Caller::Plc, false},
        // An empty table refuses everything below 0xFF00.
        {&empty, 0x0010, Caller::Screen, false},
        {&empty, 0x0000, Caller::Runtime, false},
        {&empty, 0xFF00, Caller::Screen, true},
        {&empty, 0xFF00, Caller::Runtime, true},
        {&empty, 0xFF00, Caller::Plc, false},
        {&empty, 0xFFFE, Caller::Plc, true},
        {&empty, 0xFFFF, Caller::Script, true},
        // Mask 0x01: the screen only; the duplicate record's 0x08 is ignored.
        {&masked, 0x0010, Caller::Screen, true},
        {&masked, 0x0010, Caller::ResidentScript, false},
        {&masked, 0x0010, Caller::Script, false},
        {&masked, 0x0010, Caller::Plc, false},
        {&masked, 0x0020, Caller::Plc, true},
        {&masked, 0x0020, Caller::Screen, false},
        {&masked, 0x0030, Caller::Screen, false},
        {&masked, 0xFF00, Caller::Plc, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.allowed, SF::detail::IsAllowed(c.table, c.id, c.caller))
            << "id " << c.id << " caller " << int(SF::Bits(c.caller))
            << (c.table == nullptr ? " without table" : "");
    }
    // Three records went in, but the second one for 0x0010 adds nothing.
    EXPECT_EQ(2u, masked.Size());
}

TEST(SpecialFunctionsTest, ExecuteChecksTheCallerAndReportsTheRun)
{
    SystemMessageRecorder messages;
    // Id 7 is for the screen only, id 8 has all four caller bits. 0xFFFF needs no record, being
    // above 0xFF00.
    const Permissions table = Table({{7, 0x01}, {8, 0x0F}});
    Registry registry(&table);
    registry.functions.Add(7, registry.Recording(false));
    registry.functions.Add(8, registry.Recording());
    registry.functions.Add(0xFFFF, registry.Recording());

    // A failing function still counts as run; the screen always passes 0xFFFF.
    EXPECT_TRUE(registry.functions.Execute(7, Param::FromValue(5, 70000), {}, Caller::Screen, 3));
    EXPECT_FALSE(registry.functions.Execute(7, {}, {}, Caller::Script, 3));
    EXPECT_FALSE(registry.functions.Execute(7, {}, {}, Caller::Plc, 3));
    EXPECT_TRUE(registry.functions.Execute(8, {}, {}, Caller::Script, 3));
    EXPECT_TRUE(registry.functions.Execute(0xFFFF, {}, {}, Caller::Screen, 0));

    // Five calls, of which the script's and the PLC's calls of 7 were refused.
    ASSERT_EQ(3u, registry.calls.size());
    EXPECT_EQ(7, registry.calls[0].id);
    EXPECT_EQ(0xFFFF, registry.calls[0].value);
    EXPECT_EQ(70000u, registry.calls[0].first.number);
    // A script's value arrives as passed, unlike the screen's 3, which became 0xFFFF.
    EXPECT_EQ(3, registry.calls[1].value);
    EXPECT_EQ(Caller::Script, registry.calls[1].caller);
    EXPECT_EQ(0xFFFF, registry.calls[2].id);
    // Refusals are silent.
    EXPECT_TRUE(messages.All().empty());
}

TEST(SpecialFunctionsTest, UnknownIdsPostTheirHexadecimalText)
{
    SystemMessageRecorder messages;
    Registry registry(nullptr);
    // Without a table both ids pass the permission check, so it is the lookup that fails. The text
    // has four lower-case digits with leading zeros: 18 gives 0x0012.
    EXPECT_FALSE(registry.functions.Execute(18, {}, {}, Caller::Screen, 0));
    EXPECT_FALSE(registry.functions.Execute(0xBEEF, {}, {}, Caller::Script, 0));
    const auto all = messages.All();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(FunctionNotSupported, all[0].number);
    EXPECT_NE(std::string::npos, all[0].text.find("0x0012")) << all[0].text;
    EXPECT_NE(std::string::npos, all[1].text.find("0xbeef")) << all[1].text;
    EXPECT_EQ("0x001a", SpecialFunctions::IdText(26));
}

TEST(SpecialFunctionsTest, TablesStaySortedAndKeepTheFirstFunction)
{
    Registry registry(nullptr);
    // Unsorted on purpose, with 3 and 500 repeated at indexes 3 and 6, which leaves five distinct
    // ids.
    const std::uint16_t ids[] = {500, 3, 65280, 3, 1683, 0, 500};
    int later = 0;
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        // The repeats get a function that counts in later. If one replaced the first function,
        // later would rise and a recorded call would be absent.
        if (i == 3 || i == 6) {
            registry.functions.Add(ids[i],
                                   [&](std::uint16_t, const Param&, const Param&, std::uint16_t,
                                       Caller, SpecialFunctions::Completion&) { return ++later; });
        } else {
            registry.functions.Add(ids[i], registry.Recording());
        }
    }
    EXPECT_EQ(5u, registry.functions.Size());
    // Covers the smallest and the largest id added, where a faulty sorted insert or search would
    // show first.
    for (const std::uint16_t id : {0, 3, 500, 1683, 65280}) {
        EXPECT_TRUE(registry.functions.IsRegistered(id)) << id;
    }
    EXPECT_FALSE(registry.functions.IsRegistered(4));
    EXPECT_TRUE(registry.functions.Execute(3, {}, {}, Caller::Screen, 0));
    EXPECT_TRUE(registry.functions.Execute(500, {}, {}, Caller::Screen, 0));
    EXPECT_EQ(2u, registry.calls.size());
    EXPECT_EQ(0, later);
}

TEST(SpecialFunctionsTest, AThrowingFunctionBecomesMessageOneAndFalse)
{
    SystemMessageRecorder messages;
    Registry registry(nullptr);
    // The return type must be written out: with no return statement it would be deduced as void,
    // which does not fit a function that returns bool.
    auto throwing = [](std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                       SpecialFunctions::Completion&) -> bool {
        throw std::runtime_error("disk gone");
    };
    // 18 is called through Execute, 19 through the PLC table, and 20 from the PLC by falling back
    // to the main table.
    registry.functions.Add(18, throwing);
    registry.functions.AddPlc(19, throwing);
    registry.functions.Add(20, throwing);

    // Execute keeps its meaning: a permitted function ran.
    EXPECT_TRUE(registry.functions.Execute(18, {}, {}, Caller::Screen, 0));
    int completions = 0;
    EXPECT_FALSE(registry.functions.ExecuteFromPlc(19, {}, {}, 0, [&] { ++completions; }));
    EXPECT_FALSE(registry.functions.ExecuteFromPlc(20, {}, {}, 0, [&] { ++completions; }));
    // An exception must not swallow the completion, or the PLC side would never hear that its call
    // ended.
    EXPECT_EQ(2, completions);

    const auto all = messages.All();
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(1, all[0].number);
    EXPECT_NE(std::string::npos, all[0].text.find("0x0012")) << all[0].text;
    EXPECT_NE(std::string::npos, all[0].text.find("disk gone")) << all[0].text;
    EXPECT_NE(std::string::npos, all[1].text.find("0x0013")) << all[1].text;
}

TEST(SpecialFunctionsTest, ThePlcRunsItsVariantsAndHearsTheMainTablesResult)
{
    SystemMessageRecorder messages;
    // 2049 is refused for the PLC in the main table; its PLC variant runs anyway.
    const Permissions table = Table({{2049, 0x01}, {30, 0x08}, {31, 0x08}, {32, 0x01}});
    Registry registry(&table);
    registry.functions.Add(2049, registry.Recording());
    // Records id + 10000, so a run of the variant shows as 12049 and cannot be mistaken for the
    // main table's function of the same id.
    registry.functions.AddPlc(2049, [&](std::uint16_t id, const Param& first, const Param&,
                                        std::uint16_t value, Caller caller,
                                        SpecialFunctions::Completion&) {
        registry.calls.push_back(
            {static_cast<std::uint16_t>(id + 10000), first, {}, value, caller});
        return false;
    });
    // 30 and 31 have no PLC variant, so the PLC gets the main table's function, which mask 0x08
    // permits.
    registry.functions.Add(30, registry.Recording(true));
    registry.functions.Add(31, registry.Recording(false));
    registry.functions.Add(32, registry.Recording(true));

    struct Case
    {
        std::uint16_t id;
        bool result;
        std::size_t calls;
    };
    const Case cases[] = {
        {2049, false, 1},                 // the variant's own false
        {30, true, 1},    {31, false, 1}, // a failing main-table function is a failure for the PLC
        {32, false, 0},                   // refused: completion at once
        {33, false, 0},                   // unknown: message 9, completion at once
    };
    for (const Case& c : cases) {
        registry.calls.clear();
        int completions = 0;
        // Type 9 has already cut 0x10005 to 5 before the registry sees it. The value 1 passes
        // unchanged, since only the screen's is replaced.
        EXPECT_EQ(c.result, registry.functions.ExecuteFromPlc(c.id, Param::FromValue(9, 0x10005),
                                                              {}, 1, [&] { ++completions; }))
            << c.id;
        // Exactly one completion per call, whether the function ran, failed, was refused or is
        // unknown.
        EXPECT_EQ(1, completions) << c.id;
        ASSERT_EQ(c.calls, registry.calls.size()) << c.id;
        if (c.calls != 0) {
            EXPECT_EQ(Caller::Plc, registry.calls[0].caller);
            EXPECT_EQ(1, registry.calls[0].value);
            EXPECT_EQ(5u, registry.calls[0].first.number);
        }
    }
    // An empty completion must be accepted too. The list is cleared first, so at(0) is this run's
    // call, and at throws if nothing ran.
    EXPECT_EQ(12049, [&] {
        registry.calls.clear();
        registry.functions.ExecuteFromPlc(2049, {}, {}, 0, {});
        return registry.calls.at(0).id;
    }());
    // Only the unknown id 33, 0x0021, posts a message. The refused 32 stays silent.
    ASSERT_EQ(1u, messages.All().size());
    EXPECT_NE(std::string::npos, messages.All()[0].text.find("0x0021"));
}

TEST(SpecialFunctionsTest, AFunctionThatTakesTheCompletionOverCallsItLater)
{
    Registry registry(nullptr);
    SpecialFunctions::Completion kept;
    registry.functions.Add(2050, [&](std::uint16_t, const Param&, const Param&, std::uint16_t,
                                     Caller, SpecialFunctions::Completion& completion) {
        kept = std::move(completion);
        // A moved-from callable need not be empty, so the explicit null is what tells the registry
        // that the completion was taken. Without it the registry could call it as well.
        completion = nullptr;
        return true;
    });
    int completions = 0;
    EXPECT_TRUE(registry.functions.ExecuteFromPlc(2050, {}, {}, 0, [&] { ++completions; }));
    // The result is already returned while the completion is still pending. It runs once, when the
    // function's owner calls it.
    EXPECT_EQ(0, completions);
    ASSERT_TRUE(kept);
    kept();
    EXPECT_EQ(1, completions);
}

TEST(SpecialFunctionsTest, CallsFromOtherThreadsAreCheckedThenRunOnTheGuiThread)
{
    SystemMessageRecorder messages;
    // 4096 and 6 admit the PLC, 5 only the screen, and 77, called below, has no record at all.
    const Permissions table = Table({{4096, 0x08}, {5, 0x01}, {6, 0x08}});
    Registry registry(&table);
    registry.functions.Add(4096, registry.Recording());
    registry.functions.Add(5, registry.Recording());
    std::optional<std::thread::id> ranOn;
    registry.functions.Add(6, [&](std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                                  SpecialFunctions::Completion&) {
        ranOn = std::this_thread::get_id();
        return true;
    });

    // Each flag starts as the opposite of the expected answer, so a call that never assigned it
    // would fail the test.
    bool logger = false;
    bool refused = true;
    bool unknown = true;
    int completions = 0;
    std::thread other([&] {
        logger = registry.functions.Execute(4096, {}, {}, Caller::Plc, 0);
        refused = registry.functions.Execute(5, {}, {}, Caller::Plc, 0);
        unknown = registry.functions.Execute(77, {}, {}, Caller::Plc, 0);
        registry.functions.ExecuteFromPlc(4096, {}, {}, 0, [&] { ++completions; });
        registry.functions.Execute(6, {}, {}, Caller::Plc, 0);
    });
    // The join makes the other thread's writes visible here, so the plain flags and the call list
    // need no lock.
    other.join();
    EXPECT_TRUE(logger);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(unknown);
    // Nothing ran on the caller's thread; the queue holds the two permitted calls.
    EXPECT_TRUE(registry.calls.empty());
    EXPECT_EQ(0, completions);
    // Three tasks: 4096 through Execute, 4096 through ExecuteFromPlc, and 6. The refused 5 and the
    // unknown 77 were answered at once and never queued.
    EXPECT_EQ(3u, registry.queue.Size());
    EXPECT_FALSE(ranOn);
    // Runs the tasks on the test's thread, which plays the GUI thread. Two go to the recording
    // function and the third notes its thread in ranOn.
    registry.queue.Run();
    EXPECT_EQ(2u, registry.calls.size());
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
    // Only the ExecuteFromPlc call brought a completion, and it waited for the queued run.
    EXPECT_EQ(1, completions);
    EXPECT_EQ(1u, messages.All().size());
}

TEST(SpecialFunctionsTest, RemoteCallsReachOnlyTheDaemonsFunctions)
{
    SystemMessageRecorder messages;
    // 164 and 197 have all four caller bits, so where they are refused below it is the remote path
    // that refuses, not the table.
    const Permissions table = Table({{98, 0x07}, {99, 0x01}, {164, 0x0F}, {197, 0x0F}});
    Registry registry(&table);
    for (const std::uint16_t id : {98, 99, 164, 197}) {
        // Each function answers true, so a false result comes from the registry.
        registry.functions.Add(id, registry.Recording(true));
    }
    struct Case
    {
        std::uint16_t id;
        Caller caller;
        bool result;
    };
    const Case cases[] =
        {
            {164, Caller::Screen, true},        {164, Caller::Script, true},
            {164, Caller::Plc, false},          {164, Caller::Runtime, false},
            {197, Caller::Screen, false},  // runs programs: never from a web client
            {99, Caller::Script, false},   // refused by the table
            {2816, Caller::Screen, false}, // forwarded, but not registered here
            {98, Caller::ResidentScript, true},
        };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, registry.functions.ExecuteRemote(c.id, Param::FromNumberAndText(1, "a"),
                                                             Param::FromNumberAndText(2, "rm -rf"),
                                                             c.caller, 4))
            << c.id << " caller " << int(SF::Bits(c.caller));
    }
    // The permitted calls in case order: 164 for the screen, 164 for the script, 98 for the
    // resident script.
    ASSERT_EQ(3u, registry.calls.size());
    EXPECT_EQ(0xFFFF, registry.calls[0].value);
    EXPECT_EQ(4, registry.calls[1].value);
    EXPECT_EQ("rm -rf", registry.calls[1].second.text);
    // The restart runs without the custom command that the web side sent.
    EXPECT_EQ(98, registry.calls[2].id);
    // Only the second parameter's text is dropped for 98. Its number 2 and the first parameter's
    // text stay.
    EXPECT_EQ(2u, registry.calls[2].second.number);
    EXPECT_TRUE(registry.calls[2].second.text.empty());
    EXPECT_EQ("a", registry.calls[2].first.text);

    const auto all = messages.All();
    // Eight cases less three permitted. Unlike Execute, a remote call posts a message for a
    // refusal too.
    ASSERT_EQ(5u, all.size());
    for (const auto& message : all) {
        EXPECT_EQ(FunctionNotSupported, message.number);
    }
    // Messages follow the case order: two for 164, then 197, which is 0x00c5.
    EXPECT_NE(std::string::npos, all[2].text.find("0x00c5")) << all[2].text;
}
