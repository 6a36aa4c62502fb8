// The runtime program's special functions: the registry that the run mode's special-function
// factory builds, reached through the runner's interface and through the controls' services.
#include "BareRuntime.h"

#include <startup/ProgramRunnerServices.h>
#include <startup/ProgramSpecialFunctions.h>
#include <startup/RunModeFactory.h>
#include <startup/RuntimeScriptHost.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>
#include <controls/ControlServices.h>
#include <controls/KeyboardHost.h>
#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>
#include <runner/RootVisualizationAbs.h>
#include <runner/SpecialFunctionRegistry.h>
#include <sf/Factory.h>
#include <tags/NumericValue.h>
#include <tags/ValueManager.h>
#include <visualization/RuntimeVisualizationServices.h>

#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr std::uint32_t TagId = 500;
constexpr std::uint32_t FromScreen = 1;
// Tag stepping: 1681 down by 1, 1683 up by 1.
constexpr std::uint32_t StepDown = 1681;
constexpr std::uint32_t StepUp = 1683;

class ProgramSpecialFunctionsTest : public ::testing::Test
{
protected:
    ProgramSpecialFunctionsTest()
    {
        Tag::ValueManager::Instance()->AddBucket(TagId, 1);
        Tag::ValueManager::Instance()->SetValue(TagId, Tag::Value::Create<std::uint16_t>(7));
        auto& tag = static_cast<Tag::NumericValue<std::uint16_t>&>(Tag());
        tag.SetMinimum(0);
        tag.SetMaximum(100);
    }

    static Tag::Value& Tag() { return *Tag::ValueManager::Instance()->Find(TagId); }

    Halyard::Test::BareRuntime m_Bare;
    RuntimeImpl& m_Runtime = m_Bare.runtime;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

TEST_F(ProgramSpecialFunctionsTest, TheRunnerGetsTheRunModesFunctions)
{
    ProgramRunnerServices services(m_Runtime);
    const std::shared_ptr<SpecialFunctionRegistryAbs> registry =
        services.CreateSpecialFunctions(nullptr);
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(dynamic_cast<ProgramSpecialFunctions*>(registry.get()), nullptr);
    const std::string tag = std::to_string(TagId);
    struct Case
    {
        std::uint32_t id;
        std::string first;
        bool result;
        std::uint16_t after;
    };
    const Case cases[] = {
        {StepUp, tag, true, 8},
        {StepUp, tag, true, 9},
        {StepDown, tag, true, 8},
        // The parameter's text is not a number: the function runs, finds no tag and writes
        // nothing (the registry's answer is that it ran).
        {StepUp, tag + "x", true, 8},
        {StepUp, "", true, 8},
        // Not registered, and an id wider than any function id (not cut to 1683).
        {1234, tag, false, 8},
        {0x10000u + StepUp, tag, false, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registry->Execute(c.id, c.first, "65535", FromScreen, 0), c.result)
            << c.id << " " << c.first;
        EXPECT_EQ(Tag().AsUInt16(), c.after) << c.id << " " << c.first;
    }
}

TEST_F(ProgramSpecialFunctionsTest, TheControlsReachTheRegistryWhileItLives)
{
    ProgramRunnerServices services(m_Runtime);
    std::shared_ptr<SpecialFunctionRegistryAbs> registry = services.CreateSpecialFunctions(nullptr);
    Controls::SpecialFunctionsAbs* installed = Controls::GetServices().specialFunctions;
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(installed->Execute(StepUp, SF::Param::FromValue(0, TagId),
                                   SF::Param::FromValue(9, 0xFFFF), FromScreen, 0));
    EXPECT_EQ(Tag().AsUInt16(), 8);
    registry.reset();
    EXPECT_EQ(Controls::GetServices().specialFunctions, nullptr);
}

// The dialog functions post their work for the root's keyboard host; without a host they have
// nothing to post to.
TEST_F(ProgramSpecialFunctionsTest, TheKeyboardFunctionsHoldTheRoot)
{
    CGUICommandHandler& commands = CGUICommandHandler::Instance();
    commands.Open();
    while (commands.Execute() != 0) {
    }
    CGUICompositeObject top(nullptr, CGUIRect(0, 0, 320, 240));
    {
        std::unique_ptr<RootVisualizationAbs> root = CreateRuntimeRootVisualization(top, m_Runtime);
        // The value controls open the root's keyboards through a keyboard host as well.
        EXPECT_NE(dynamic_cast<SF::KeyboardHostAbs*>(Controls::GetServices().visualization),
                  nullptr);
        ProgramRunnerServices services(m_Runtime);
        const auto registry = services.CreateSpecialFunctions(root.get());
        ASSERT_NE(registry, nullptr);
        // Close all dialogs: nothing is open, the posted close finds nothing to do.
        EXPECT_TRUE(registry->Execute(219, "", "", FromScreen, 0));
        EXPECT_EQ(commands.GetNumberOfCommands(), 1u);
        while (commands.Execute() != 0) {
        }
    }
    top.RemoveAllObjects();
}

// The scripts' SpecFunc group calls the same registry while it lives; afterwards the call is
// dropped (its functions may hold the root visualization, which goes with the runner).
TEST_F(ProgramSpecialFunctionsTest, TheScriptsReachTheRegistryWhileItLives)
{
    Startup::RuntimeScriptHost scripts(m_Runtime);
    ProgramRunnerServices services(m_Runtime, &scripts);
    std::shared_ptr<SpecialFunctionRegistryAbs> registry = services.CreateSpecialFunctions(nullptr);
    ASSERT_NE(registry, nullptr);
    const SF::Param tag = SF::Param::FromValue(0, TagId);
    const SF::Param noFormat = SF::Param::FromValue(9, 0xFFFF);
    scripts.ExecuteSpecialFunction(StepUp, tag, noFormat, SF::Caller::Script, 0);
    EXPECT_EQ(Tag().AsUInt16(), 8);
    registry.reset();
    scripts.ExecuteSpecialFunction(StepUp, tag, noFormat, SF::Caller::Script, 0);
    EXPECT_EQ(Tag().AsUInt16(), 8);
}

// The scripts' recipe loads look for recipe controls on the program's front screen while the
// runner lives, and on nothing after it (the front screen goes with it).
TEST_F(ProgramSpecialFunctionsTest, TheScriptsFindRecipeControlsWhileTheRunnerLives)
{
    Startup::RuntimeScriptHost scripts(m_Runtime);
    {
        ProgramRunnerServices services(m_Runtime, &scripts);
        EXPECT_NE(scripts.GetRecipeControls(), nullptr);
    }
    EXPECT_EQ(scripts.GetRecipeControls(), nullptr);
}

TEST_F(ProgramSpecialFunctionsTest, WithoutARunModeFactoryTheRegistryIsEmpty)
{
    RuntimeImpl runtime(false, false, false, false);
    ProgramRunnerServices services(runtime);
    const auto registry = services.CreateSpecialFunctions(nullptr);
    ASSERT_NE(registry, nullptr);
    EXPECT_FALSE(registry->Execute(StepUp, std::to_string(TagId), "65535", FromScreen, 0));
    EXPECT_EQ(Tag().AsUInt16(), 7);
}

TEST(RunModeSpecialFunctions, OnlyTheNormalRuntimeBuildsThemWithoutTheLink)
{
    auto factory = Factory::Create(Factory::RuntimeWithGui);
    const std::shared_ptr<SF::Factory> first = factory->CreateSFFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, factory->CreateSFFactory());
    const auto registry = first->Create(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(registry->IsRegistered(StepUp));
    EXPECT_FALSE(registry->HasPermissionTable());
    for (int mode : {1, 2, 3}) {
        EXPECT_THROW(Factory::Create(mode)->CreateSFFactory(), Factory::H2HModuleNotExisting)
            << mode;
    }
}

} // namespace
