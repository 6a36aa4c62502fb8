// A keyboard read from its screen file opened by the root for a tag, typed on by clicks on its
// keys and accepted: the entry reaches the tag through the PLC access. The keys run through a
// router of the test, and through the run mode's special-function registry over the root's
// keyboard host as the running program wires them.
#include "../screens/ScreenFixture.h"
#include "FakeVisualizationServices.h"
#include "support/KeyboardFunctionRouter.h"
#include "support/TempDir.h"

#include <KeyboardScreens.h>

#include <controls/Button.h>
#include <controls/ControlServices.h>
#include <items/ControlFactory.h>
#include <resources/ItemListLoader.h>
#include <screens/ValueKeyboard.h>
#include <sf/ControlFunctions.h>
#include <sf/Factory.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/FormatTable.h>
#include <tags/PlcAccess.h>
#include <visualization/RootKeyboardHost.h>
#include <visualization/RootVisualization.h>

#include <kit/GUICommand.h>

#include <gtest/gtest.h>

using namespace Halyard::Test;

namespace {

// The PLC side of the write: takes the text through the formatter and records what the tag then
// holds, as a communication would receive it.
class RecordingSyncWrite final : public Tag::AssignAndSyncWriteAbs
{
public:
    bool AssignAndSyncWrite(Tag::ValueFormatter& formatter, const std::string& text) override
    {
        if (!formatter.SetFromText(text))
            return false;
        written.push_back(formatter.GetValue()->AsInt64());
        return succeed;
    }
    bool SyncWrite(Tag::SyncWriteOperation& operation) override { return operation.Assign(); }

    std::vector<int64_t> written;
    bool succeed = true;
};

class KeyboardPopupTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        services.parent = &top;
        root = new RootVisualization(&top, services, 1);
        services.parent = root;
        ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));

        auto entry = std::make_unique<Tag::FormatEntry>();
        entry->decimals = 2;
        table.AddEntry(std::move(entry));
        table.AddConversion(
            std::make_unique<Tag::Conversion>(nullptr, std::vector<uint16_t>{0}, 0, 0));
        bound = std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr(TagAt(0), true), 0,
                                                      &table, 0, 0);
        Tag::PlcAccess::Instance().SetAssignAndSyncWriteService(plc);
        saved = Controls::GetServices();
        Controls::Services installed = saved;
        router = std::make_unique<KeyboardFunctionRouter>(*root);
        installed.specialFunctions = router.get();
        Controls::SetServices(installed);
    }
    void TearDown() override
    {
        Controls::SetServices(saved);
        Tag::PlcAccess::Instance().SetAssignAndSyncWriteService(nullptr);
        ScreenTest::TearDown();
    }

    // Keyboard 65009 from its file, read for the tag's data type, as the keyboard cache has it.
    Screens::ValueKeyboard* LoadKeyboard()
    {
        const std::string path = dir.File("65009.mgf");
        std::string error;
        EXPECT_TRUE(MgfTools::WriteScreenFile(
            MgfTools::KeypadScreen(MgfTools::NumericKeypad(), Tag::Value::TypeInt32), path, error))
            << error;
        Resource::ItemListLoader loader([path](uint16_t, uint8_t) { return path; }, factory,
                                        Items::ItemEnvironment{});
        EXPECT_TRUE(loader.Start(65009, Tag::Value::TypeInt32));
        auto result = Resource::ScreenLoaderAbs::Step::More;
        for (int step = 0; step < 1000 && result == Resource::ScreenLoaderAbs::Step::More; ++step)
            result = loader.ReadNext();
        EXPECT_EQ(result, Resource::ScreenLoaderAbs::Step::Done);
        std::unique_ptr<Screens::ScreenBase> made = loader.Take();
        auto* keyboard = dynamic_cast<Screens::ValueKeyboard*>(made.get());
        EXPECT_NE(keyboard, nullptr);
        made.release();
        root->AddObject(keyboard);
        keyboard->SetInvisible(true);
        services.keyboards[65009] = keyboard;
        return keyboard;
    }
    // Presses and releases key n of the keypad at its centre, as the pointer would.
    void Click(Screens::ValueKeyboard& keyboard, const std::string& label)
    {
        const std::vector<MgfTools::KeypadKey> keys = MgfTools::NumericKeypad();
        size_t n = 0;
        while (n < keys.size() && keys[n].label != label)
            ++n;
        ASSERT_LT(n, keys.size()) << label;
        const std::array<int16_t, 4> rect = MgfTools::KeypadKeyRect(n);
        Controls::Button* key = nullptr;
        keyboard.GetRegistry().ForEach([&](Controls::ControlBase& control) {
            auto* button = dynamic_cast<Controls::Button*>(&control);
            if (button != nullptr && button->GetRelXPos() == rect[0] &&
                button->GetRelYPos() == rect[1])
                key = button;
        });
        ASSERT_NE(key, nullptr) << label;
        const float x = key->GetAbsXPos() + 5;
        const float y = key->GetAbsYPos() + 5;
        key->DoButtonDown(x, y);
        key->DoClick(x, y);
        key->DoButtonUp(x, y);
    }

    TempDir dir;
    Items::ControlFactory factory;
    FakeVisualizationServices services;
    RootVisualization* root = nullptr;
    Tag::FormatTable table;
    std::unique_ptr<Tag::ValueFormatter> bound;
    std::shared_ptr<RecordingSyncWrite> plc = std::make_shared<RecordingSyncWrite>();
    std::unique_ptr<KeyboardFunctionRouter> router;
    Controls::Services saved;
};

TEST_F(KeyboardPopupTest, TypedDecimalsOnKeyboard65009AreWrittenAsTheScaledInteger)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
    EXPECT_EQ(root->GetTopKeyboard(), keyboard);
    EXPECT_FALSE(keyboard->IsInvisible());
    for (const char* key : {"1", "2", ".", "3"})
        Click(*keyboard, key);
    EXPECT_EQ(keyboard->GetEntryText(), "12.3");
    Click(*keyboard, "OK");
    EXPECT_EQ(plc->written, (std::vector<int64_t>{1230}));
    EXPECT_EQ(TagAt(0)->AsInt32(), 1230);
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    EXPECT_TRUE(keyboard->IsInvisible());
    EXPECT_FALSE(keyboard->IsOpen());
}

TEST_F(KeyboardPopupTest, AFailedWriteKeepsTheKeyboardOnTop)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    ASSERT_NE(root->OpenKeyboardPopup(65009, nullptr, bound.get()), nullptr);
    plc->succeed = false;
    for (const char* key : {"4", "OK"})
        Click(*keyboard, key);
    EXPECT_EQ(root->GetTopKeyboard(), keyboard);
    plc->succeed = true;
    Click(*keyboard, "ESC");
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    EXPECT_EQ(plc->written, (std::vector<int64_t>{400}));
}

TEST_F(KeyboardPopupTest, NoKeyboardOpensForAnUnknownIdOrWithoutATag)
{
    LoadKeyboard();
    EXPECT_EQ(root->OpenKeyboardPopup(65001, nullptr, bound.get()), nullptr);
    EXPECT_EQ(root->OpenKeyboardPopup(0xFFFF, nullptr, bound.get()), nullptr);
    EXPECT_EQ(root->OpenKeyboardPopup(65009, nullptr, nullptr), nullptr);
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
}

// The keys' functions from the registry of the normal runtime, whose keyboard functions hold the
// root's keyboard host; the closing keys post their close to the kit's command queue.
class RegistryKeyboardTest : public KeyboardPopupTest
{
protected:
    void SetUp() override
    {
        KeyboardPopupTest::SetUp();
        CGUICommandHandler::Instance().Open();
        RunCommands();
        host = std::make_unique<RootKeyboardHost>(*root);
        registry = SF::FactoryHalyard(std::make_shared<SF::ModuleHalyard>())
                       .Create(nullptr, nullptr, nullptr, host.get());
        ASSERT_NE(registry, nullptr);
        functions = std::make_unique<SF::ControlFunctions>(registry);
        Controls::Services installed = Controls::GetServices();
        installed.specialFunctions = functions.get();
        Controls::SetServices(installed);
    }
    void TearDown() override
    {
        RunCommands();
        KeyboardPopupTest::TearDown();
    }
    static void RunCommands()
    {
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }

    std::unique_ptr<RootKeyboardHost> host;
    std::shared_ptr<SF::SpecialFunctions> registry;
    std::unique_ptr<SF::ControlFunctions> functions;
};

TEST_F(RegistryKeyboardTest, TheKeysOfTheRegistryReachTheRootsKeyboard)
{
    struct Case
    {
        std::vector<const char*> keys;
        std::string entry;
        std::vector<int64_t> written;
    };
    const Case cases[] = {
        {{"1", "2", ".", "3", "OK"}, "12.3", {1230}},
        {{"4", "5", "BS", "+/-", "OK"}, "-4", {-400}},
        // Cancelled: nothing is written.
        {{"7", "ESC"}, "7", {}},
    };
    for (const Case& c : cases) {
        plc->written.clear();
        Screens::ValueKeyboard* keyboard = LoadKeyboard();
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(host->OpenKeyboard(65009, nullptr, bound.get(), 0));
        EXPECT_EQ(host->GetOpenKeyboardId(), 65009);
        for (size_t i = 0; i + 1 < c.keys.size(); ++i)
            Click(*keyboard, c.keys[i]);
        EXPECT_EQ(keyboard->GetEntryText(), c.entry);
        Click(*keyboard, c.keys.back());
        // The close waits for the kit's next command phase.
        EXPECT_EQ(root->GetTopKeyboard(), keyboard) << c.entry;
        RunCommands();
        EXPECT_EQ(root->GetTopKeyboard(), nullptr) << c.entry;
        EXPECT_EQ(host->GetOpenKeyboardId(), Controls::NoKeyboard);
        EXPECT_EQ(plc->written, c.written) << c.entry;
        services.keyboards.erase(65009);
    }
}

TEST_F(RegistryKeyboardTest, AKeyboardThatCannotWriteStaysOpenUntilCancelled)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    ASSERT_TRUE(host->OpenKeyboard(65009, nullptr, bound.get(), 0));
    plc->succeed = false;
    for (const char* key : {"4", "OK"})
        Click(*keyboard, key);
    RunCommands();
    EXPECT_EQ(root->GetTopKeyboard(), keyboard);
    plc->succeed = true;
    Click(*keyboard, "ESC");
    RunCommands();
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
}

TEST_F(RegistryKeyboardTest, KeysWithoutAnOpenKeyboardDoNothing)
{
    LoadKeyboard();
    // Unknown or no keyboard: nothing opens.
    EXPECT_FALSE(host->OpenKeyboard(65001, nullptr, bound.get(), 0));
    EXPECT_FALSE(host->OpenKeyboard(0xFFFF, nullptr, bound.get(), 0));
    EXPECT_EQ(host->GetOpenKeyboard(), nullptr);
    // The digit and the accepting close find no keyboard; the close runs no script.
    EXPECT_TRUE(functions->Execute(1196, SF::Param::FromValue(0, '5'), {}, 1, 0xFFFF));
    EXPECT_TRUE(functions->Execute(1155, {}, {}, 1, 0xFFFF));
    RunCommands();
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    EXPECT_TRUE(plc->written.empty());
}

} // namespace
