/*
 * Runs the actions that buttons and value changes trigger, and checks what each leaves behind.
 * Write actions get a tag value and are judged by reading it back. State actions get a control and
 * are judged by the state it shows, which they select as soon as they are constructed and again on
 * Execute. Special functions and commands reach the fake services, whose log is compared as whole
 * text, so the order of calls counts too. Refusals show up as recorded system messages.
 */
#include "ButtonFixture.h"
#include "support/RefusingNotShared.h"
#include "support/SystemMessageRecorder.h"

#include <controls/ItemActions.h>

#include <tags/NotShared.h>
#include <tags/NumericValue.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace Halyard::Test {
namespace {

using Strings = std::vector<std::string>;

// Adds two builders to the button fixture: one for a control whose states can be selected, one for
// a tag of a chosen type.
class ItemActionTest : public ButtonTest
{
protected:
    // A value-bound control with `states` one-element states.
    std::unique_ptr<Controls::ValueObjectControl> MakeStates(Tag::Value* value, uint32_t states)
    {
        auto control = std::make_unique<Controls::ValueObjectControl>(nullptr, &host, Head(),
                                                                      BindingOf(value));
        // With one element per state, each element added below becomes a state of its own. The
        // elements point back to the control and are handed over to it, so they cannot outlive it.
        control->SetStateSize(1);
        for (uint32_t i = 0; i < states; ++i)
            control->AddStateElement(
                std::make_unique<ProbeElement>(control.get(), &log, "s" + std::to_string(i)));
        return control;
    }
    // T sets the width and sign that the actions have to respect. The pointer is fetched after
    // SetValue, so the caller works on the value now stored under that index.
    template <class T> Tag::Value* Put(uint32_t index, T initial)
    {
        Tag::ValueManager::Instance()->SetValue(FirstTag + index, Tag::Value::Create<T>(initial));
        return TagAt(index);
    }
};

TEST_F(ItemActionTest, BitShiftMovesOneBit)
{
    struct Case
    {
        const char* name;
        int type;
        int64_t initial;
        uint32_t bits;
        bool wrap;
        bool up;
        int64_t expected;
    };
    // The lowest set bit moves and the other bits are cleared: 0x06 has bits 1 and 2, so down
    // gives bit 0 (0x01) and up gives bit 2 (0x04). With none of the counted bits set, up starts
    // at the lowest bit and down at the highest. 0x30 with a count of 4 is such a case, and its
    // upper bits are lost as well. A signed value gives up its sign bit, so 16 bits offer 15
    // positions.
    const Case cases[] = {
        {"top up with wrap", Tag::Value::TypeUInt8, 0x80, 8, true, true, 0x01},
        {"top up without wrap", Tag::Value::TypeUInt8, 0x80, 8, false, true, 0x80},
        {"zero up", Tag::Value::TypeUInt8, 0, 8, false, true, 0x01},
        {"zero down", Tag::Value::TypeUInt8, 0, 8, false, false, 0x80},
        {"two bits down", Tag::Value::TypeUInt8, 0x06, 8, false, false, 0x01},
        {"two bits up", Tag::Value::TypeUInt8, 0x06, 8, false, true, 0x04},
        {"bottom down without wrap", Tag::Value::TypeUInt8, 0x01, 8, false, false, 0x01},
        {"bottom down with wrap", Tag::Value::TypeUInt8, 0x01, 8, true, false, 0x80},
        {"none of the low bits up", Tag::Value::TypeUInt8, 0x30, 4, true, true, 0x01},
        {"none of the low bits down", Tag::Value::TypeUInt8, 0x30, 4, false, false, 0x08},
        {"signed 16 keeps off the sign", Tag::Value::TypeInt16, 0x4000, 16, false, true, 0x4000},
        {"signed 16 wraps below the sign", Tag::Value::TypeInt16, 0x4000, 16, true, true, 0x01},
        {"signed 16 down from zero", Tag::Value::TypeInt16, 0, 16, false, false, 0x4000},
        {"count 0 writes nothing", Tag::Value::TypeUInt8, 0x05, 0, true, true, 0x05},
        {"count past the width", Tag::Value::TypeUInt8, 0x01, 9, true, true, 0x01},
        {"64-bit top", Tag::Value::TypeUInt64, std::numeric_limits<int64_t>::min(), 64, true, true,
         0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tag::Value* value = c.type == Tag::Value::TypeUInt8   ? Put<uint8_t>(2, 0)
                            : c.type == Tag::Value::TypeInt16 ? Put<int16_t>(2, 0)
                                                              : Put<uint64_t>(2, 0);
        // Set takes the start value as 64 bits for all types, which lets one table also hold the
        // case with the top bit of a 64-bit value.
        value->Set(c.initial);
        Controls::BitShiftAction action(value, c.bits, c.wrap, c.up);
        action.Execute();
        EXPECT_EQ(value->AsInt64(), c.expected);
    }
}

TEST_F(ItemActionTest, BitNumbersPastTheWidthWriteNothing)
{
    Tag::Value* value = Put<uint16_t>(2, 0x0F0F);
    // Valid bit numbers of a 16-bit value are 0 to 15, so 16 is the first one outside. 40 and 64
    // also exceed the widths of 32 and 64 bits, where a plain shift by that count would be
    // undefined in C++.
    Controls::ToggleBitAction(value, 16).Execute();
    Controls::BitWriteAction(value, false, true, 40).Execute();
    Controls::BitWriteAction(value, false, false, 64).Execute();
    EXPECT_EQ(value->AsInt64(), 0x0F0F);
    // The last valid bits at both ends still work: toggling bit 15 turns 0x0F0F into 0x8F0F, and
    // resetting bit 0 gives 0x8F0E.
    Controls::ToggleBitAction(value, 15).Execute();
    Controls::BitWriteAction(value, false, false, 0).Execute();
    EXPECT_EQ(value->AsInt64(), 0x8F0E);
}

TEST_F(ItemActionTest, StateActions)
{
    Tag::Value* value = TagAt(0);
    auto control = MakeStates(value, 4);

    value->Set(int32_t{-5});
    // The constructor already selects a state, so the expectation below needs no Execute.
    Controls::ValueStateAction valueState(control.get());
    EXPECT_EQ(control->GetCurrentState(), 3u) << "a negative value shows the last state";
    value->Set(int32_t{1});
    valueState.Execute();
    EXPECT_EQ(control->GetCurrentState(), 1u);

    // With no bit set the last of the four states is shown. Otherwise the number of the lowest set
    // bit is the state: 0x04 gives 2, and so does 0x0C, where bit 3 is ignored.
    value->Set(int32_t{0});
    Controls::LowestBitStateAction lowest(control.get(), 4);
    EXPECT_EQ(control->GetCurrentState(), 3u);
    value->Set(int32_t{0x04});
    lowest.Execute();
    EXPECT_EQ(control->GetCurrentState(), 2u);
    value->Set(int32_t{0x0C});
    lowest.Execute();
    EXPECT_EQ(control->GetCurrentState(), 2u);

    // 0x20 is bit 5 alone, so the bit action picks state 1; a clear bit would pick state 0.
    value->Set(int32_t{0x20});
    Controls::BitStateAction bit(control.get(), 5);
    EXPECT_EQ(control->GetCurrentState(), 1u);
    Controls::BitStateAction pastWidth(control.get(), 40);
    EXPECT_EQ(control->GetCurrentState(), 1u) << "a bit past the width selects nothing";

    control->SetInvisible(true);
    // Bit 5 is now clear and would select state 0 if the control were visible.
    value->Set(int32_t{0});
    bit.Execute();
    EXPECT_EQ(control->GetCurrentState(), 1u) << "an invisible control keeps its state";
}

TEST_F(ItemActionTest, SecondTagActionsFollowTheirTag)
{
    Tag::Value* second = TagAt(3);
    auto control = MakeStates(TagAt(0), 2);
    second->Set(int32_t{1});
    {
        // Creating the action moves the control's binding from tag 0 to tag 3, as the check of the
        // binding shows.
        auto action = std::make_unique<Controls::TagStateAction>(control.get(), IdOf(3));
        EXPECT_EQ(control->GetCurrentState(), 1u);
        EXPECT_EQ(control->GetBinding()->GetValue(), second);
        // The control owns the action from here on; `action` is empty afterwards.
        control->SetValueChangeAction(std::move(action));
    }
    Change(*control, 3, 0);
    EXPECT_EQ(control->GetCurrentState(), 0u);
    Change(*control, 3, 5);
    EXPECT_EQ(control->GetCurrentState(), 0u) << "a state that does not exist leaves the look";
    // The host's count for the tag has to fall to zero once the action is deleted, or the host
    // would go on serving a tag that nobody follows.
    EXPECT_GT(host.CountFor(second), 0u);
    control->DeleteValueChangeAction();
    EXPECT_EQ(host.CountFor(second), 0u);

    second->Set(int32_t{7});
    // State 1 stands for "equal to 7" and state 0 for any other value. The comparison runs on
    // construction too, so the 7 set before shows at once.
    control->SetValueChangeAction(
        std::make_unique<Controls::EqualsStateAction>(control.get(), IdOf(3), 7));
    EXPECT_EQ(control->GetCurrentState(), 1u);
    Change(*control, 3, 8);
    EXPECT_EQ(control->GetCurrentState(), 0u);
}

TEST_F(ItemActionTest, ConstantWriteUsesTheValueWidth)
{
    struct Case
    {
        const char* name;
        Tag::Value* value;
        int64_t constant;
        int64_t expected;
    };
    // Each case has a tag of its own because all the pointers are held at the same time. Constants
    // are cut to the width of the value: 0x1FF leaves 0xFF, which is -1 as int8, and 0x18000
    // leaves 0x8000, which is -32768 as int16. A bool turns any nonzero constant into 1.
    const Case cases[] = {
        {"int8", Put<int8_t>(4, 0), 0x1FF, -1},
        {"int16", Put<int16_t>(5, 0), 0x18000, -32768},
        {"int32", Put<int32_t>(6, 0), 0x1'0000'0005, 5},
        {"int64", Put<int64_t>(7, 0), -0x1'0000'0000, -0x1'0000'0000},
        {"uint32", Put<uint32_t>(8, 0), 7, 7},
        {"bool", Put<bool>(9, false), 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls::ConstantWriteAction(c.value, c.constant).Execute();
        EXPECT_EQ(c.value->AsInt64(), c.expected);
    }
}

// In a web-server process every button's write into a PLC tag that the daemon does not share is
// refused: the tag keeps its value (and the button its state) and the operator is told once.
TEST_F(ItemActionTest, NoButtonWritesATagThatIsNotShared)
{
    SystemMessageRecorder messages;
    // 5 is chosen so that each action below would change it: setting bit 1 gives 7, resetting or
    // toggling bit 0 gives 4, the shift gives 2 and the constant is 7. An unchanged 5 therefore
    // proves the refusal.
    Tag::Value* value = Put<uint16_t>(2, 0x0005);
    Tag::MarkPlcTagNotShared(*value);
    RefusingNotShared refusing;
    struct Case
    {
        const char* name;
        std::unique_ptr<Controls::ItemAction> action;
    };
    Case cases[] = {
        {"set a bit", std::make_unique<Controls::BitWriteAction>(value, false, true, 1)},
        {"reset a bit", std::make_unique<Controls::BitWriteAction>(value, false, false, 0)},
        {"toggle a bit", std::make_unique<Controls::ToggleBitAction>(value, 0)},
        {"shift a bit", std::make_unique<Controls::BitShiftAction>(value, 8, true, true)},
        {"write a constant", std::make_unique<Controls::ConstantWriteAction>(value, 7)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.action->Execute();
        EXPECT_EQ(value->AsInt64(), 0x0005);
    }
    // Five refused writes to the same tag leave a single message.
    EXPECT_EQ(messages.Texts(), Strings{Tag::NotSharedText(FirstTag + 2)});
}

TEST_F(ItemActionTest, SpecialFunctionRunsAsAScreenOperation)
{
    Controls::SpecialFunctionAction action(4096, SF::Param::FromNumberAndText(3, "x"),
                                           SF::Param::FromValue(5, 9));
    action.Execute();
    // The first parameter appears as 3 and x, the second as its value 9.
    EXPECT_EQ(services.log, Strings{"sf 4096 3 x 9 1 65535"});
}

TEST_F(ItemActionTest, GraphFunctionRefreshesTheValueTextsAfterwards)
{
    // Writes into the log of the services, so one comparison shows that the refresh comes after
    // the function.
    class Graph final : public Controls::GraphValueTextsAbs
    {
    public:
        explicit Graph(Strings& log) : m_Log(log) {}
        void RequestValueTextUpdate() override { m_Log.push_back("value texts"); }

    private:
        Strings& m_Log;
    } graph(services.log);
    Controls::SpecialFunctionRefreshAction(1500, {}, {}, &graph).Execute();
    // Without a graph the function still runs and no refresh follows.
    Controls::SpecialFunctionRefreshAction(1501, {}, {}, nullptr).Execute();
    EXPECT_EQ(services.log,
              (Strings{"sf 1500 0  0 1 65535", "value texts", "sf 1501 0  0 1 65535"}));
}

TEST_F(ItemActionTest, CommandActionsCheckLoginAndRights)
{
    SystemMessageRecorder messages;
    struct Case
    {
        const char* name;
        uint16_t code;
        bool loggedIn;
        uint32_t rights;
        int message;       // 0: none
        uint16_t keyboard; // 0xFFFF: none opens
    };
    // Most refused cases hold some other right, such as 8 where 16 is needed, so a check for "any
    // right at all" would fail here. The unknown code does nothing even with all eight low bits
    // set, and it gives no message either.
    const Case cases[] = {
        {"log-in needs nobody", 1280, false, 0, 0, 65104},
        {"log-in variant", 1312, false, 0, 0, 65104},
        {"own user needs a log-in", 1282, false, 0, 43, 0xFFFF},
        {"own user", 1282, true, 0, 0, 65107},
        {"password without right 16", 1283, true, 8, 57, 0xFFFF},
        {"password variant without right", 1315, true, 0, 57, 0xFFFF},
        {"password with right 16", 1283, true, 16, 0, 65108},
        {"groups without right 8", 1284, true, 16, 58, 0xFFFF},
        {"create without right 1", 1285, true, 2, 55, 0xFFFF},
        {"delete without right 2", 1286, true, 1, 56, 0xFFFF},
        {"lock without right 4", 1320, true, 1, 59, 0xFFFF},
        {"lock with right 4", 1288, true, 4, 0, 65113},
        {"second text", 1335, true, 0, 0, 65128},
        {"configured keyboard", 1340, true, 0, 0, 65300},
        {"unknown code", 1290, true, 0xFF, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.users.loggedIn = c.loggedIn;
        services.users.rights = c.rights;
        // Closed before each case, or a keyboard opened by the previous one would pass for the
        // result of this one.
        services.visualization.openKeyboard = Controls::NoKeyboard;
        // The recorder collects over the whole loop, so each case is judged by how many messages
        // it adds.
        const size_t before = messages.All().size();
        Controls::CommandAction(c.code).Execute();
        const auto all = messages.All();
        if (c.message == 0) {
            EXPECT_EQ(all.size(), before);
        } else {
            ASSERT_EQ(all.size(), before + 1);
            EXPECT_EQ(all.back().number, c.message);
        }
        EXPECT_EQ(services.visualization.openKeyboard, c.keyboard);
    }
    // An unknown code still reports the default keyboard, although executing it opened none.
    EXPECT_EQ(Controls::CommandAction(1290).GetKeyboard(),
              Controls::CommandAction::DefaultKeyboard);
}

TEST_F(ItemActionTest, CommandActionSideEffects)
{
    services.users.loggedIn = true;
    services.users.rights = 8;
    // Right 8 is what code 1284 asks for. The name is cleared before the keyboard opens, so the
    // keyboard starts with an empty one.
    Controls::CommandAction(1284).Execute();
    // The parameter has to be set before the keyboard opens; the log below fixes that order.
    Controls::CommandAction(65300, 1341, 12).Execute();
    EXPECT_EQ(services.log,
              (Strings{"clear name", "keyboard 65125", "parameter 12", "keyboard 65300"}));
}

} // namespace
} // namespace Halyard::Test
