// The video control on real clips: start modes, Start, Stop and Pause, the state kept across a
// screen change, the file selection, the volume value, the control bar's refusal and geometry,
// open failures and the web-server process's control without a player.
#include "support/FakeConfiguration.h"
#include "support/FakeSubscriptionHost.h"
#include "support/MediaFixtures.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <media/MediaCreators.h>
#include <media/VideoBar.h>
#include <media/VideoControl.h>

#include <app/RuntimeImpl.h>
#include <items/ControlFactory.h>
#include <screens/ScreenFileLayout.h>
#include <services/SystemMessages.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>
#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using Controls::VideoBar;
using Controls::VideoControl;
using Controls::VideoPlayer;
using Controls::VideoRecord;
using namespace Halyard::Test;

// Tests the control bar's arithmetic on its own, then the video control on short generated clips
// with recording graphics in place of a window. The fixture writes two clips per suite and gives
// the test its own project folder, name table, stored volume and volume value. Make builds a
// control the fixture owns, Enter runs the two hooks that open its file, and PollUntil drives
// DoAnimate while waiting for the player. Messages, graphics calls and the configuration are
// captured by fakes, so the tests can compare them directly.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the clock, so it is evaluated at least once and a condition
    // that already holds returns without sleeping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(VideoBarGeometry, ThreeButtonsAndTheSeekArea)
{
    VideoBar bar(3, nullptr);
    bar.AddButton(VideoBar::RewindButton);
    bar.AddButton(VideoBar::PlayPauseButton);
    bar.AddButton(VideoBar::LoopButton);
    bar.AddButton(VideoBar::LoopButton); // beyond the count: ignored
    // Three buttons of 60 with a gap of 10 before each and one after the last: 3 * 70 + 10 = 220.
    EXPECT_EQ(bar.GetWidth(), 220);
    ASSERT_EQ(bar.GetButtons().size(), 3u);
    const int32_t commands[] = {VideoBar::Rewind, VideoBar::PlayPause, VideoBar::Loop};
    for (size_t i = 0; i < 3; ++i) {
        const auto rect = bar.GetButtons()[i]->GetRect();
        EXPECT_EQ(rect, (WndExtras::Rect{10 + 70 * static_cast<int32_t>(i), 40,
                                         70 + 70 * static_cast<int32_t>(i), 100}));
        EXPECT_EQ(bar.GetButtons()[i]->GetCommand(), commands[i]);
        EXPECT_NE(bar.GetButtons()[i]->GetBitmap(), nullptr);
    }
    // Placed in a 640 x 480 picture: centred, 114 above its bottom.
    EXPECT_EQ(VideoBar::LeftIn(640, bar.GetWidth()), 210);
    // (640 - 220) / 2 = 210 for the left edge, and 480 - 114 = 366 for the top.
    EXPECT_EQ(VideoBar::TopIn(480), 366);

    struct Point
    {
        int32_t x, y;
        bool inside;
    };
    // The seek area covers columns 10 to 209 and rows 0 to 29, both ends included. The points sit
    // on its corners and one step outside each side.
    for (const Point& p : {Point{10, 0, true}, Point{209, 29, true}, Point{210, 5, false},
                           Point{9, 5, false}, Point{50, 30, false}, Point{50, -1, false}}) {
        EXPECT_EQ(bar.InSeekArea(p.x, p.y), p.inside) << p.x << "," << p.y;
    }
    EXPECT_EQ(bar.SeekTarget(10, 100), 0u);
    // The area is 200 wide, so column 110 is halfway: (110 - 10) * 100 / 200 = 50.
    EXPECT_EQ(bar.SeekTarget(110, 100), 50u);
    EXPECT_EQ(bar.FillRight(0, 100), 12);
    EXPECT_EQ(bar.FillRight(100, 100), 209);
    // A length of 0 gives no fill position at all, so callers have to handle the empty result.
    EXPECT_EQ(bar.FillRight(5, 0), std::nullopt);
}

TEST(VideoBarGeometry, PressesGiveCommandsAndSeeksAndTheBarHidesItself)
{
    VideoBar bar(3, nullptr);
    bar.AddButton(VideoBar::RewindButton);
    bar.AddButton(VideoBar::PlayPauseButton);
    bar.AddButton(VideoBar::LoopButton);
    // A press on the play button released over it.
    EXPECT_EQ(bar.ButtonDown(100, 60, 60), std::nullopt);
    // Column 100, row 60 lies in the second button, which spans columns 80 to 140 and rows 40 to
    // 100. The press itself returns nothing; the command comes with the release.
    EXPECT_EQ(bar.ButtonUp(100, 60), std::vector<int32_t>{VideoBar::PlayPause});
    // Released elsewhere: nothing.
    bar.ButtonDown(100, 60, 60);
    // Column 20 is on the rewind button, yet neither button gives its command: press and release
    // must hit the same one.
    EXPECT_TRUE(bar.ButtonUp(20, 60).empty());
    // The seek area seeks on the press and while dragging.
    EXPECT_EQ(bar.ButtonDown(10, 5, 60), 0u);
    EXPECT_TRUE(bar.IsDragging());
    // With a length of 60, column 110 gives 100 * 60 / 200 = 30.
    EXPECT_EQ(bar.Move(110, 5, 60), 30u);
    // Row 50 is below the seek area, so the move gives no target, but the drag goes on until the
    // release.
    EXPECT_EQ(bar.Move(110, 50, 60), std::nullopt);
    bar.ButtonUp(110, 50);
    EXPECT_FALSE(bar.IsDragging());

    bar.Show(true, false, 1000);
    // The bar hides 4000 after it was shown or last touched. Shown at 1000 it would go at 5000;
    // the touch at 2000 moves that to 6000, so 5999 still keeps it and 6000 hides it.
    EXPECT_FALSE(bar.Tick(4999));
    bar.Touch(2000);
    EXPECT_FALSE(bar.Tick(5999));
    EXPECT_TRUE(bar.Tick(6000));
    EXPECT_FALSE(bar.IsVisible());
    // Audio-only media keep the bar.
    bar.Show(true, true, 1000);
    EXPECT_FALSE(bar.Tick(100000));
    EXPECT_TRUE(bar.IsVisible());
}

// The clips are shared by the suite and merely copied from, while the project folder, runtime and
// value pool contents are set up anew for each test.
class VideoControlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Clips = new TempDir;
        WriteMjpegAvi(s_Clips->File("clip.avi"), 64, 48, 90, 30, "red");
        // Fifteen pictures, so tests that wait for the end of a clip or for several passes finish
        // quickly.
        WriteMjpegAvi(s_Clips->File("short.avi"), 64, 48, 15, 30, "blue");
    }
    static void TearDownTestSuite()
    {
        delete s_Clips;
        s_Clips = nullptr;
    }

    void SetUp() override
    {
        auto* pool = Tag::ValueManager::Instance();
        // The value pool is a singleton that outlives a test, so buckets left by earlier tests are
        // cleared before the volume tag is added.
        pool->ClearBuckets();
        pool->AddBucket(VolumeTag, 1);
        // The value starts at 0 and the configuration at 70, so a test can tell whether the stored
        // volume was written into it.
        pool->SetValue(VolumeTag, Tag::Value::Create<int32_t>(0));
        project = dir.Path().string() + "/";
        std::filesystem::create_directories(project + "appl/vid");
        std::filesystem::copy_file(s_Clips->File("clip.avi"), project + "appl/vid/clip.avi");
        std::filesystem::copy_file(s_Clips->File("short.avi"), project + "appl/vid/short.avi");
        runtime.SetProjectDirectory(project);
        runtime.GetVideoNameTable().Insert(0, "clip.avi");
        runtime.GetVideoNameTable().Insert(1, "short.avi");
        // This name has no file behind it; the open failure test selects it with index 2.
        runtime.GetVideoNameTable().Insert(2, "absent.avi");
        configuration = std::make_shared<FakeConfiguration>();
        configuration->audioVolume = 70;
        runtime.SetConfiguration(configuration);
        runtime.AddSystemValue(VideoControl::VolumeValueId, Volume());
    }
    void TearDown() override
    {
        // Controls go before the buckets, so none of them is left alive once the volume value's
        // pool has been cleared.
        controls.clear();
        Tag::ValueManager::Instance()->ClearBuckets();
    }

    static Tag::Value* Volume() { return Tag::ValueManager::Instance()->Find(VolumeTag); }

    // The returned reference points at the heap object, not at the vector slot, so it stays valid
    // when a later Make grows the vector. It ends with controls.clear(). Tests that use two
    // different controls number them 1 and 2; the test of leaving and returning builds both with
    // the same default number.
    VideoControl& Make(uint32_t video, uint8_t flags, int16_t width = 200, int16_t height = 150,
                       bool windowed = true, uint32_t itemNumber = 7)
    {
        auto head = Controls::ItemHead::FromRect(0, 0, width, height, 0, 0);
        head.itemNumber = itemNumber;
        VideoRecord record;
        record.videoIndex = video;
        record.colour = 0xFF112233u;
        record.flags = flags;
        controls.push_back(
            std::make_unique<VideoControl>(nullptr, &host, runtime, head, record, windowed));
        return *controls.back();
    }
    // The screen is shown, then built.
    static void Enter(VideoControl& control)
    {
        control.ExtraHook();
        control.OnScreenNotifyHook();
    }
    // DoAnimate runs before the condition at every poll. A plain wait would leave the control
    // without its animation step, which is where it takes new pictures.
    static bool PollUntil(VideoControl& control, const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            control.DoAnimate(0);
            return condition();
        });
    }
    std::vector<std::string> Texts() const { return messages.Texts(); }

    static constexpr uint32_t VolumeTag = 500;
    static TempDir* s_Clips;
    TempDir dir;
    std::string project;
    ScopedRecordingGraphics graphics;
    SystemMessageRecorder messages;
    FakeSubscriptionHost host;
    RuntimeImpl runtime{false, false, false, false};
    std::shared_ptr<FakeConfiguration> configuration;
    std::vector<std::unique_ptr<VideoControl>> controls;
};

TempDir* VideoControlTest::s_Clips = nullptr;

TEST_F(VideoControlTest, TheRecordGivesStartModeLoopAndMenu)
{
    // The first four bytes are the index, lowest byte first, the next four the colour in the same
    // order (33 22 11 FF reads as FF112233), and the ninth the flags. The trailing nines must not
    // show up in the result.
    const uint8_t bytes[12] = {3, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF, 0x1C, 9, 9, 9};
    const auto record = VideoRecord::Parse(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->videoIndex, 3u);
    EXPECT_EQ(record->colour, 0xFF112233u);
    EXPECT_EQ(record->flags, 0x1C);
    // Eight bytes end just before the flags, so the record is refused instead of being filled in
    // partly.
    EXPECT_FALSE(VideoRecord::Parse(std::span<const uint8_t>(bytes, 8)));
    // The stored volume reaches the volume value at construction.
    Make(0, 0);
    EXPECT_EQ(Volume()->AsInt64(), 70);
}

TEST_F(VideoControlTest, AutoplayPlaysAfterActivationOtherwiseItOpensStoppedAtTheStart)
{
    VideoControl& playing = Make(0, VideoControl::AutoplayFlag, 200, 150, true, 1);
    Enter(playing);
    ASSERT_TRUE(playing.IsOpened());
    EXPECT_EQ(playing.GetFilePath(), project + "appl/vid/clip.avi");
    // Playback starts within the hooks themselves; no DoAnimate call is needed to reach this
    // state.
    EXPECT_EQ(playing.GetPlayer()->GetState(), VideoPlayer::Playing);
    EXPECT_FALSE(playing.IsVideoHidden());

    VideoControl& stopped = Make(0, 0, 200, 150, true, 2);
    Enter(stopped);
    ASSERT_TRUE(stopped.IsOpened());
    EXPECT_EQ(stopped.GetPlayer()->GetState(), VideoPlayer::Stopped);
    EXPECT_EQ(stopped.GetPlayer()->GetPosition(), 0u);
    // The picture fills the width of the 200 x 150 control (64 x 48 has the same aspect).
    const CGUIRect window = stopped.GetWindowRect();
    EXPECT_EQ(window.GetWidth(), 200);
    EXPECT_EQ(window.GetHeight(), 150);
}

TEST_F(VideoControlTest, StartStopAndPauseActOnlyInTheirStates)
{
    VideoControl& control = Make(1, 0);
    Enter(control);
    ASSERT_TRUE(control.IsOpened());
    // This reference is good while the control stays on its screen; OnScreenHiddenHook drops the
    // player.
    VideoPlayer& player = *control.GetPlayer();

    // Stop while paused does nothing.
    player.Pause();
    control.Stop();
    EXPECT_EQ(player.GetState(), VideoPlayer::Paused);

    control.Start();
    EXPECT_EQ(player.GetState(), VideoPlayer::Playing);
    // Start while playing changes nothing.
    control.Start();
    EXPECT_EQ(player.GetState(), VideoPlayer::Playing);
    // At its end, Start plays it again from the start.
    ASSERT_TRUE(PollUntil(control, [&] { return player.IsAtEnd(); }));
    // The count keeps growing across a restart, so it is noted before Start. Four more decoded
    // pictures then prove that the clip really runs again and that more than the state has
    // changed.
    const uint64_t decoded = player.GetDecodedFrames();
    control.Start();
    EXPECT_FALSE(player.IsAtEnd());
    EXPECT_EQ(player.GetState(), VideoPlayer::Playing);
    ASSERT_TRUE(PollUntil(control, [&] { return player.GetDecodedFrames() > decoded + 3; }));

    control.Pause();
    EXPECT_EQ(player.GetState(), VideoPlayer::Paused);
    control.Start();
    control.Stop();
    EXPECT_EQ(player.GetState(), VideoPlayer::Stopped);
    // Stopping also resets the remembered position, so a later opening does not resume from the
    // middle.
    EXPECT_EQ(control.GetRememberedPosition(), 0u);
}

TEST_F(VideoControlTest, TheLoopFlagPlaysAgainAtTheEnd)
{
    VideoControl& control = Make(1, VideoControl::LoopFlag | VideoControl::AutoplayFlag);
    Enter(control);
    VideoPlayer& player = *control.GetPlayer();
    // Fifteen pictures a pass.
    ASSERT_TRUE(PollUntil(control, [&] { return player.GetDecodedFrames() > 32; }));
    EXPECT_FALSE(player.IsAtEnd());
    EXPECT_EQ(player.GetState(), VideoPlayer::Playing);
    // Every picture the GUI took was uploaded once; the null graphics take no texture, so the
    // count stays with what was taken.
    EXPECT_LE(control.GetTextureUploads(), player.GetDecodedFrames());
}

TEST_F(VideoControlTest, LeavingAndReturningRestoresFilePositionAndState)
{
    VideoControl& first = Make(0, VideoControl::AutoplayFlag);
    Enter(first);
    ASSERT_TRUE(first.IsOpened());
    first.GetPlayer()->SetPosition(2);
    first.Pause();
    ASSERT_EQ(first.GetPlayer()->GetPosition(), 2u);
    // Leaving the screen is what saves the state and lets go of the player, so the position has to
    // be checked before this call.
    first.OnScreenHiddenHook();
    EXPECT_EQ(first.GetPlayer(), nullptr);
    // The first control is destroyed as well, so what the second one restores must have been kept
    // outside the control object.
    controls.clear();

    VideoControl& again = Make(0, VideoControl::AutoplayFlag);
    Enter(again);
    ASSERT_TRUE(again.IsOpened());
    EXPECT_EQ(again.GetFilePath(), project + "appl/vid/clip.avi");
    // The remembered state wins over the record: the autoplay flag is set again, yet the control
    // starts paused.
    EXPECT_EQ(again.GetStartMode(), static_cast<uint32_t>(VideoControl::StartPaused));
    EXPECT_EQ(again.GetPlayer()->GetState(), VideoPlayer::Paused);
    EXPECT_EQ(again.GetPlayer()->GetPosition(), 2u);
}

TEST_F(VideoControlTest, AChosenFileOpensFromTheChosenFolderAtItsStart)
{
    const std::string other = project + "other/";
    std::filesystem::create_directories(other);
    // The name picked.avi exists in this folder alone and is not in the name table, so opening it
    // proves that the chosen folder was used.
    std::filesystem::copy_file(s_Clips->File("short.avi"), other + "picked.avi");
    VideoControl& control = Make(0, 0);
    Enter(control);
    control.SetVideoFolder(project + "other");
    // The folder was given without a closing slash; the control adds one, so a file name can be
    // appended directly.
    EXPECT_EQ(control.GetVideoFolder(), other);
    Tag::ValueFormatter* selection = control.SelectVideo();
    ASSERT_NE(selection, nullptr);
    selection->GetValue()->Set(std::string("picked.avi"));
    // The test sets the selection value and then passes the change on itself, as the volume test
    // does too. The control reacts to this call by replacing the clip it had open.
    control.OnValueChanged(selection->GetValue()->GetData());
    EXPECT_EQ(control.GetFilePath(), other + "picked.avi");
    EXPECT_TRUE(control.IsOpened());
    EXPECT_EQ(control.GetPlayer()->GetPosition(), 0u);
    EXPECT_EQ(control.GetRememberedPosition(), 0u);
}

TEST_F(VideoControlTest, TheVolumeValueSetsThePlayerAndIsStored)
{
    VideoControl& control = Make(0, 0);
    Enter(control);
    // The player starts from the stored volume.
    EXPECT_EQ(control.GetPlayer()->GetVolume(), 70u);
    // The player's volume is held within 0 to 255: 300 becomes 255 and -4 becomes 0, and the
    // limited number is also what gets stored. Each expected volume differs from the one before it
    // (70, 0, 50, 255, 0), so a change that was ignored cannot pass.
    for (const auto& [value, expected] :
         {std::pair<int32_t, uint32_t>{0, 0}, {50, 50}, {300, 255}, {-4, 0}}) {
        Volume()->Set(value);
        control.OnValueChanged(Volume()->GetData());
        EXPECT_EQ(control.GetPlayer()->GetVolume(), expected) << value;
        EXPECT_EQ(configuration->audioVolume, expected) << value;
    }
}

TEST_F(VideoControlTest, TheBarNeedsRoomAndShowsOnAClick)
{
    // In a control 110 high the 4:3 picture is 110 high and about 147 wide, while the bar is 220
    // wide and starts 114 above the picture's bottom. ShowMenu then posts a message and leaves the
    // bar hidden.
    VideoControl& small = Make(1, VideoControl::MenuFlag, 400, 110, true, 1);
    Enter(small);
    ASSERT_NE(VideoControl::GetBar(), nullptr);
    small.ShowMenu(true);
    EXPECT_FALSE(VideoControl::GetBar()->IsVisible());
    EXPECT_EQ(Texts(), std::vector<std::string>{VideoControl::TooSmallText});
    small.OnScreenHiddenHook();
    // GetBar is static: the bar is reached through the class, not through one control. It is gone
    // once the small control leaves, so the bar found below belongs to the next one.
    EXPECT_EQ(VideoControl::GetBar(), nullptr);
    messages.Clear();

    VideoControl& control = Make(1, VideoControl::MenuFlag, 400, 300, true, 2);
    Enter(control);
    ASSERT_NE(VideoControl::GetBar(), nullptr);
    // A click on the picture shows the bar, 114 above the picture's bottom, centred.
    EXPECT_TRUE(control.DoButtonDown(200, 100));
    EXPECT_TRUE(control.DoClick(200, 100));
    ASSERT_TRUE(VideoControl::GetBar()->IsVisible());
    const auto origin = control.GetBarOrigin();
    ASSERT_TRUE(origin);
    const CGUIRect window = control.GetWindowRect();
    // The picture fills this 400 x 300 control, so the origin comes to 200 - 110 = 90 across and
    // 300 - 114 = 186 down. The first click at row 100 was therefore above the bar.
    EXPECT_EQ(origin->first, static_cast<int32_t>(window.GetX1()) +
                                 static_cast<int32_t>(window.GetWidth()) / 2 - 110);
    EXPECT_EQ(origin->second, static_cast<int32_t>(window.GetY2()) - 114);
    // The play button in the bar toggles the player.
    const int32_t px = origin->first + 100;
    const int32_t py = origin->second + 60;
    EXPECT_TRUE(control.DoButtonDown(static_cast<float>(px), static_cast<float>(py)));
    EXPECT_TRUE(control.DoClick(static_cast<float>(px), static_cast<float>(py)));
    // The control was opened without autoplay, so the first press takes the player from stopped to
    // playing.
    EXPECT_EQ(control.GetPlayer()->GetState(), VideoPlayer::Playing);
    // The loop button.
    EXPECT_TRUE(control.DoButtonDown(static_cast<float>(px + 70), static_cast<float>(py)));
    EXPECT_TRUE(control.DoButtonUp(static_cast<float>(px + 70), static_cast<float>(py)));
    EXPECT_TRUE(control.GetPlayer()->GetLoop());
    // Pressed again, the play button pauses.
    EXPECT_TRUE(control.DoButtonDown(static_cast<float>(px), static_cast<float>(py)));
    EXPECT_TRUE(control.DoClick(static_cast<float>(px), static_cast<float>(py)));
    EXPECT_EQ(control.GetPlayer()->GetState(), VideoPlayer::Paused);
    // A click outside the bar hides it again.
    EXPECT_TRUE(control.DoClick(200, 60));
    EXPECT_FALSE(VideoControl::GetBar()->IsVisible());
    // Messages were cleared after the small control, so this shows that a bar with enough room
    // posts nothing.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(VideoControlTest, OpenFailuresNameTheirCause)
{
    VideoControl& missing = Make(2, VideoControl::AutoplayFlag, 200, 150, true, 1);
    Enter(missing);
    EXPECT_FALSE(missing.IsOpened());
    EXPECT_TRUE(missing.GetFilePath().empty());
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_NE(messages.All()[0].text.find(project + "appl/vid/absent.avi"), std::string::npos)
        << messages.All()[0].text;
    // The expected text is made by posting the same error to a second recorder, so the test does
    // not depend on the wording of the message.
    EXPECT_EQ(messages.All()[0].text, [&] {
        SystemMessageRecorder expected;
        SystemMessage::PostFileReadError(project + "appl/vid/absent.avi");
        return expected.Texts().at(0);
    }());
    // A later Start does nothing.
    missing.Start();
    // After a failed open the player still exists, in the state NotOpen. That differs from a
    // control that left its screen or has no window, where GetPlayer gives null.
    EXPECT_EQ(missing.GetPlayer()->GetState(), VideoPlayer::NotOpen);
}

TEST_F(VideoControlTest, AMissingDecoderGivesTheCodecMessage)
{
    VideoControl& control = Make(0, 0);
    {
        // The decoder is missing for the length of this block, which has to enclose Enter because
        // that is where the clip is opened. The file itself exists, so the codec message appears
        // and not the file read error.
        const ScopedNoMjpegDecoder noDecoder;
        Enter(control);
    }
    EXPECT_FALSE(control.IsOpened());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Required codec's for video '" + project +
                                                "appl/vid/clip.avi' not found. Please install "
                                                "codec's !"});
}

TEST_F(VideoControlTest, AWebServerProcessMakesNoPlayerAndDrawsBackgroundAndBorderOnly)
{
    Controls::MediaCreators creators(false);
    Items::ControlFactory factory;
    creators.Register(factory, runtime);
    Items::ItemSettings settings;
    settings.head = Controls::ItemHead::FromRect(0, 0, 200, 150, 0, 0);
    settings.head.itemType = ScreenFile::Type::Video;
    // The same twelve byte layout that VideoRecord::Parse reads: index 0, colour FF112233, then
    // the flags. Autoplay is set on purpose: the missing player below then comes from the run mode
    // and not from the record.
    settings.details = Items::MediaSettings{
        {0, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF, VideoControl::AutoplayFlag, 0, 0, 0}};
    Items::BuildContext context;
    std::unique_ptr<Controls::ControlBase> built(factory.Create(settings, context));
    auto* control = dynamic_cast<VideoControl*>(built.get());
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->IsWindowed());
    EXPECT_NE(dynamic_cast<SF::VideoControlAbs*>(built.get()), nullptr);
    Enter(*control);
    EXPECT_EQ(control->GetPlayer(), nullptr);
    EXPECT_FALSE(control->IsOpened());
    // Calls recorded while the control was built and entered are dropped, so the list holds what
    // DoDraw makes: the background first, then the frame over it.
    graphics.adaptor->calls.clear();
    control->DoDraw();
    EXPECT_EQ(graphics.adaptor->calls,
              (std::vector<std::string>{"FilledRect 0,0,200,150 ff112233 w0",
                                        "BevelFrame 0,0,200,150 state 1"}));
    // A windowed run mode builds a control that plays.
    Controls::MediaCreators windowed(true);
    Items::ControlFactory other;
    windowed.Register(other, runtime);
    // The settings are the ones used above; the creators' flag alone differs, so it decides
    // whether a player is made.
    std::unique_ptr<Controls::ControlBase> playing(other.Create(settings, context));
    auto* video = dynamic_cast<VideoControl*>(playing.get());
    ASSERT_NE(video, nullptr);
    Enter(*video);
    ASSERT_NE(video->GetPlayer(), nullptr);
    EXPECT_EQ(video->GetPlayer()->GetState(), VideoPlayer::Playing);
}

} // namespace
