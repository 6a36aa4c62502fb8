// Screens, keyboards and pop-up screens filled from files written by the screen-file writer,
// through the real item list readers: step-by-step loading, the list head reaching the screen,
// missing and damaged files, keyboards loaded into an existing object and the resource manager
// over the real loader.
#include "runtime/controls/ControlFixture.h"
#include "support/FakeScreenRoot.h"
#include "support/NullResourceRoot.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <SampleScreens.h>
#include <ScreenWriter.h>
#include <algorithm>

#include <resources/ItemListLoader.h>
#include <resources/ResourceManager.h>
#include <screens/PopupWindow.h>
#include <screens/ScreenFileLayout.h>
#include <screens/ScrollScreen.h>
#include <screens/StandardScreen.h>
#include <screens/SystemKeyboard.h>
#include <screens/ValueKeyboard.h>

#include <app/RuntimeImpl.h>
#include <controls/PopupButton.h>
#include <items/ControlFactory.h>
#include <services/TaskQueue.h>

#include <kit/GUICompositeObject.h>

#include <fstream>

using namespace Halyard::Test;
using Resource::ItemListLoader;
using Step = Resource::ScreenLoaderAbs::Step;
namespace Type = ScreenFile::Type;

namespace {

// The kind that stands for a screen. NameOf leaves it out of the file name; other values are the
// value kinds of keyboards.
constexpr uint8_t ScreenKind = 255;

// Item type 0 counts every control in the screen's registry, any other value only the controls of
// that type. Controls of a pop-up belong to the pop-up's own registry and are not included.
size_t CountControls(const Screens::ScreenBase& screen, uint16_t itemType = 0)
{
    size_t count = 0;
    const auto add = [&count](Controls::ControlBase&) { ++count; };
    if (itemType == 0)
        screen.GetRegistry().ForEach(add);
    else
        screen.GetRegistry().ForEachOf(itemType, add);
    return count;
}

// Gives each test a temporary directory of screen files and a real loader over it. Writing and
// loading both take their file names from NameOf, so a file written for an id and kind is the one
// the loader opens for them.
class ItemListLoaderTest : public ControlTest
{
protected:
    void TearDown() override
    {
        // The manager goes before the fixture's loader, and the task queue runs after both, so
        // that work still queued at that point is done before the base fixture is taken down.
        manager.reset();
        loader.reset();
        Tiller::Utility::TaskQueue::Instance().Run();
        ControlTest::TearDown();
    }

    // Screen 7 is "7.mgf"; keyboard 31 of value kind 3 is "31_3.mgf". The tests look for these
    // names in the messages.
    std::string NameOf(uint16_t id, uint8_t kind) const
    {
        return dir.File(kind == ScreenKind
                            ? std::to_string(id) + ".mgf"
                            : std::to_string(id) + "_" + std::to_string(kind) + ".mgf");
    }
    // A failing ASSERT leaves only this helper, not the calling test, which then goes on without
    // its file.
    void Write(uint16_t id, const MgfTools::ScreenDescription& screen, uint8_t kind = ScreenKind)
    {
        std::string error;
        ASSERT_TRUE(MgfTools::WriteScreenFile(screen, NameOf(id, kind), error)) << error;
    }
    // Puts raw bytes in place, which lets a test store a file the writer would not produce, such
    // as one cut short. Binary mode keeps the bytes from being translated as text.
    void WriteBytes(uint16_t id, const std::vector<uint8_t>& bytes, uint8_t kind = ScreenKind)
    {
        std::ofstream out(NameOf(id, kind), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::unique_ptr<ItemListLoader> MakeLoader()
    {
        return std::make_unique<ItemListLoader>(
            [this](uint16_t id, uint8_t kind) { return NameOf(id, kind); }, factory, environment);
    }
    // Steps the loader to its end; the number of steps, or -1 when it failed.
    int StepToEnd(ItemListLoader& target)
    {
        for (int steps = 1; steps < 100000; ++steps) {
            const Step step = target.ReadNext();
            if (step == Step::Done)
                return steps;
            if (step == Step::Failed)
                return -1;
        }
        // A loader that never finishes ends here after 99999 steps. The value differs from a plain
        // failure, so neither a test expecting success nor one expecting -1 takes it for its
        // result.
        return -2;
    }
    // The value kind set here goes into the list head and is separate from the kind in the file
    // name. Several tests store a head of kind 2 under a name of kind 3 or 5, and it loads.
    static MgfTools::ScreenDescription Keyboard(size_t items, uint8_t valueKind = 2)
    {
        MgfTools::ScreenDescription screen = MgfTools::ManyItemsScreen(items, FirstTag);
        screen.head.kind = valueKind;
        return screen;
    }

    TempDir dir;
    SystemMessageRecorder messages;
    Items::ControlFactory factory;
    Items::ItemEnvironment environment;
    // Has to stay below dir, factory and environment: members are initialised in order of
    // declaration, and MakeLoader uses all three.
    std::unique_ptr<ItemListLoader> loader = MakeLoader();
    std::unique_ptr<Resource::Manager> manager;
};

TEST_F(ItemListLoaderTest, AScreenIsReadOneRecordPerStepWithItsHead)
{
    MgfTools::ScreenDescription screen = MgfTools::ManyItemsScreen(8, FirstTag);
    screen.head.name = "Overview";
    screen.head.rect = {10, 20, 410, 320};
    screen.head.listWord = 0xA1B2C3D4;
    screen.head.listFlag = 1;
    // Property words are counted from 1 when read back, so the four values answer to 1 to 4 and
    // word 5 reads as zero.
    screen.head.propertyWords = {1, 2, 3, 4};
    screen.texts.push_back({50, {{FirstTag, 0, 0}}});
    Write(7, screen);

    ASSERT_TRUE(loader->Start(7, ScreenKind));
    EXPECT_TRUE(loader->InProgress());
    EXPECT_EQ(loader->GetId(), 7);
    // The head alone, then one step per record.
    EXPECT_EQ(StepToEnd(*loader), 9);
    EXPECT_FALSE(loader->InProgress());
    std::unique_ptr<Screens::ScreenBase> built = loader->Take();
    ASSERT_NE(built, nullptr);
    // Take hands the screen over once; a second call has nothing left to give.
    EXPECT_EQ(loader->Take(), nullptr);
    EXPECT_EQ(built->GetId(), 7);
    EXPECT_EQ(built->GetKind(), Screens::ScreenAbs::KindProject);
    EXPECT_EQ(built->GetName(), "Overview");
    EXPECT_EQ(built->GetRelRect(), CGUIRect(10, 20, 410, 320));
    EXPECT_EQ(built->GetListWord(), 0xA1B2C3D4u);
    EXPECT_TRUE(built->GetListFlag());
    EXPECT_EQ(built->GetPropertyWord(1), 1);
    EXPECT_EQ(built->GetPropertyWord(4), 4);
    EXPECT_EQ(built->GetPropertyWord(5), 0);
    ASSERT_EQ(built->GetDisplayTexts().size(), 1u);
    EXPECT_EQ(CountControls(*built), 8u);
    // Bit buttons are bound to the tag and noted by the screen.
    EXPECT_EQ(CountControls(*built, Type::BitButton), 2u);
    EXPECT_FALSE(built->GetBoundValues().empty());
}

// A screen read ahead while another one is current: its button to itself looks pressed, the one
// to the current screen does not, as they must once it is shown.
TEST_F(ItemListLoaderTest, AScreensButtonToItselfLooksPressedAlsoWhenReadAhead)
{
    FakeScreenRoot root;
    // The screen being loaded is 7. A button that compared its target with the current screen
    // would give the opposite result, {0, 1}.
    root.currentScreen = 5;
    const auto screenButton = [](uint16_t target) {
        MgfTools::BodyBuilder body;
        // The order of these calls is the layout of the record's body: the target screen comes
        // first, the two colour sets last.
        body.U16(target).U8(0).Zeros(1);
        for (int i = 0; i < 2; ++i)
            body.Colour({0xFF000000u, 0xFFFFFFFFu, 0});
        return MgfTools::MakeItem(Type::ScreenButton, 0, 0, body.Take(), 1);
    };
    MgfTools::ScreenDescription screen;
    screen.items = {screenButton(7), screenButton(5)};
    Write(7, screen);
    ASSERT_TRUE(loader->Start(7, ScreenKind));
    ASSERT_GT(StepToEnd(*loader), 0);
    std::unique_ptr<Screens::ScreenBase> built = loader->Take();
    ASSERT_NE(built, nullptr);
    std::vector<uint32_t> states;
    built->GetRegistry().ForEachOf(Type::ScreenButton, [&states](Controls::ControlBase& control) {
        states.push_back(control.GetCurrentState());
    });
    // State 1 is the pressed look. The values follow the order of the records: the button to 7
    // first, then the one to 5.
    EXPECT_EQ(states, (std::vector<uint32_t>{1, 0}));
}

TEST_F(ItemListLoaderTest, EveryItemTypeFillsARealScreen)
{
    Write(3, MgfTools::EveryItemTypeScreen(FirstTag));
    ASSERT_TRUE(loader->Start(3, ScreenKind));
    ASSERT_GT(StepToEnd(*loader), 0);
    std::unique_ptr<Screens::ScreenBase> built = loader->Take();
    ASSERT_NE(built, nullptr);
    // Only a lower bound, so the sample screen may gain item types without breaking this test; the
    // bit button below is counted exactly.
    EXPECT_GT(CountControls(*built), 20u);
    EXPECT_EQ(CountControls(*built, Type::BitButton), 1u);
}

TEST_F(ItemListLoaderTest, MissingAndDamagedFilesFailWithoutAScreen)
{
    // A file that does not exist already fails in Start, and stepping a loader that was not
    // started reports failure too. The damaged files below do start and fail only while being
    // read.
    EXPECT_FALSE(loader->Start(9, ScreenKind));
    EXPECT_FALSE(loader->InProgress());
    EXPECT_EQ(loader->ReadNext(), Step::Failed);

    std::vector<uint8_t> bytes = MgfTools::EncodeScreen(MgfTools::ManyItemsScreen(4, FirstTag));
    struct Case
    {
        const char* what;
        // Bytes kept from the front of the file; 0 means everything except the last ten.
        size_t keep;
    };
    for (const Case& c : {Case{"head cut short", 40}, Case{"last record cut short", 0}}) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = bytes;
        damaged.resize(c.keep != 0 ? c.keep : bytes.size() - 10);
        WriteBytes(4, damaged);
        // Start succeeds even with 40 bytes left, so the head is not checked until the first step.
        ASSERT_TRUE(loader->Start(4, ScreenKind));
        EXPECT_EQ(StepToEnd(*loader), -1);
        EXPECT_FALSE(loader->InProgress());
        // The screen built so far must be dropped on failure; handing it out would show a screen
        // with controls missing.
        EXPECT_EQ(loader->Take(), nullptr);
    }
}

TEST_F(ItemListLoaderTest, CloseDropsAHalfReadScreenAndAllowsANewStart)
{
    Write(1, MgfTools::ManyItemsScreen(6, FirstTag));
    Write(2, MgfTools::ManyItemsScreen(2, FirstTag));
    ASSERT_TRUE(loader->Start(1, ScreenKind));
    // The first step reads the head and the second one record, so a partly filled screen exists
    // when Close is called.
    ASSERT_EQ(loader->ReadNext(), Step::More);
    ASSERT_EQ(loader->ReadNext(), Step::More);
    loader->Close();
    EXPECT_FALSE(loader->InProgress());
    EXPECT_EQ(loader->Take(), nullptr);
    ASSERT_TRUE(loader->Start(2, ScreenKind));
    // One step for the head and two for the records. A higher count would mean that something of
    // screen 1 was carried over.
    EXPECT_EQ(StepToEnd(*loader), 3);
    std::unique_ptr<Screens::ScreenBase> built = loader->Take();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetId(), 2);
    EXPECT_EQ(CountControls(*built), 2u);
}

TEST_F(ItemListLoaderTest, KeyboardListsNeedAValueKindOfTwoOrMore)
{
    Write(20, Keyboard(3), 2);
    ASSERT_TRUE(loader->Start(20, 2));
    ASSERT_GT(StepToEnd(*loader), 0);
    std::unique_ptr<Screens::ScreenBase> keyboard = loader->Take();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetKind(), Screens::ScreenAbs::KindKeyboard);
    EXPECT_EQ(CountControls(*keyboard), 3u);

    // A value kind of 1 is refused during reading, not in Start, so a caller has to watch the
    // steps as well.
    Write(21, Keyboard(3, 1), 1);
    ASSERT_TRUE(loader->Start(21, 1));
    EXPECT_EQ(StepToEnd(*loader), -1);

    // The built-in keyboards come up empty without their file; others do not start.
    for (uint16_t id : {65010, 65012}) {
        ASSERT_TRUE(loader->Start(id, 2)) << id;
        // Without a file there are no records to read, so the first step is already the last.
        EXPECT_EQ(StepToEnd(*loader), 1);
        std::unique_ptr<Screens::ScreenBase> builtIn = loader->Take();
        ASSERT_NE(builtIn, nullptr);
        EXPECT_EQ(CountControls(*builtIn), 0u);
    }
    // Both ids lack a file. 65013 is not among the ids that may do without one, and 65010 may only
    // as a keyboard, not when asked for as a screen.
    EXPECT_FALSE(loader->Start(65013, 2));
    EXPECT_FALSE(loader->Start(65010, ScreenKind));
}

TEST_F(ItemListLoaderTest, LoadKeyboardFillsAnExistingObjectAndCloseKeyboardEmptiesIt)
{
    Write(30, Keyboard(4), 3);
    // The test owns this object. The loader fills it and empties it again but must not delete it,
    // and the same object is filled once more further down.
    Screens::StandardScreen keyboard(nullptr, nullptr, CGUIRect(0, 0, 300, 200), 30,
                                     Screens::ScreenAbs::KindKeyboard, nullptr);
    ASSERT_TRUE(loader->LoadKeyboard(30, 3, keyboard));
    EXPECT_EQ(CountControls(keyboard), 4u);
    loader->CloseKeyboard();
    EXPECT_EQ(CountControls(keyboard), 0u);
    EXPECT_EQ(keyboard.GetNumberOfChildren(), 0u);
    // Closing again, with no keyboard loaded, is harmless.
    loader->CloseKeyboard();

    // No file was written for 31. Unlike Start, which just returns false, LoadKeyboard also raises
    // a message naming the file.
    EXPECT_FALSE(loader->LoadKeyboard(31, 3, keyboard));
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].action, SystemMessage::Action::Continue);
    EXPECT_NE(messages.All()[0].text.find("31_3.mgf"), std::string::npos);

    // A keyboard file cut in its last record leaves no half keyboard behind.
    std::vector<uint8_t> bytes = MgfTools::EncodeScreen(Keyboard(4));
    bytes.resize(bytes.size() - 6);
    WriteBytes(32, bytes, 3);
    EXPECT_FALSE(loader->LoadKeyboard(32, 3, keyboard));
    EXPECT_EQ(CountControls(keyboard), 0u);
    EXPECT_EQ(keyboard.GetNumberOfChildren(), 0u);
    EXPECT_EQ(messages.All().size(), 2u);
    // The keyboard filled last may go before the loader fills the next one.
    {
        Screens::StandardScreen gone(nullptr, nullptr, CGUIRect(0, 0, 300, 200), 30,
                                     Screens::ScreenAbs::KindKeyboard, nullptr);
        // The object dies at the end of this block without CloseKeyboard being called, so the
        // loader still counts it as the loaded keyboard unless it notices the destruction.
        ASSERT_TRUE(loader->LoadKeyboard(30, 3, gone));
    }
    // If the loader kept a plain pointer to the previous keyboard and emptied it first, it would
    // reach into a destroyed object here.
    ASSERT_TRUE(loader->LoadKeyboard(30, 3, keyboard));
    EXPECT_EQ(CountControls(keyboard), 4u);
}

TEST_F(ItemListLoaderTest, PopupScreenFilesAreReadWholeIntoTheParent)
{
    MgfTools::ScreenDescription popup = MgfTools::ManyItemsScreen(5, FirstTag);
    // Pop-up lists carry kind 34 in their head. A plain screen list, kind 0, is refused where a
    // pop-up is wanted.
    popup.head.kind = 34;
    popup.head.rect = {0, 0, 200, 100};
    Write(40, popup);
    popup.head.rect = {0, 0, 900, 100};
    Write(44, popup);
    CGUICompositeObject parent(nullptr, CGUIRect(0, 0, 800, 480));
    // The last two arguments are the display size. At 200 pixels wide the pop-up fits into 800 and
    // becomes an ordinary screen; the second file, 900 wide, becomes a scrolling one.
    Screens::ScreenBase* screen = Resource::LoadScreenFile(40, &parent, NameOf(40, ScreenKind),
                                                           factory, environment, 800, 480);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(dynamic_cast<Screens::ScrollScreen*>(screen), nullptr);
    EXPECT_EQ(screen->GetParent(), &parent);
    EXPECT_EQ(screen->GetId(), 40);
    EXPECT_EQ(screen->GetKind(), Screens::ScreenAbs::KindContent);
    EXPECT_EQ(screen->GetRelRect(), CGUIRect(0, 0, 200, 100));
    EXPECT_EQ(CountControls(*screen), 5u);
    EXPECT_EQ(screen->GetNumberOfChildren(), 5u);

    // Wider than the display: the pop-up scrolls, its controls in the scrolled content.
    auto* wide = dynamic_cast<Screens::ScrollScreen*>(Resource::LoadScreenFile(
        44, &parent, NameOf(44, ScreenKind), factory, environment, 800, 480));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(CountControls(*wide), 5u);
    // In a scrolling pop-up the controls are children of the content object, not of the screen
    // itself, though the screen's registry still counts them.
    EXPECT_EQ(wide->GetContent().GetNumberOfChildren(), 5u);
    EXPECT_TRUE(messages.All().empty());
    // Both pop-ups are children of the parent and are held here only as plain pointers, which must
    // not be used after this call.
    parent.RemoveAllObjects();
}

TEST_F(ItemListLoaderTest, PopupWindowsAreReadWholeFromTheirFiles)
{
    MgfTools::ScreenDescription popup = MgfTools::ManyItemsScreen(4, FirstTag);
    popup.head.kind = 34;
    popup.head.rect = {10, 20, 210, 120};
    Write(45, popup);
    CGUICompositeObject parent(nullptr, CGUIRect(0, 0, 800, 480));
    // The same kind of list as for LoadScreenFile, but the result is a window of its own kind that
    // is already active on return.
    Screens::PopupWindow* window = Resource::LoadPopupWindow(45, &parent, NameOf(45, ScreenKind),
                                                             factory, environment, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), &parent);
    EXPECT_EQ(window->GetKind(), Screens::ScreenAbs::KindPopupWindow);
    EXPECT_TRUE(window->IsActive());
    EXPECT_EQ(window->GetRelRect(), CGUIRect(10, 20, 210, 120));
    EXPECT_EQ(CountControls(*window), 4u);

    // A missing file is reported, except for the built-in keyboards, which come up empty.
    EXPECT_EQ(Resource::LoadPopupWindow(46, &parent, NameOf(46, ScreenKind), factory, environment,
                                        nullptr),
              nullptr);
    EXPECT_EQ(messages.All().size(), 1u);
    // No file exists for this id either, yet the window is created empty and the message count
    // stays at the one from 46.
    Screens::PopupWindow* builtIn = Resource::LoadPopupWindow(
        65011, &parent, NameOf(65011, ScreenKind), factory, environment, nullptr);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(CountControls(*builtIn), 0u);
    EXPECT_EQ(messages.All().size(), 1u);
    parent.RemoveAllObjects();
}

namespace {

// The message of a list whose kind is not the one its use wants.
bool HasKindMessage(const std::vector<RaisedMessage>& messages)
{
    // Only the kind that was found is fixed in the text, up to the word before the wanted kind. It
    // is always 0 here because the files of the wrong kind are plain screen lists.
    return std::any_of(messages.begin(), messages.end(), [](const RaisedMessage& message) {
        return message.text.find("list kind 0 found, kind") != std::string::npos;
    });
}

} // namespace

TEST_F(ItemListLoaderTest, AnUnreadablePopupFileIsReportedAndTheRuntimeGoesOn)
{
    // A screen list (kind 0) where a pop-up list is expected, and a record cut short.
    Write(41, MgfTools::ManyItemsScreen(2, FirstTag));
    MgfTools::ScreenDescription popup = MgfTools::ManyItemsScreen(3, FirstTag);
    popup.head.kind = 34;
    std::vector<uint8_t> bytes = MgfTools::EncodeScreen(popup);
    bytes.resize(bytes.size() - 6);
    WriteBytes(42, bytes);
    CGUICompositeObject parent(nullptr, CGUIRect(0, 0, 800, 480));
    // 41 has the wrong kind, 42 is cut in its last record and 43 was never written. The first
    // raises two messages and the others one each, which makes the four below.
    for (uint16_t id : {41, 42, 43}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Resource::LoadScreenFile(id, &parent, NameOf(id, ScreenKind), factory,
                                           environment, 800, 480),
                  nullptr);
    }
    // 42 fails after some of its controls were built, so this also checks that the partly built
    // screen was taken out of the parent again.
    EXPECT_EQ(parent.GetNumberOfChildren(), 0u);
    // Each file once, and the list of the wrong kind also says which kind it has.
    ASSERT_EQ(messages.All().size(), 4u);
    for (const RaisedMessage& message : messages.All())
        EXPECT_EQ(message.action, SystemMessage::Action::Continue);
    EXPECT_TRUE(HasKindMessage(messages.All()));
}

namespace {

// A record for a button that opens the given pop-up. The screen id leads the body, followed by the
// button's settings and two colour sets.
MgfTools::ItemRecord PopupButtonItem(uint16_t screen)
{
    MgfTools::BodyBuilder body;
    body.U16(screen).U8(1).U8(0x02);
    for (int i = 0; i < 2; ++i)
        body.Colour({0xFF000000u, 0xFFFFFFFFu, 0});
    return MgfTools::MakeItem(Type::PopupButton, 0, 0, body.Take(), 1);
}

} // namespace

// Pop-up buttons read their pop-up screens when they are built, into their own parent, and keep
// them; what cannot be read leaves a button that opens nothing.
class PopupButtonLoadTest : public ItemListLoaderTest
{
protected:
    PopupButtonLoadTest()
    {
        // The pop-up is loaded with this same environment, so pop-up buttons inside a pop-up come
        // back through this function and load theirs in turn.
        environment.loadScreen = [this](uint16_t id, CGUICompositeObject& owner) {
            return Resource::LoadScreenFile(id, &owner, NameOf(id, ScreenKind), factory,
                                            environment, 800, 480);
        };
        // The base fixture made its loader before this constructor body ran, when loadScreen was
        // not yet set. A new one is made from the completed environment.
        loader = MakeLoader();
    }
    // The pop-up buttons of the screen read from its file, in record order.
    std::vector<Controls::PopupButton*> Load(uint16_t id)
    {
        std::vector<Controls::PopupButton*> buttons;
        // An empty result covers a failed start, a failed read and a loader that never ends, so
        // tests check the number of buttons before touching them.
        if (!loader->Start(id, ScreenKind) || StepToEnd(*loader) <= 0)
            return buttons;
        // The screen is kept in the fixture because the returned pointers refer to its controls.
        // Another Load, or resetting the screen, makes them invalid.
        screen = loader->Take();
        if (screen)
            screen->GetRegistry().ForEachOf(
                Type::PopupButton, [&buttons](Controls::ControlBase& control) {
                    // A control registered under this type but of another class gives a null entry
                    // rather than being left out, which is why the tests check each pointer.
                    buttons.push_back(dynamic_cast<Controls::PopupButton*>(&control));
                });
        return buttons;
    }

    static MgfTools::ScreenDescription PopupList(size_t items)
    {
        MgfTools::ScreenDescription popup = MgfTools::ManyItemsScreen(items, FirstTag);
        popup.head.kind = 34;
        popup.head.rect = {0, 0, 200, 100};
        return popup;
    }

    // Owner of the screen read last. Unless a test resets it, it lives until the fixture is
    // destroyed, which is after TearDown.
    std::unique_ptr<Screens::ScreenBase> screen;
};

TEST_F(PopupButtonLoadTest, TheButtonKeepsItsPopupReadBesideItAndHidden)
{
    Write(61, PopupList(3));
    MgfTools::ScreenDescription main = MgfTools::ManyItemsScreen(2, FirstTag);
    main.items.push_back(PopupButtonItem(61));
    Write(60, main);
    const std::vector<Controls::PopupButton*> buttons = Load(60);
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_NE(buttons[0], nullptr);
    auto* popup = dynamic_cast<Screens::ScreenBase*>(buttons[0]->GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetId(), 61);
    EXPECT_EQ(popup->GetKind(), Screens::ScreenAbs::KindContent);
    // The pop-up is a sibling of its button, not a child, and has to be hidden until the button
    // opens it.
    EXPECT_EQ(popup->GetParent(), buttons[0]->GetParent());
    EXPECT_TRUE(popup->IsInvisible());
    EXPECT_EQ(CountControls(*popup), 3u);
    // Two sample items and the button. Were the pop-up's controls registered with the outer
    // screen, this would be 6.
    EXPECT_EQ(CountControls(*screen), 3u) << "the pop-up's controls are its own";
    EXPECT_NE(dynamic_cast<Controls::ButtonAction*>(buttons[0]->GetReleaseAction()), nullptr);
    EXPECT_TRUE(messages.All().empty());

    // The screen goes with its button and the pop-up, each once.
    const CGUIObjectHandle kept(popup);
    screen.reset();
    // The handle tests false once its object is gone, so it can still be asked here, when the
    // plain popup pointer can no longer be used.
    EXPECT_FALSE(kept);
}

TEST_F(PopupButtonLoadTest, APopupThatCannotBeReadIsReportedAndTheButtonStillBuilt)
{
    // 62 is missing, 63 is cut short, 64 is a screen list where a pop-up list belongs.
    std::vector<uint8_t> bytes = MgfTools::EncodeScreen(PopupList(3));
    bytes.resize(bytes.size() - 6);
    WriteBytes(63, bytes);
    Write(64, MgfTools::ManyItemsScreen(2, FirstTag));
    MgfTools::ScreenDescription main;
    // The three buttons fail for different reasons, and each must leave the following ones to be
    // built as usual.
    main.items = {PopupButtonItem(62), PopupButtonItem(63), PopupButtonItem(64)};
    Write(60, main);
    const std::vector<Controls::PopupButton*> buttons = Load(60);
    ASSERT_EQ(buttons.size(), 3u);
    for (Controls::PopupButton* button : buttons) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetPopup(), nullptr);
    }
    // Pop-ups are loaded into the parent of their button, so one left behind after a failed read
    // would be counted here as a fourth child.
    EXPECT_EQ(screen->GetNumberOfChildren(), 3u) << "nothing half-read left behind";
    // Each pop-up once, and the list of the wrong kind also says which kind it has.
    ASSERT_EQ(messages.All().size(), 4u);
    EXPECT_TRUE(HasKindMessage(messages.All()));
    for (const RaisedMessage& message : messages.All())
        EXPECT_EQ(message.action, SystemMessage::Action::Continue);
    // The button to 62 comes first in the file and loads its pop-up while it is being built, so
    // its message is the first one.
    EXPECT_NE(messages.All()[0].text.find("62.mgf"), std::string::npos);
}

TEST_F(PopupButtonLoadTest, APopupLeadingBackToItselfIsReadOnce)
{
    // 65 holds a button to itself and one to 66, which leads back to 65.
    MgfTools::ScreenDescription first = PopupList(1);
    // Reading runs 60, 65, then the button to 65 inside 65, then 66 and its button back to 65. If
    // a pop-up still being read were opened again, this chain would never end.
    first.items.push_back(PopupButtonItem(65));
    first.items.push_back(PopupButtonItem(66));
    Write(65, first);
    MgfTools::ScreenDescription second = PopupList(1);
    second.items.push_back(PopupButtonItem(65));
    Write(66, second);
    MgfTools::ScreenDescription main;
    main.items = {PopupButtonItem(65)};
    Write(60, main);
    const std::vector<Controls::PopupButton*> buttons = Load(60);
    ASSERT_EQ(buttons.size(), 1u);
    auto* outer = dynamic_cast<Screens::ScreenBase*>(buttons[0]->GetPopup());
    ASSERT_NE(outer, nullptr);
    std::vector<Controls::PopupButton*> inner;
    outer->GetRegistry().ForEachOf(Type::PopupButton, [&inner](Controls::ControlBase& control) {
        inner.push_back(dynamic_cast<Controls::PopupButton*>(&control));
    });
    // The pop-up's ordinary item is not counted, only its two pop-up buttons, in the order in
    // which they were added.
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0]->GetPopup(), nullptr) << "65 inside 65";
    auto* nested = dynamic_cast<Screens::ScreenBase*>(inner[1]->GetPopup());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetId(), 66);
    // Breaking the circle is not an error: the button simply has no pop-up, the same state as
    // after a failed read but without a message.
    EXPECT_TRUE(messages.All().empty());
}

// A screen read without being shown: passive, without a parent, its owner told when it goes; a
// file that cannot be opened gives nothing and no message, one that cannot be read the message.
TEST_F(ItemListLoaderTest, PassiveScreensAreReadWholeForTheirOwner)
{
    Write(47, MgfTools::ManyItemsScreen(3, FirstTag));
    // With no parent to hold it, the screen belongs to the caller, hence the smart pointer around
    // the returned one.
    std::unique_ptr<Screens::ScreenBase> screen(
        Resource::LoadPassiveScreen(47, NameOf(47, ScreenKind), factory, environment, nullptr));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetParent(), nullptr);
    EXPECT_EQ(screen->GetId(), 47);
    EXPECT_TRUE(screen->IsPassive());
    // The flag has to reach the screen's subscriptions too, not only the screen itself.
    EXPECT_TRUE(screen->GetSubscriptions().IsPassive());
    EXPECT_EQ(CountControls(*screen), 3u);

    // No file was written for 48. LoadScreenFile would report this; here the caller gets a null
    // pointer and no message.
    EXPECT_EQ(
        Resource::LoadPassiveScreen(48, NameOf(48, ScreenKind), factory, environment, nullptr),
        nullptr);
    EXPECT_TRUE(messages.All().empty());
    std::vector<uint8_t> bytes = MgfTools::EncodeScreen(MgfTools::ManyItemsScreen(3, FirstTag));
    bytes.resize(bytes.size() - 6);
    WriteBytes(49, bytes);
    EXPECT_EQ(
        Resource::LoadPassiveScreen(49, NameOf(49, ScreenKind), factory, environment, nullptr),
        nullptr);
    EXPECT_EQ(messages.All().size(), 1u);
}

TEST_F(ItemListLoaderTest, TheResourceManagerShowsScreensReadByTheItemReaders)
{
    Write(5, MgfTools::ManyItemsScreen(12, FirstTag));
    Write(50, Keyboard(3), 2);
    NullResourceRoot root;
    manager = std::make_unique<Resource::Manager>();
    // The two loaders are separate objects and pass to the manager; the fixture's own is not used
    // here. The free memory reported is 4 GiB, a value that needs the 64-bit type.
    manager->Init(root, {}, MakeLoader(), MakeLoader(), nullptr, [] { return uint64_t{1} << 32; });
    auto* screen = dynamic_cast<Screens::ScreenBase*>(manager->GetScreen(5));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(CountControls(*screen), 12u);
    // Asking again returns the same object, so the file is not read into a second screen.
    EXPECT_EQ(manager->GetScreen(5), screen);
    auto* keyboard = dynamic_cast<Screens::ScreenBase*>(manager->GetKeyboard(50, 2));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(CountControls(*keyboard), 3u);
    // No file exists for 6. The manager passes the failure on as null and raises a single message
    // that names the file.
    EXPECT_EQ(manager->GetScreen(6), nullptr);
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_NE(messages.All()[0].text.find("6.mgf"), std::string::npos);

    // A keyboard filled in place through the manager, then closed.
    Screens::StandardScreen open(nullptr, nullptr, CGUIRect(0, 0, 300, 200), 50,
                                 Screens::ScreenAbs::KindKeyboard, nullptr);
    ASSERT_TRUE(manager->LoadKeyboard(50, 2, open));
    EXPECT_EQ(CountControls(open), 3u);
    // Empties the keyboard filled in place. The object itself belongs to this test and remains.
    manager->CloseKeyboard();
    EXPECT_EQ(open.GetNumberOfChildren(), 0u);
    // The manager was initialised with root, which is local to this test. Leaving it to TearDown
    // would let it outlive root, so it goes first and the container is emptied afterwards.
    manager.reset();
    root.container.RemoveAllObjects();
}

} // namespace

TEST_F(ItemListLoaderTest, KeyboardListsBuildTheKeyboardOfTheDataTypeOrOfTheId)
{
    // The head says kind 2, the default of Keyboard, while the file is stored and started as kind
    // 5. The data type 5 expected below therefore comes from the kind given to Start.
    Write(22, Keyboard(2), 5);
    for (bool byId : {false, true}) {
        // A static setting shared by the whole process; it is switched back at the end so that
        // later tests build keyboards by data type again.
        Screens::Keyboard::SetKeyboardsById(byId);
        ASSERT_TRUE(loader->Start(22, 5));
        ASSERT_GT(StepToEnd(*loader), 0);
        std::unique_ptr<Screens::ScreenBase> keyboard = loader->Take();
        if (byId) {
            auto* system = dynamic_cast<Screens::SystemKeyboard*>(keyboard.get());
            ASSERT_NE(system, nullptr);
            // 22 is not the id of a built-in keyboard, and such an id falls to the dialog class.
            EXPECT_EQ(system->GetKeyboardKind(), Screens::SystemKeyboard::KindDialog);
        } else {
            auto* value = dynamic_cast<Screens::ValueKeyboard*>(keyboard.get());
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->GetDataType(), 5);
        }
        EXPECT_EQ(CountControls(*keyboard), 2u);
    }
    Screens::Keyboard::SetKeyboardsById(false);
}

// With the project's keyboards-by-id byte set, the keyboard id after the built-in id table picks
// one of the five built-in classes; with it clear, the keyboard of the data type is built. Bit 1
// of byte 148 places either kind beside the control that opens it.
TEST_F(ItemListLoaderTest, TheProjectSettingChoosesTheBuiltInKeyboardClassByItsId)
{
    using Kind = Screens::SystemKeyboard::KeyboardKind;
    struct Case
    {
        // The id the file is stored under, which the finished keyboard keeps as its own id.
        uint16_t configured;
        uint8_t valueKind;
        // The id after the built-in table was applied. A configured id such as 65200 stays as it
        // is, while 12 is replaced according to the value kind: kind 20 gives 65207, kind 19 gives
        // 65007.
        uint16_t keyboardId;
        // Expected only while the setting is on; with it off the class follows the data type
        // instead.
        Kind kind;
    };
    // Neighbouring ids mark the edges of the text range: 65199 and 65211 are dialogs, 65200 and
    // 65210 are text keyboards.
    const Case cases[] = {
        {65200, 2, 65200, Kind::KindText},     {65210, 2, 65210, Kind::KindText},
        {12, 3, 65200, Kind::KindText},        {12, 20, 65207, Kind::KindText},
        {65001, 2, 65001, Kind::KindNumeric},  {12, 2, 65002, Kind::KindNumeric},
        {12, 19, 65007, Kind::KindNumeric},    {65010, 5, 65010, Kind::KindNumeric},
        {65009, 2, 65009, Kind::KindLabelled}, {12, 22, 65009, Kind::KindLabelled},
        {65012, 2, 65012, Kind::KindLabelled}, {65005, 2, 65005, Kind::KindStepOnly},
        {65006, 9, 65006, Kind::KindStepOnly}, {12, 7, 65104, Kind::KindDialog},
        {65211, 2, 65211, Kind::KindDialog},   {65199, 2, 65199, Kind::KindDialog},
        {65003, 2, 65003, Kind::KindDialog},
    };
    RuntimeImpl runtime(false, false, false, false);
    loader = std::make_unique<ItemListLoader>(
        [this](uint16_t id, uint8_t kind) { return NameOf(id, kind); }, factory, environment,
        &runtime);
    // Any value other than zero switches the choice by id on, not just 1 or the lowest bit; 0x80
    // stands for the rest.
    for (const uint8_t setting : {uint8_t{0}, uint8_t{1}, uint8_t{0x80}}) {
        for (const uint8_t nearOwner : {uint8_t{0}, uint8_t{1}}) {
            // Both settings change after the loader was made, so it has to ask the runtime at each
            // load instead of remembering them from its construction.
            runtime.SetProjectByte149(setting);
            runtime.SetProjectFlag148Bit1(nearOwner);
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message() << "byte 149 " << int(setting) << ", id "
                                                  << c.configured << ", kind " << int(c.valueKind));
                Write(c.configured, Keyboard(2, c.valueKind), c.valueKind);
                ASSERT_TRUE(loader->Start(c.configured, c.valueKind));
                ASSERT_GT(StepToEnd(*loader), 0);
                std::unique_ptr<Screens::ScreenBase> made = loader->Take();
                auto* keyboard = dynamic_cast<Screens::Keyboard*>(made.get());
                ASSERT_NE(keyboard, nullptr);
                EXPECT_EQ(keyboard->GetId(), c.configured);
                // The id is translated whether or not the setting is on, so this is checked before
                // the two cases part. The same holds for the placement beside the owner.
                EXPECT_EQ(keyboard->GetKeyboardId(), c.keyboardId);
                EXPECT_EQ(keyboard->GetPlaceNearOwner(), nearOwner != 0);
                EXPECT_EQ(CountControls(*keyboard), 2u);
                auto* system = dynamic_cast<Screens::SystemKeyboard*>(keyboard);
                auto* value = dynamic_cast<Screens::ValueKeyboard*>(keyboard);
                if (setting != 0) {
                    ASSERT_NE(system, nullptr);
                    EXPECT_EQ(system->GetKeyboardKind(), c.kind);
                } else {
                    EXPECT_NE(value, nullptr) << "the keyboard of the data type";
                }
            }
        }
    }
}
