// A keyboard read from its screen file opened by the root for a tag, typed on by clicks on its
// keys and accepted: the entry reaches the tag through the PLC access. The keys run through a
// router of the test, and through the run mode's special-function registry over the root's
// keyboard host as the running program wires them.
#include "../screens/ScreenFixture.h"
#include "FakeVisualizationServices.h"
#include "support/FakeSubscriptionHost.h"
#include "support/KeyboardFunctionRouter.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <KeyboardScreens.h>

#include <app/RuntimeImpl.h>
#include <controls/SmallControls.h>
#include <controls/TextElement.h>
#include <recipes/RecipeEntryContext.h>
#include <screens/SystemKeyboard.h>
#include <visualization/PopupServices.h>

#include <kit/GUIEvent.h>

#include <controls/Button.h>
#include <controls/ControlServices.h>
#include <controls/FileSelection.h>
#include <controls/ItemActions.h>
#include <controls/ItemHead.h>
#include <controls/RecipeControl.h>
#include <controls/ScrollNavigationControl.h>
#include <controls/ValueButton.h>
#include <items/ControlFactory.h>
#include <resources/ItemListLoader.h>
#include <screens/ValueKeyboard.h>
#include <sf/Confirmation.h>
#include <sf/ControlFunctions.h>
#include <sf/Factory.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/FormatTable.h>
#include <tags/PlcAccess.h>
#include <visualization/RootKeyboardHost.h>
#include <visualization/RootVisualization.h>
#include <visualization/RuntimeRecipeControlServices.h>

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
    Screens::ValueKeyboard*
    LoadKeyboard(const std::vector<MgfTools::KeypadKey>& keys = MgfTools::NumericKeypad(),
                 uint16_t id = 65009, uint8_t kind = Tag::Value::TypeInt32,
                 Runtime* runtime = nullptr)
    {
        const std::string path = WriteKeypad(keys, id);
        Resource::ItemListLoader loader([path](uint16_t, uint8_t) { return path; }, factory,
                                        Items::ItemEnvironment{}, runtime);
        EXPECT_TRUE(loader.Start(id, kind));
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
        services.keyboards[id] = keyboard;
        return keyboard;
    }
    std::string WriteKeypad(const std::vector<MgfTools::KeypadKey>& keys, uint16_t id)
    {
        const std::string path = dir.File(std::to_string(id) + ".mgf");
        std::string error;
        EXPECT_TRUE(MgfTools::WriteScreenFile(MgfTools::KeypadScreen(keys, Tag::Value::TypeInt32),
                                              path, error))
            << error;
        return path;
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

// What a keyboard file holds beyond its keys, and the layouts the open keyboard switches to: the
// layouts come from their files through popup services over a keyboard loader.
class KeyboardFileTest : public KeyboardPopupTest, public PopupServicesAbs
{
protected:
    void SetUp() override
    {
        KeyboardPopupTest::SetUp();
        root->SetPopupServices(this);
    }

    Screens::ScreenAbs* GetCachedPopup(uint16_t, uint8_t) override { return nullptr; }
    Screens::ScreenAbs* LoadPopupFile(uint16_t, CGUICompositeObject&) override { return nullptr; }
    Screens::ScreenAbs* LoadPanelScreen(uint16_t, CGUICompositeObject&) override { return nullptr; }
    bool LoadKeyboardLayout(uint16_t id, uint8_t kind, Screens::ScreenBase& keyboard) override
    {
        loads.push_back(id);
        return layouts.LoadKeyboard(id, kind, keyboard);
    }

    // The keypad with the extra keys behind its keys.
    static std::vector<MgfTools::KeypadKey> KeypadWith(std::vector<MgfTools::KeypadKey> extra)
    {
        std::vector<MgfTools::KeypadKey> keys = MgfTools::NumericKeypad();
        keys.insert(keys.end(), extra.begin(), extra.end());
        return keys;
    }
    std::vector<CGUIObject*> ChildrenOf(const CGUICompositeObject& object) const
    {
        std::vector<CGUIObject*> children;
        for (size_t i = 0; i < object.GetNumberOfChildren(); ++i)
            children.push_back(object.GetChild(i));
        return children;
    }

    Resource::ItemListLoader layouts{
        [this](uint16_t id, uint8_t) { return dir.File(std::to_string(id) + ".mgf"); }, factory,
        Items::ItemEnvironment{}};
    std::vector<uint16_t> loads;
};

TEST_F(KeyboardFileTest, TheFileGivesTheKeyboardItsFieldsReturnKeyAndList)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard(KeypadWith({{"entry", 1185, 0},
                                                                {"minimum", 1183, 0},
                                                                {"maximum", 1184, 0},
                                                                {"return", 1195, 33},
                                                                {"list", 1172, 1}}));
    ASSERT_NE(keyboard, nullptr);
    for (uint16_t role : {1183, 1184, 1185})
        EXPECT_EQ(keyboard->GetRoleControls(role).size(), 1u) << role;
    EXPECT_EQ(keyboard->GetKeyMap(), (std::map<uint16_t, uint16_t>{{1195, 33}}));
    ASSERT_NE(keyboard->GetScrollNavigation(), nullptr);

    ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
    Controls::ControlBase* entry = keyboard->GetRoleControls(1185).front();
    EXPECT_NE(keyboard->GetBinding(entry), nullptr) << "the entry field shows nothing";
    // The list answers the keyboard functions of the root's keyboard host.
    RootKeyboardHost host(*root);
    ASSERT_NE(host.GetOpenKeyboard(), nullptr);
    EXPECT_NE(host.GetOpenKeyboard()->GetScrollNavigation(), nullptr);
    // Return closes with the parameter of the file's 1195 key.
    keyboard->DoChar(CGUIKeyboardEvent(ET_CHAR, 13, 0, 0));
    EXPECT_EQ(router->calls.back(), "1195 33");
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
}

TEST_F(KeyboardFileTest, AConfiguredIdAtOrBelow65000IsTheBuiltInKeyboardOfTheValueKind)
{
    struct Case
    {
        uint16_t configured;
        uint8_t kind;
        uint16_t keyboardId;
        bool textKeyboard;
    };
    for (const Case& c : {Case{12, 22, 65009, true}, Case{12, 2, 65002, false},
                          Case{65009, 2, 65009, true}, Case{65001, 22, 65001, false}}) {
        Screens::ValueKeyboard* keyboard =
            LoadKeyboard(MgfTools::NumericKeypad(), c.configured, c.kind);
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(keyboard->GetKeyboardId(), c.keyboardId) << c.configured << " " << int(c.kind);
        EXPECT_EQ(keyboard->GetId(), c.configured);
        EXPECT_EQ(keyboard->IsTextKeyboard(), c.textKeyboard) << c.configured;
    }
    // Keyboards picked by their id take the kind of the built-in one.
    Screens::Keyboard::SetKeyboardsById(true);
    Resource::ItemListLoader loader([this](uint16_t, uint8_t) { return WriteKeypad({}, 12); },
                                    factory, Items::ItemEnvironment{});
    ASSERT_TRUE(loader.Start(12, 22));
    while (loader.ReadNext() == Resource::ScreenLoaderAbs::Step::More) {
    }
    Screens::Keyboard::SetKeyboardsById(false);
    std::unique_ptr<Screens::ScreenBase> made = loader.Take();
    auto* system = dynamic_cast<Screens::SystemKeyboard*>(made.get());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetKeyboardId(), 65009);
    EXPECT_EQ(system->GetKeyboardKind(), Screens::SystemKeyboard::KindLabelled);
}

TEST_F(KeyboardFileTest, TheOpenKeyboardSwitchesLayoutsAndKeepsTheEntry)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard(KeypadWith({{"entry", 1185, 0}}));
    WriteKeypad(KeypadWith({{"entry", 1185, 0}, {"return", 1195, 7}}), 65201);
    ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
    const std::vector<CGUIObject*> first = ChildrenOf(*keyboard);
    Click(*keyboard, "4");

    root->ApplyKeyboardLayout(65201);
    EXPECT_EQ(keyboard->GetKeyboardId(), 65201);
    EXPECT_EQ(loads, (std::vector<uint16_t>{65201}));
    EXPECT_EQ(keyboard->GetNumberOfChildren(), first.size() + 1);
    EXPECT_EQ(keyboard->GetKeyMap().at(1195), 7);
    Controls::ControlBase* entry = keyboard->GetRoleControls(1185).front();
    EXPECT_NE(keyboard->GetBinding(entry), nullptr);
    Click(*keyboard, "2");
    EXPECT_EQ(keyboard->GetEntryText(), "42") << "the entry did not go on in the new layout";

    // Back to the first layout: the same objects, not a second read of its file.
    root->ApplyKeyboardLayout(65009);
    EXPECT_EQ(ChildrenOf(*keyboard), first);
    EXPECT_EQ(loads, (std::vector<uint16_t>{65201}));
    EXPECT_TRUE(keyboard->GetKeyMap().empty());
    // And forth again from the stash.
    root->ApplyKeyboardLayout(65201);
    EXPECT_EQ(loads, (std::vector<uint16_t>{65201}));
    Click(*keyboard, "OK");
    EXPECT_EQ(plc->written, (std::vector<int64_t>{4200}));
}

TEST_F(KeyboardFileTest, ALayoutThatCannotBeReadLeavesTheKeyboardAsItWas)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard(KeypadWith({{"entry", 1185, 0}}));
    ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
    const std::vector<CGUIObject*> first = ChildrenOf(*keyboard);
    root->ApplyKeyboardLayout(65203);
    root->ApplyKeyboardLayout(0xFFFF);
    EXPECT_EQ(keyboard->GetKeyboardId(), 65009);
    EXPECT_EQ(ChildrenOf(*keyboard), first);
    EXPECT_EQ(keyboard->GetRoleControls(1185).size(), 1u);
    Click(*keyboard, "5");
    EXPECT_EQ(keyboard->GetEntryText(), "5");
}

// Whoever empties the keyboard (the loader that filled it last does so before it fills another)
// takes the shown layout with it: that layout is read from its file again when asked for.
TEST_F(KeyboardFileTest, ALayoutEmptiedFromOutsideIsReadAgain)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard(KeypadWith({{"entry", 1185, 0}}));
    WriteKeypad(KeypadWith({{"entry", 1185, 0}}), 65201);
    ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
    root->ApplyKeyboardLayout(65201);
    root->ApplyKeyboardLayout(65009);
    keyboard->RemoveAllControls();
    EXPECT_EQ(keyboard->GetNumberOfChildren(), 0u);
    root->ApplyKeyboardLayout(65201);
    EXPECT_EQ(loads, (std::vector<uint16_t>{65201}));
    root->ApplyKeyboardLayout(65009);
    EXPECT_EQ(loads, (std::vector<uint16_t>{65201, 65009}));
    EXPECT_EQ(keyboard->GetRoleControls(1185).size(), 1u);
    Click(*keyboard, "6");
    EXPECT_EQ(keyboard->GetEntryText(), "6");
}

// A selection dialog's list of names.
class NameList final : public Controls::FileSelection
{
public:
    explicit NameList(std::vector<std::string> names)
        : FileSelection(nullptr, 1, 0), m_Names(std::move(names))
    {}
    std::size_t GetRowCount() const override { return m_Names.size(); }
    std::string GetRowText(std::size_t row) const override
    {
        return row < m_Names.size() ? m_Names[row] : std::string();
    }

private:
    std::vector<std::string> m_Names;
};

// The selection dialog is the keyboard of its screen id with the list in its scroll-navigation
// list: the entry that the binding holds is selected, the selected entry's text is the
// keyboard's, and the accepting close writes it into the binding.
TEST_F(KeyboardFileTest, ASelectionDialogListsItsEntriesAndWritesTheChosenOne)
{
    Screens::ValueKeyboard* keyboard =
        LoadKeyboard(KeypadWith({{"list", 1172, 1}}), 65126, Tag::Value::TypeString);
    Tag::ValueFormatter binding(Tag::Value::CreateString("anna", 40), 4);
    ASSERT_TRUE(root->ShowSelectionDialog(
        &binding, std::make_unique<NameList>(std::vector<std::string>{"admin", "anna", "bert"}),
        65126));
    ASSERT_EQ(root->GetTopKeyboard(), keyboard);
    Controls::ScrollNavigationControl* list = keyboard->GetScrollNavigation();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetLines().GetLineCount(), 3);
    EXPECT_EQ(list->GetLines().GetSelected(), 1) << "the binding's entry is not the one selected";
    EXPECT_EQ(keyboard->GetTextFormatterText(), "anna");

    // The keyboard's list functions move the selection; the keyboard takes the entry's text.
    RootKeyboardHost host(*root);
    ASSERT_NE(host.GetOpenKeyboard(), nullptr);
    SF::ScrollNavigationAbs* functions = host.GetOpenKeyboard()->GetScrollNavigation();
    ASSERT_NE(functions, nullptr);
    functions->Next();
    functions->UpdateLabels();
    EXPECT_EQ(keyboard->GetTextFormatterText(), "bert");
    Click(*keyboard, "OK");
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    EXPECT_EQ(binding.GetText(true), "bert");

    // The same dialog over another list: a binding whose text is in none of its rows starts on
    // the first row, and cancelling writes nothing.
    ASSERT_TRUE(root->ShowSelectionDialog(
        &binding, std::make_unique<NameList>(std::vector<std::string>{"Admins", "Operators"}),
        65126));
    EXPECT_EQ(list->GetLines().GetLineCount(), 2);
    EXPECT_EQ(list->GetLines().GetSelected(), 0);
    EXPECT_EQ(keyboard->GetTextFormatterText(), "Admins");
    Click(*keyboard, "ESC");
    EXPECT_EQ(binding.GetText(true), "bert");

    // An empty list leaves the keyboard's text as the binding has it.
    ASSERT_TRUE(root->ShowSelectionDialog(
        &binding, std::make_unique<NameList>(std::vector<std::string>{}), 65126));
    EXPECT_EQ(list->GetLines().GetLineCount(), 0);
    Click(*keyboard, "OK");
    EXPECT_EQ(binding.GetText(true), "bert");
}

TEST_F(KeyboardFileTest, ASelectionDialogThatCannotOpenShowsNothing)
{
    Tag::ValueFormatter binding(Tag::Value::CreateString("anna", 40), 4);
    const auto names = [] {
        return std::make_unique<NameList>(std::vector<std::string>{"admin", "anna"});
    };
    // No keyboard of that id, no screen id, no list.
    EXPECT_FALSE(root->ShowSelectionDialog(&binding, names(), 65126));
    EXPECT_FALSE(root->ShowSelectionDialog(&binding, names(), 0xFFFF));
    EXPECT_FALSE(root->ShowSelectionDialog(&binding, nullptr, 65126));
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    // A dialog screen without a list opens as the keyboard it is; the binding keeps its text.
    Screens::ValueKeyboard* keyboard =
        LoadKeyboard(MgfTools::NumericKeypad(), 65115, Tag::Value::TypeString);
    EXPECT_TRUE(root->ShowSelectionDialog(&binding, names(), 65115));
    EXPECT_EQ(root->GetTopKeyboard(), keyboard);
    Click(*keyboard, "OK");
    EXPECT_EQ(binding.GetText(true), "anna");
}

// The opening's edit context hears how a keyboard function closed the keyboard.
class RecordingEditContext final : public Screens::PopupEditContextAbs
{
public:
    void Confirm() override { heard.push_back("confirm"); }
    void Cancel() override { heard.push_back("cancel"); }
    std::vector<std::string> heard;
};

TEST_F(KeyboardFileTest, TheEditContextHearsTheCloseOfItsOpening)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    RecordingEditContext context;
    ASSERT_NE(root->OpenKeyboardPopup(65009, nullptr, bound.get(), nullptr, &context), nullptr);
    Click(*keyboard, "ESC");
    ASSERT_NE(root->OpenKeyboardPopup(65009, nullptr, bound.get(), nullptr, &context), nullptr);
    Click(*keyboard, "1");
    Click(*keyboard, "OK");
    // A later opening without a context leaves it out.
    ASSERT_NE(root->OpenKeyboardPopup(65009, nullptr, bound.get()), nullptr);
    Click(*keyboard, "OK");
    EXPECT_EQ(context.heard, (std::vector<std::string>{"cancel", "confirm"}));
}

// The recipe entry in progress as a recipe control would hand it to the runtime.
class TestRecipeEntry final : public RecipeEntryContextAbs
{
public:
    std::string GetFirstName() const override { return "Bread"; }
    std::string GetSecondName() const override { return "Rye"; }
    std::string GetThirdText() const override { return "Flour"; }
    std::int32_t GetCurrentDataSet() const override { return 4; }
};

TEST_F(KeyboardFileTest, RecipeFieldsShowTheEntryInProgressUntilTheKeyboardCloses)
{
    RuntimeImpl runtime(false, false, false, false);
    Screens::ValueKeyboard* keyboard =
        LoadKeyboard(MgfTools::NumericKeypad(), 65009, Tag::Value::TypeInt32, &runtime);
    std::map<uint16_t, Controls::TextControl*> fields;
    for (uint16_t role : {2064, 2065, 2066, 2082}) {
        fields[role] = new Controls::TextControl(keyboard, keyboard, Controls::TextFormatRecord{},
                                                 CGUIRect(0, 0, 80, 20));
        keyboard->RegisterKeyboardItem(role, *fields[role], 0, 0);
    }
    const auto shown = [&](uint16_t role) { return fields[role]->GetTextElement()->GetText(); };

    TestRecipeEntry entry;
    SetRecipeEntryContext(runtime, &entry);
    runtime.SetRecipeControlWord(3);
    ASSERT_NE(root->OpenKeyboardPopup(65009, nullptr, bound.get()), nullptr);
    EXPECT_EQ(shown(2064), "Bread");
    EXPECT_EQ(shown(2065), "Rye");
    EXPECT_EQ(shown(2066), "4");
    EXPECT_EQ(shown(2082), "Flour");
    EXPECT_TRUE(keyboard->ShowsRecipeContext());
    Click(*keyboard, "ESC");
    EXPECT_EQ(GetRecipeEntryContext(runtime), nullptr);
    EXPECT_EQ(runtime.GetRecipeControlWord(), 0xFFFF);

    // Without an entry in progress and without recipes the data set is -1.
    runtime.SetRecipeControlWord(3);
    ASSERT_NE(root->OpenKeyboardPopup(65009, nullptr, bound.get()), nullptr);
    EXPECT_EQ(shown(2066), "-1");
    Click(*keyboard, "ESC");
    EXPECT_EQ(runtime.GetRecipeControlWord(), 0xFFFF);

    // A keyboard without recipe fields leaves the entry in progress alone.
    Screens::ValueKeyboard* plain =
        LoadKeyboard(MgfTools::NumericKeypad(), 65001, Tag::Value::TypeInt32, &runtime);
    SetRecipeEntryContext(runtime, &entry);
    ASSERT_EQ(root->OpenKeyboardPopup(65001, nullptr, bound.get()), plain);
    Click(*plain, "ESC");
    EXPECT_EQ(GetRecipeEntryContext(runtime), &entry);
    // A number that someone else keeps there is no entry context.
    runtime.SetRecipeControlEntry(reinterpret_cast<uintptr_t>(&runtime));
    EXPECT_EQ(GetRecipeEntryContext(runtime), nullptr);
}

// The functions that operate a control act on the screen beneath an open keyboard.
TEST_F(KeyboardPopupTest, AKeyboardIsNoFrontScreen)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    ASSERT_NE(root->GetCurrentScreen(), nullptr);
    EXPECT_EQ(root->GetFrontScreen(), root->GetCurrentScreen());
    ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
    EXPECT_EQ(root->GetTopPopup(), keyboard);
    EXPECT_EQ(root->GetFrontScreen(), root->GetCurrentScreen());
}

// The answer given with an opening runs once, after the accepting close took the entry; a
// cancelled opening drops it unrun, and so does the next opening.
TEST_F(KeyboardPopupTest, AnAcceptedCloseRunsTheAnswerOnce)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    int answers = 0;
    std::vector<int64_t> writtenAtAnswer;
    const auto open = [&] {
        ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
        keyboard->SetAnswer([&] {
            ++answers;
            writtenAtAnswer = plc->written;
        });
    };
    open();
    for (const char* key : {"4", "OK"})
        Click(*keyboard, key);
    EXPECT_EQ(1, answers);
    EXPECT_EQ((std::vector<int64_t>{400}), writtenAtAnswer) << "the answer comes after the write";

    open();
    Click(*keyboard, "ESC");
    EXPECT_EQ(1, answers) << "a cancel";
    ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
    for (const char* key : {"5", "OK"})
        Click(*keyboard, key);
    EXPECT_EQ(1, answers) << "an opening without an answer";

    open();
    plc->succeed = false;
    for (const char* key : {"6", "OK"})
        Click(*keyboard, key);
    EXPECT_EQ(1, answers) << "a refused close";
    plc->succeed = true;
    Click(*keyboard, "OK");
    EXPECT_EQ(2, answers) << "the answer waits for the close that succeeds";
}

// The recipe control's name input through the program's services: the root's keyboard opens on
// the input for the control, and the accepted entry reaches the control's answer in the next
// command pass (a cancel leaves the search pending); the confirmation of a name input is the
// registry's pending request.
class RecipeNameInputTest : public RegistryKeyboardTest
{
protected:
    void SetUp() override
    {
        RegistryKeyboardTest::SetUp();
        recipes = std::make_unique<RuntimeRecipeControlServices>(
            runtime, [this] { return root; }, *host);
        recipes->SetConfirmation(SF::RegistryConfirmation(registry, *host));
    }
    void TearDown() override
    {
        RunCommands();
        delete control;
        RegistryKeyboardTest::TearDown();
    }
    // A control of recipe 4, which the runtime does not know.
    Controls::RecipeControl* MakeControl()
    {
        Controls::RecipeControlRecord record;
        record.recipe = 4;
        record.lineHeight = 20;
        const auto head = Controls::ItemHead::FromRect(0, 0, 200, 100, 0, 0);
        return new Controls::RecipeControl(
            root->GetCurrentScreen() != nullptr ? &root->GetCurrentScreen()->GetObject() : nullptr,
            &subscriptions, head, record, Controls::TextFormatRecord{}, *recipes);
    }

    SystemMessageRecorder messages;
    RuntimeImpl runtime{false, false, false, false};
    FakeSubscriptionHost subscriptions;
    std::unique_ptr<RuntimeRecipeControlServices> recipes;
    Controls::RecipeControl* control = nullptr;
};

TEST_F(RecipeNameInputTest, TheAcceptedEntryReachesTheControlsAnswer)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    control = MakeControl();
    EXPECT_EQ(root->GetRecipeControls().Size(), 1u) << "registered in the root's registry";
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Recipe with id < 4 > not found"}));

    // Cancelled: the search stays pending.
    ASSERT_TRUE(control->StartEntrySearch(65009, Controls::RecipeControl::SearchContains));
    ASSERT_EQ(root->GetTopKeyboard(), keyboard);
    Click(*keyboard, "ESC");
    RunCommands();
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    EXPECT_EQ(control->GetPendingKind(), Controls::RecipeControl::SearchContains);

    // Accepted: the control answers once the keyboard is gone.
    ASSERT_TRUE(control->StartEntrySearch(65009, Controls::RecipeControl::SearchContains));
    for (const char* key : {"7", "OK"})
        Click(*keyboard, key);
    EXPECT_EQ(control->GetPendingKind(), Controls::RecipeControl::SearchContains)
        << "answered inside the close";
    RunCommands();
    EXPECT_EQ(control->GetPendingKind(), Controls::RecipeControl::NoRequest);
    EXPECT_EQ(control->GetNameInputText(), "7");

    control->SetAsLastUsed();
    EXPECT_EQ(runtime.GetLastRecipeControl(), control);
    delete control;
    control = nullptr;
    EXPECT_EQ(runtime.GetLastRecipeControl(), nullptr) << "a control that went";
    EXPECT_EQ(root->GetRecipeControls().Size(), 0u);
}

// The keyboard edits the control's own name input: when the control goes (its screen with it),
// the keyboard closes as cancelled, and a close already queued finds nothing to write.
TEST_F(RecipeNameInputTest, AControlThatGoesClosesItsKeyboard)
{
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    control = MakeControl();
    ASSERT_TRUE(control->StartEntrySearch(65009, Controls::RecipeControl::SearchContains));
    ASSERT_EQ(root->GetTopKeyboard(), keyboard);
    for (const char* key : {"7", "OK"})
        Click(*keyboard, key);
    delete control;
    control = nullptr;
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    plc->written.clear();
    RunCommands();
    EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    EXPECT_TRUE(plc->written.empty());
}

TEST_F(RecipeNameInputTest, TheConfirmationIsTheRegistrysPendingRequest)
{
    const SF::Param first = SF::Param::FromValue(9, 7);
    EXPECT_FALSE(recipes->HandleDialog(0xFFFF, 2063, first, {})) << "no dialog configured";
    EXPECT_TRUE(recipes->HandleDialog(60, 2063, first, {}));
    const SF::detail::DialogRequest& request = registry->GetDialogRequest();
    EXPECT_EQ(request.function, 2063);
    EXPECT_EQ(request.first.number, 7u);
    EXPECT_EQ(request.answer, SF::detail::DialogRequest::None);

    registry->GetDialogRequest().answer = SF::detail::DialogRequest::Confirmed;
    EXPECT_FALSE(recipes->HandleDialog(60, 2063, first, {})) << "confirmed: go on";
    EXPECT_EQ(request.answer, SF::detail::DialogRequest::None);

    recipes->SetConfirmation(SF::RegistryConfirmation({}, *host));
    EXPECT_FALSE(recipes->HandleDialog(60, 2063, first, {})) << "without the registry";
    recipes->SetConfirmation({});
    EXPECT_FALSE(recipes->HandleDialog(60, 2063, first, {})) << "without a confirmation";
}

} // namespace

// A keyboard without an area of its own edits in its control and leaves the screen beneath live;
// one with its keys over the screen holds the screen's updates back until it closes.
TEST_F(KeyboardPopupTest, OnlyAKeyboardThatEditsInItsControlLeavesTheScreenLive)
{
    struct Case
    {
        const char* what;
        CGUIRect area;
        std::vector<std::string> whileOpen;
    };
    const Case cases[] = {
        {"edits in its control", CGUIRect(0, 0, 0, 0), {"field update"}},
        {"keys over the screen", CGUIRect(0, 0, 200, 200), {}},
    };
    Screens::StandardScreen* screen = services.screens[1];
    ASSERT_NE(screen, nullptr);
    ProbeControl* field = AddProbe(*screen, 1004, "field");
    screen->Subscribe(TagAt(1), field);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screens::ValueKeyboard* keyboard = LoadKeyboard();
        keyboard->SetArea(c.area);
        TakeLog();
        ASSERT_EQ(root->OpenKeyboardPopup(65009, nullptr, bound.get()), keyboard);
        EXPECT_EQ(keyboard->IsNonBlocking(), c.whileOpen.size() == 1);
        Change(1, static_cast<int32_t>(TagAt(1)->AsInt32() + 1));
        EXPECT_EQ(TakeLog(), c.whileOpen);
        root->CloseTopPopupWithCode(0, Screens::Keyboard::FunctionCancel, 0xFFFF);
        EXPECT_EQ(root->GetTopKeyboard(), nullptr);
        // What was held back comes when the keyboard closes, and nothing twice.
        EXPECT_EQ(TakeLog(), c.whileOpen.empty() ? std::vector<std::string>{"field update"}
                                                 : std::vector<std::string>{});
        services.keyboards.erase(65009);
    }
}

// A value field whose keyboard has no area of its own shows the entry as it is typed with the
// keys of a physical keyboard, in place of its tag's value, and its tag's value again however
// the keyboard closes; the field beside it follows its tag meanwhile.
TEST_F(RegistryKeyboardTest, AFieldEditedInPlaceShowsTheTypedTextUntilTheKeyboardCloses)
{
    Screens::StandardScreen* screen = services.screens[1];
    ASSERT_NE(screen, nullptr);
    const auto makeField = [&](uint32_t tag, int16_t y) {
        auto* button = new Controls::ValueButton(
            screen, screen, Controls::ItemHead::FromRect(10, y, 110, y + 30, 0, 0),
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr(TagAt(tag), true), 0),
            65009);
        button->AddStateElement(
            std::make_unique<Controls::TextElement>(button, nullptr, Controls::TextFormatRecord{}));
        button->SelectState(0);
        button->SetValueChangeAction(std::make_unique<Controls::ValueTextAction>(button));
        return button;
    };
    Change(0, 1234);
    Change(1, 100);
    Controls::ValueButton* field = makeField(0, 10);
    Controls::ValueButton* beside = makeField(1, 60);
    const auto shown = [](const Controls::Button& button) {
        auto* text = dynamic_cast<Controls::TextElement*>(button.GetStateElement(0));
        return text != nullptr ? text->GetText() : "<none>";
    };
    const auto key = [](Screens::Keyboard& keyboard, uint32_t character) {
        keyboard.DoChar(CGUIKeyboardEvent(ET_CHAR, character, 0, 0));
    };
    ASSERT_EQ(shown(*field), "1234");
    Screens::ValueKeyboard* keyboard = LoadKeyboard();
    keyboard->SetArea(CGUIRect(0, 0, 0, 0));
    const auto open = [&] {
        ASSERT_TRUE(host->OpenKeyboard(65009, field, field->GetBinding(), 0));
        ASSERT_EQ(root->GetTopKeyboard(), keyboard);
    };

    struct Close
    {
        const char* how;
        std::function<void()> close;
        const char* tagAfter;
    };
    const Close closes[] = {
        {"Enter accepts", [&] { key(*keyboard, 13); }, "567"},
        {"Escape cancels", [&] { key(*keyboard, 27); }, "567"},
        {"the field beside opens the keyboard",
         [&] { ASSERT_TRUE(host->OpenKeyboard(65009, beside, beside->GetBinding(), 0)); }, "567"},
        {"a screen change",
         [&] {
             ASSERT_TRUE(root->ChangeScreen(2, uint8_t{0}, true, false));
             ASSERT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
         },
         "567"},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.how);
        open();
        if (HasFatalFailure())
            return;
        for (uint32_t character : {uint32_t{'5'}, uint32_t{'6'}, uint32_t{'8'}, uint32_t{8}})
            key(*keyboard, character);
        EXPECT_EQ(shown(*field), "56") << "the field shows the entry, key by key";
        key(*keyboard, '7');
        EXPECT_EQ(shown(*field), "567");
        EXPECT_NE(field->GetBinding(), field->GetOwnFormatter());
        Change(1, static_cast<int32_t>(TagAt(1)->AsInt32() + 1));
        EXPECT_EQ(shown(*beside), std::to_string(TagAt(1)->AsInt32()))
            << "the field beside follows its tag";
        c.close();
        RunCommands();
        EXPECT_EQ(field->GetBinding(), field->GetOwnFormatter()) << "its own value again";
        EXPECT_EQ(shown(*field), c.tagAfter);
        // A tag change reaches the field again.
        const int32_t before = TagAt(0)->AsInt32();
        Change(0, 42);
        EXPECT_EQ(shown(*field), "42");
        Change(0, before);
        if (root->GetTopKeyboard() != nullptr) {
            EXPECT_EQ(beside->GetBinding(), keyboard->GetDisplayFormatter());
            key(*keyboard, 27);
            RunCommands();
        }
        EXPECT_EQ(beside->GetBinding(), beside->GetOwnFormatter());
        EXPECT_EQ(root->GetTopKeyboard(), nullptr);
    }
    EXPECT_EQ(TagAt(0)->AsInt32(), 567);
}
