// The recipe functions on the real recipe manager and files: a project and its recipe files
// written by the tools into a temporary folder, a recording recipe control where one is shown.
#include "RecipesFixture.h"

#include <sf/Confirmation.h>
#include <sf/RecipeControlAdapter.h>
#include <sf/RecipeFunctions.h>
#include <sf/TableBuilder.h>

#include <support/FakeControlServices.h>
#include <support/FakeKeyboardHost.h>
#include <support/FakeRecipeControl.h>
#include <support/FakeRecipeControlServices.h>
#include <support/FakeSubscriptionHost.h>
#include <support/LogCapture.h>
#include <support/RecordingGraphicsAdaptor.h>

#include <controls/ItemHead.h>
#include <controls/RecipeControl.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

#include <services/LogSetup.h>

#include <algorithm>
#include <functional>

namespace {

using Halyard::Test::DataBaseLines;
using Halyard::Test::FakeRecipeControl;
using Halyard::Test::FakeRecipeScreen;
using SF::Caller;
using SF::Param;
namespace RecipeTags = Halyard::Test::RecipeTags;

constexpr std::uint16_t Oven = 3;
// Dialog screen of confirmation index i: 40 + i.
constexpr std::uint16_t FirstDialog = 40;

// Oven (id 3, PLC recipe 3) asks for confirmation of every operation; Dryer (id 8) of none.
std::string Project()
{
    return R"({
    "header": {"DataDirectoryTextId": "5"},
    "projectName": "Demo.prj",
    "texts": {"project": [{"id": "20", "text": "Oven"}, {"id": "21", "text": "data"},
                          {"id": "22", "text": "Dryer"}]},
    "tags": [
        {"type": "int16", "initial": "5"},
        {"type": "float"},
        {"type": "string", "bufferSize": "12"},
        {"type": "bool"},
        {"type": "uint32"},
        {"type": "string", "bufferSize": "20"},
        {"type": "bool"}
    ],
    "recipes": [
        {"id": "3", "nameText": "20", "entryNumberTag": "4", "entryNameTag": "5",
         "storageText": "21",
         "dialogs": ["40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "50", "51"]},
        {"id": "8", "nameText": "22", "storageText": "21"}
    ]
})";
}

// Six entries; Beta (1) and the fourth, unnamed one (3) are protected.
std::string OvenEntries()
{
    return R"({"name": "Oven", "version": "6", "entries": "6", "nameWidth": "10",
    "columns": [
        {"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"},
        {"name": "Speed", "tag": "1", "type": "11", "id": "2", "dataType": "float"},
        {"name": "Note", "tag": "2", "type": "12", "id": "3", "dataType": "string", "length": "12"},
        {"name": "Flag", "tag": "3", "type": "0", "id": "4", "dataType": "bool"}
    ],
    "rows": [
        {"name": "Alpha", "values": ["42", "1.500000e+003", "hot", "1"]},
        {"name": "Beta", "protected": "1", "values": ["-7", "-1.234560e+03", "cold", "0"]},
        {"name": "Gamma", "values": ["100", "2.000000e+000", "", "1"]},
        {"name": "", "protected": "1"},
        {"name": ""},
        {"name": "Zeta", "values": ["1", "1.000000e+000", "z", "0"]}
    ]})";
}

class RecipeFunctionsTest : public Halyard::Test::RecipesFixture
{
protected:
    void SetUp() override
    {
        WriteProject(Project());
        WriteRecipe(OvenEntries());
        WriteRecipe(Halyard::Test::DryerRecipe());
        ASSERT_TRUE(Read());
        ASSERT_NE(Manager(), nullptr);
        CGUICommandHandler::Instance().Open();
        RunCommands();
        with.runtime = m_Runtime.get();
        with.controls = &screen;
        with.request = &registry.GetDialogRequest();
        with.keyboard.root = &host;
        SF::FunctionServices services;
        services.screens = &screen;
        SF::detail::BuildTableHalyard(registry, m_Runtime.get(), nullptr, &host, services);
    }
    void TearDown() override
    {
        RunCommands();
        control.reset();
    }

    static void RunCommands()
    {
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }

    FakeRecipeControl& Show(std::int32_t cursor)
    {
        control = std::make_unique<FakeRecipeControl>(*Manager(), 0);
        control->cursor = cursor;
        screen.shown[Oven] = control.get();
        return *control;
    }

    template <typename Function>
    bool Call(std::uint16_t id, std::uint32_t second = 0, Caller caller = Caller::Screen,
              std::uint16_t value = 0xFFFF, std::uint32_t recipe = Oven)
    {
        SF::SpecialFunctions::Completion none;
        const bool result = Function{with}(id, Param::FromValue(5, recipe),
                                           Param::FromValue(5, second), value, caller, none);
        RunCommands();
        return result;
    }

    // The keyboard and dialog screens that were opened.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> opened;
        std::copy_if(controls.log.begin(), controls.log.end(), std::back_inserter(opened),
                     [](const std::string& line) { return line.rfind("keyboard ", 0) == 0; });
        return opened;
    }

    RecipeEntry EntryOnDisk(std::int32_t n)
    {
        Recipe fresh(*Manager(), 0);
        RecipeEntry entry;
        EXPECT_TRUE(fresh.GetEntry(n, entry));
        return entry;
    }
    std::string OvenBase() const { return DataDir() + "Oven.tab"; }

    Halyard::Test::FakeControlServices controls;
    Halyard::Test::FakeKeyboardHost host;
    FakeRecipeScreen screen;
    std::unique_ptr<FakeRecipeControl> control;
    SF::SpecialFunctions registry{nullptr};
    SF::detail::RecipeServices with;
};

TEST_F(RecipeFunctionsTest, AProtectedEntryIsRefusedBeforeAnyDialogOpens)
{
    FakeRecipeControl& shown = Show(1);
    const std::uint32_t nameTag = RecipeTags::EntryName;
    const std::vector<std::pair<std::uint16_t, std::function<bool(std::uint16_t)>>> cases = {
        {2052, [&](std::uint16_t id) { return Call<SF::PasteRecipeEntry>(id, nameTag); }},
        {2053, [&](std::uint16_t id) { return Call<SF::ClearRecipeEntry>(id, nameTag); }},
        {2054, [&](std::uint16_t id) { return Call<SF::DefaultRecipeEntry>(id, nameTag); }},
        {2063, [&](std::uint16_t id) { return Call<SF::SaveAsRecipeEntry>(id, nameTag); }},
        {2067, [&](std::uint16_t id) { return Call<SF::SaveAsLoadRecipeEntry>(id, nameTag); }},
        {2055, [&](std::uint16_t id) { return Call<SF::ChangeRecipeEntryName>(id, nameTag); }},
        {2083, [&](std::uint16_t id) { return Call<SF::SaveAsRecipeEntryVar>(id, nameTag); }},
    };
    for (const auto& [id, call] : cases) {
        const std::size_t messages = m_Messages.All().size();
        EXPECT_FALSE(call(id)) << id;
        ASSERT_EQ(m_Messages.All().size(), messages + 1) << id;
        EXPECT_NE(m_Messages.All().back().text.find("Write protection"), std::string::npos)
            << m_Messages.All().back().text;
    }
    EXPECT_TRUE(Opened().empty()) << ::testing::PrintToString(controls.log);
    EXPECT_TRUE(shown.calls.empty()) << ::testing::PrintToString(shown.calls);
    EXPECT_EQ(m_Services->beeps, std::vector<std::string>(cases.size(), "500/100"));
    EXPECT_EQ(registry.GetDialogRequest().function, -1) << "nothing left to confirm";
    EXPECT_TRUE(EntryOnDisk(1).isProtected);
    EXPECT_EQ(EntryOnDisk(1).name, "Beta");
}

TEST_F(RecipeFunctionsTest, AConfirmedClearClearsTheEntryOnlyAfterOk)
{
    FakeRecipeControl& shown = Show(2);
    ASSERT_TRUE(registry.Execute(2053, Param::FromValue(5, Oven), {}, Caller::Screen, 0xFFFF));
    RunCommands();
    EXPECT_EQ(Opened(), std::vector<std::string>{"keyboard 43"});
    EXPECT_TRUE(shown.calls.empty());
    EXPECT_EQ(EntryOnDisk(2).name, "Gamma");

    host.open = nullptr;
    ASSERT_TRUE(registry.Execute(1166, {}, {}, Caller::Screen, 0xFFFF));
    RunCommands();
    EXPECT_EQ(shown.calls, std::vector<std::string>{"clear 2"});
    EXPECT_EQ(EntryOnDisk(2).name, "");
    EXPECT_EQ(registry.GetDialogRequest().answer, 0u);

    // Cancel leaves the entry as it is.
    shown.calls.clear();
    shown.cursor = 0;
    ASSERT_TRUE(registry.Execute(2053, Param::FromValue(5, Oven), {}, Caller::Screen, 0xFFFF));
    ASSERT_TRUE(registry.Execute(1165, {}, {}, Caller::Screen, 0xFFFF));
    RunCommands();
    EXPECT_TRUE(shown.calls.empty());
    EXPECT_EQ(EntryOnDisk(0).name, "Alpha");
}

TEST_F(RecipeFunctionsTest, LoadWithoutAControlLoadsParameterTwoWithoutADialog)
{
    Halyard::Test::LogCapture capture;
    OpenLogOutput(capture.FileName());
    EXPECT_TRUE(Call<SF::LoadRecipeEntry>(2050, 2));
    CloseLogOutput();
    EXPECT_NE(capture.Text().find("Debug[SF]: Load recipe entry"), std::string::npos)
        << capture.Text();
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsInt32(), 100);
    EXPECT_FLOAT_EQ(TagOf(RecipeTags::Speed)->AsFloat(), 2.0f);
    EXPECT_EQ(TagOf(RecipeTags::EntryNumber)->AsUInt32(), 2u);
    EXPECT_EQ(TextOf(RecipeTags::EntryName), "Gamma");
    EXPECT_EQ(m_Runtime->GetConfiguration()->GetRecipe(0), 2) << "the entry is remembered";
    EXPECT_TRUE(Opened().empty()) << "dialog 40 is configured but not asked without a control";
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0);
}

TEST_F(RecipeFunctionsTest, LoadThroughAShownControlAsksFirst)
{
    FakeRecipeControl& shown = Show(5);
    EXPECT_TRUE(Call<SF::LoadRecipeEntry>(2050, 2));
    EXPECT_EQ(Opened(), std::vector<std::string>{"keyboard 40"});
    EXPECT_TRUE(shown.calls.empty());
    EXPECT_EQ(shown.lastUsed, 1);
}

TEST_F(RecipeFunctionsTest, BadInputIsRefusedWithoutChangingAnything)
{
    const std::vector<std::string> before = DataBaseLines(OvenBase());
    EXPECT_FALSE(Call<SF::LoadRecipeEntry>(2050, 2, Caller::Script, 0, 99)) << "unknown recipe";
    EXPECT_FALSE(Call<SF::LoadRecipeEntry>(2050, 9)) << "no entry 9";
    EXPECT_FALSE(Call<SF::SaveRecipeEntry>(2049, 0, Caller::Script, 0, 99));
    EXPECT_FALSE(Call<SF::ChangeRecipeEntryName>(2055, 0, Caller::Script, 0, 8)) << "no name tag";
    // Functions that need a control find none.
    EXPECT_FALSE(Call<SF::ClearRecipeEntry>(2053));
    EXPECT_FALSE(Call<SF::RecipeEntrySearch>(2073, 300));
    EXPECT_FALSE(Call<SF::RecipeRefreshLabels>(2085)) << "nothing to refresh";
    // A name from a tag that is no string.
    Show(4);
    EXPECT_FALSE(Call<SF::SaveAsRecipeEntryVar>(2083, RecipeTags::Temp));
    EXPECT_FALSE(Call<SF::SaveAsNextRecipeEntryVar>(2084, RecipeTags::Flag));
    EXPECT_FALSE(Call<SF::RecipeScroll>(2062));
    EXPECT_EQ(DataBaseLines(OvenBase()), before);
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(Manager()->GetReferenceCount(0), 1) << "only the control holds the recipe";
}

TEST_F(RecipeFunctionsTest, AScriptTogglesTheRememberedEntryWithoutADialog)
{
    ASSERT_TRUE(Manager()->FindDescriptorById(Oven) != nullptr);
    Manager()->FindDescriptorById(Oven)->SetSelectedEntry(2);
    EXPECT_TRUE(Call<SF::ChangeRecipeProtection>(2048, 0, Caller::Script, 0));
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(EntryOnDisk(2).isProtected);
    EXPECT_EQ(m_Runtime->GetLastRecipe(), Oven);

    // The same from a button asks first.
    EXPECT_TRUE(Call<SF::ChangeRecipeProtection>(2048));
    EXPECT_EQ(Opened(), std::vector<std::string>{"keyboard 48"});
    EXPECT_TRUE(EntryOnDisk(2).isProtected);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0);
}

TEST_F(RecipeFunctionsTest, ThePlcSavesEntryFiveOfRecipeThree)
{
    FakeRecipeControl& shown = Show(0);
    TagOf(RecipeTags::Temp)->Set(std::int32_t{321});
    static_cast<Tag::StringValue*>(TagOf(RecipeTags::Note))->SetText("plc");
    EXPECT_TRUE(registry.ExecuteFromPlc(2049, {}, Param::FromValue(9, 0x0053), 0, {}));
    const std::string line = DataBaseLines(OvenBase()).at(6);
    EXPECT_NE(line.find("321"), std::string::npos) << line;
    EXPECT_NE(line.find("plc"), std::string::npos) << line;
    EXPECT_EQ(shown.calls, std::vector<std::string>{"refresh"});
    EXPECT_EQ(Manager()->GetReferenceCount(0), 1);

    struct Bad
    {
        std::uint32_t word;
        const char* why;
    };
    for (const Bad& bad : {Bad{0x0054, "no recipe with PLC number 4"}, Bad{0x0FF3, "no entry 255"},
                           Bad{0x0033, "entry 3 is protected"}}) {
        EXPECT_FALSE(registry.ExecuteFromPlc(2049, {}, Param::FromValue(9, bad.word), 0, {}))
            << bad.why;
    }
    EXPECT_TRUE(Opened().empty()) << "the PLC is never asked";
}

TEST_F(RecipeFunctionsTest, ThePlcLoadsAndRenamesByItsWord)
{
    EXPECT_TRUE(registry.ExecuteFromPlc(2050, {}, Param::FromValue(9, 0x0013), 0, {}));
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsInt32(), -7);
    static_cast<Tag::StringValue*>(TagOf(RecipeTags::EntryName))->SetText("Fresh");
    EXPECT_TRUE(registry.ExecuteFromPlc(2055, {}, Param::FromValue(9, 0x0023), 0, {}));
    EXPECT_EQ(EntryOnDisk(2).name, "Fresh");
    EXPECT_TRUE(registry.ExecuteFromPlc(2048, {}, Param::FromValue(9, 0x0043), 0, {}));
    EXPECT_TRUE(EntryOnDisk(4).isProtected);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0);
}

TEST_F(RecipeFunctionsTest, EntrySearchOpensItsKeyboardWithItsKind)
{
    FakeRecipeControl& shown = Show(0);
    for (const std::uint16_t id : {2068, 2073, 2074, 2076}) {
        EXPECT_TRUE(Call<SF::RecipeEntrySearch>(id, 300));
    }
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"search 65200 100", "search 300 100",
                                                     "search 65200 101", "search 300 101"}));
    shown.calls.clear();
    EXPECT_TRUE(Call<SF::RecipeEntrySearchNext>(2069));
    EXPECT_TRUE(Call<SF::RecipeEntrySearchNext>(2075));
    EXPECT_TRUE(Call<SF::RecipeScroll>(2061));
    EXPECT_EQ(shown.calls,
              (std::vector<std::string>{"find next 0", "find next 1", "scroll 5", "notify"}));
}

TEST_F(RecipeFunctionsTest, SaveAsAsksForTheNameThenStoresItAfterTheConfirmation)
{
    FakeRecipeControl& shown = Show(4);
    EXPECT_TRUE(Call<SF::SaveAsRecipeEntry>(2071, 310));
    EXPECT_EQ(shown.calls, std::vector<std::string>{"name input 4 310 2071 3 310 5"});
    EXPECT_TRUE(Opened().empty()) << "the control opens the name input itself";

    // The control has the name and, as the recipe asks it, confirmation 45 was answered OK.
    shown.calls.clear();
    shown.nameInput = "Eta";
    registry.GetDialogRequest().answer = SF::detail::DialogRequest::Confirmed;
    EXPECT_TRUE(Call<SF::SaveAsRecipeEntry>(2071, 310));
    EXPECT_EQ(shown.calls, std::vector<std::string>{"name 4 Eta"});
    EXPECT_EQ(EntryOnDisk(4).name, "Eta");
    EXPECT_EQ(registry.GetDialogRequest().answer, 0u);
}

TEST_F(RecipeFunctionsTest, SaveAsNextFromATagFillsTheFirstFreeEntryAndTellsTheControls)
{
    TagOf(RecipeTags::Temp)->Set(std::int32_t{77});
    static_cast<Tag::StringValue*>(TagOf(RecipeTags::EntryName))->SetText("FromTag");
    EXPECT_TRUE(Call<SF::SaveAsNextRecipeEntryVar>(2084, RecipeTags::EntryName));
    EXPECT_EQ(EntryOnDisk(4).name, "FromTag") << "entry 3 is empty but protected";
    EXPECT_NE(DataBaseLines(OvenBase()).at(5).find("77"), std::string::npos);
    EXPECT_EQ(screen.changed, std::vector<std::uint16_t>{0});
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0);
}

TEST_F(RecipeFunctionsTest, TheRecipeIsGivenBackWhenAStepThrows)
{
    static_cast<Tag::StringValue*>(TagOf(RecipeTags::EntryName))->SetText("Lost");
    screen.throwOnFind = true;
    EXPECT_THROW(Call<SF::SaveAsNextRecipeEntryVar>(2084, RecipeTags::EntryName),
                 std::runtime_error);
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0);
    EXPECT_EQ(EntryOnDisk(4).name, "");
}

} // namespace

namespace {

TEST_F(RecipeFunctionsTest, AShownControlSeesWhatThePlcChangedInItsOwnList)
{
    FakeRecipeControl& shown = Show(0);
    static_cast<Tag::StringValue*>(TagOf(RecipeTags::EntryName))->SetText("Renamed");
    EXPECT_TRUE(registry.ExecuteFromPlc(2055, {}, Param::FromValue(9, 0x0003), 0, {}));
    EXPECT_EQ(shown.GetRecipe()->GetEntries().at(0).name, "Renamed");
    EXPECT_EQ(shown.calls, std::vector<std::string>{"refresh"});
    EXPECT_EQ(EntryOnDisk(0).name, "Renamed");
}

} // namespace

namespace {

TEST_F(RecipeFunctionsTest, RenameWithoutAControlTakesTheNameTagAndRefusesProtectedEntries)
{
    static_cast<Tag::StringValue*>(TagOf(RecipeTags::EntryName))->SetText("Omega");
    EXPECT_TRUE(Call<SF::ChangeRecipeEntryName>(2055, 5, Caller::Script, 0));
    EXPECT_EQ(EntryOnDisk(5).name, "Omega");
    EXPECT_FALSE(Call<SF::ChangeRecipeEntryName>(2070, 1, Caller::Script, 0));
    EXPECT_EQ(EntryOnDisk(1).name, "Beta");
    EXPECT_EQ(m_Services->beeps, std::vector<std::string>{"500/100"});
    EXPECT_TRUE(Opened().empty());
}

TEST_F(RecipeFunctionsTest, NewNextCreatesTheFreeEntryOnceTheNameIsConfirmed)
{
    FakeRecipeControl& shown = Show(0);
    EXPECT_TRUE(Call<SF::NewNextRecipeEntry>(2080, 320));
    EXPECT_EQ(shown.calls,
              (std::vector<std::string>{"next free", "name input 0 320 2080 3 320 9"}));

    shown.calls.clear();
    shown.nameInput = "Theta";
    registry.GetDialogRequest().answer = SF::detail::DialogRequest::Confirmed;
    EXPECT_TRUE(Call<SF::NewNextRecipeEntry>(2080, 320));
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"next free", "create 4 Theta", "select 4"}));
    EXPECT_EQ(shown.cursor, 4);

    // A cancelled confirmation creates nothing.
    shown.calls.clear();
    registry.GetDialogRequest().answer = SF::detail::DialogRequest::Cancelled;
    EXPECT_TRUE(Call<SF::NewNextRecipeEntry>(2079));
    EXPECT_EQ(shown.calls, std::vector<std::string>{"next free"});
}

// The functions on a real recipe control of Dryer (no confirmations) through its adapter.
TEST_F(RecipeFunctionsTest, CopyAndPasteOnTheShownControlGoThroughItsMark)
{
    Halyard::Test::FakeRecipeControlServices services(Manager());
    Halyard::Test::FakeSubscriptionHost subscriptions;
    Halyard::Test::ScopedRecordingGraphics graphics;
    CGUI root{0, 0, 800, 480};
    Controls::RecipeControlRecord record;
    record.recipe = 1;
    auto* control = new Controls::RecipeControl(&root, &subscriptions,
                                                Controls::ItemHead::FromRect(0, 0, 300, 200, 0, 0),
                                                record, Controls::TextFormatRecord{}, services);
    SF::RecipeControlAdapter adapter(*control);
    screen.shown[8] = &adapter;

    control->Select(1);
    EXPECT_TRUE(Call<SF::CopyRecipeEntry>(2051, 0, Caller::Screen, 0xFFFF, 8));
    EXPECT_EQ(control->GetMarkedLine(), 1);
    EXPECT_EQ(services.lastUsed, control);
    control->Select(2);
    EXPECT_TRUE(Call<SF::PasteRecipeEntry>(2052, 0, Caller::Screen, 0xFFFF, 8));
    ASSERT_TRUE(control->LoadEntry(2, false));
    EXPECT_EQ(TagOf(RecipeTags::Temp)->AsDouble(), 2);

    // Loading forgot the mark: a second paste has nothing to copy.
    EXPECT_FALSE(Call<SF::PasteRecipeEntry>(2052, 0, Caller::Screen, 0xFFFF, 8));
    screen.shown.clear();
    root.RemoveAllObjects();
}

} // namespace
