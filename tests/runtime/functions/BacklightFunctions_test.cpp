// The backlight functions on the runtime's touch manager over a recording backlight.
#include <sf/BacklightFunctions.h>

#include <app/RuntimeImpl.h>
#include <app/TouchManagerImpl.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <support/FakeTouchManager.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

// Each command is written to calls as text and answered with result, so a test can check both what
// reached the backlight and how a refusal travels back. The queries (GetValue, IsSupported, IsOff,
// IsOn) leave no entry, so the expected lists hold commands only.
class RecordingBacklight final : public Tiller::Touch::detail::Backlight
{
public:
    bool Dim() override { return Record("dim"); }
    bool Undim(uint8_t) override { return Record("undim"); }
    bool LearnDim() override { return Record("learn"); }
    bool TurnOn() override { return Record("on"); }
    bool TurnOff() override { return Record("off"); }
    // The interface returns nothing here, so the answer of Record is dropped and a false result
    // cannot show through this call.
    void SetValue(uint8_t level) override { Record("level " + std::to_string(level)); }
    bool SetDynamic(uint8_t level) override { return Record("dynamic " + std::to_string(level)); }
    bool SetStatic(uint8_t level) override { return Record("static " + std::to_string(level)); }
    bool IsSupported() override { return true; }
    // The level is filled in even when readable is false; only the return value tells whether it
    // counts.
    bool GetValue(uint8_t& level) override
    {
        level = current;
        return readable;
    }
    bool IsOff() override { return false; }
    bool IsOn() override { return true; }

    bool Record(std::string call)
    {
        calls.push_back(std::move(call));
        return result;
    }

    uint8_t current = 55;
    bool readable = true;
    bool result = true;
    Strings calls;
};

constexpr std::uint32_t LevelTag = 30;

class BacklightFunctionsTest : public ::testing::Test
{
protected:
    BacklightFunctionsTest() : m_Runtime(false, false, false, false)
    {
        // The manager shares the backlight with the fixture, so a test can change its answers
        // while the runtime is using it. The lookup given to the manager finds no tag; the level
        // tag lives in the ValueManager singleton.
        m_Runtime.SetTouchManager(std::make_shared<Tiller::Touch::Manager>(
            [](uint32_t) -> Tag::Value* { return nullptr; }, m_Backlight));
        Tag::ValueManager::Instance()->AddBucket(LevelTag, 1);
        Tag::ValueManager::Instance()->SetValue(LevelTag, Tag::Value::Create<std::uint16_t>(0));
    }
    // The value manager is shared by the whole process, so it is released here to keep one test's
    // tag out of the next. The members, m_Runtime among them, are destroyed only after this body.
    ~BacklightFunctionsTest() override { Tag::ValueManager::Release(); }

    template <typename Function> bool Run(const Function& function, std::uint32_t number)
    {
        SF::SpecialFunctions::Completion none;
        return function(0, SF::Param::FromValue(9, number), {}, 0xFFFF, Caller::Screen, none);
    }

    std::shared_ptr<RecordingBacklight> m_Backlight = std::make_shared<RecordingBacklight>();
    RuntimeImpl m_Runtime;
};

TEST_F(BacklightFunctionsTest, StaticAndDynamicKeepTheCurrentLevelForValuesAbove100)
{
    const SF::SetBacklightStatic staticLevel{&m_Runtime};
    const SF::SetBacklightDynamic dynamicLevel{&m_Runtime};
    Tag::Value& tag = *Tag::ValueManager::Instance()->Find(LevelTag);
    EXPECT_TRUE(Run(staticLevel, 70));
    EXPECT_TRUE(Run(staticLevel, 150));
    // 0x164 is 356, and its low byte 0x64 is 100, which is still in range and so is not replaced
    // by the current 55.
    EXPECT_TRUE(Run(staticLevel, 0x164)) << "the low 8 bits: 100";
    tag.Set(std::uint16_t{30});
    // The dynamic function takes a tag id as its parameter and reads the level from that tag, here
    // 30.
    EXPECT_TRUE(Run(dynamicLevel, LevelTag));
    tag.Set(std::uint16_t{101});
    EXPECT_TRUE(Run(dynamicLevel, LevelTag));
    EXPECT_TRUE(Run(dynamicLevel, 999)) << "no tag: the current level";
    EXPECT_EQ(
        (Strings{"static 70", "static 55", "static 100", "dynamic 30", "dynamic 55", "dynamic 55"}),
        m_Backlight->calls);

    m_Backlight->calls.clear();
    // With an unreadable level, 150 has nothing to fall back on and fails without a call, while 20
    // needs no reading. The tag still holds 101, so the dynamic function fails too.
    m_Backlight->readable = false;
    EXPECT_FALSE(Run(staticLevel, 150));
    EXPECT_TRUE(Run(staticLevel, 20));
    EXPECT_FALSE(Run(dynamicLevel, LevelTag));
    EXPECT_EQ(Strings{"static 20"}, m_Backlight->calls);
}

TEST_F(BacklightFunctionsTest, FixedLevelsOffAndLearnGoToTheBacklight)
{
    m_Backlight->result = false;
    // Succeeds although result is false, because setting a level reports nothing back.
    EXPECT_TRUE(Run(SF::SetBacklight{&m_Runtime, 80}, 0));
    EXPECT_FALSE(Run(SF::BacklightOff{&m_Runtime}, 0)) << "the backlight's result";
    EXPECT_FALSE(Run(SF::BacklightLDV{&m_Runtime}, 0));
    m_Backlight->result = true;
    EXPECT_TRUE(Run(SF::BacklightOff{&m_Runtime}, 0));
    EXPECT_EQ((Strings{"level 80", "off", "learn", "off"}), m_Backlight->calls);

    // Another touch manager only sets levels.
    auto touch = std::make_shared<Halyard::Test::FakeTouchManager>();
    m_Runtime.SetTouchManager(touch);
    EXPECT_TRUE(Run(SF::SetBacklight{&m_Runtime, 40}, 0));
    EXPECT_FALSE(Run(SF::BacklightOff{&m_Runtime}, 0));
    EXPECT_FALSE(Run(SF::SetBacklightStatic{&m_Runtime}, 10));
    // Only the 40 arrived; the static level 10 was refused before it reached the manager.
    EXPECT_EQ(std::vector<uint32_t>{40}, touch->set);
}

} // namespace
