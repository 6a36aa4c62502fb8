// The media functions: names confined to the project, its custom folder and the data directory,
// remote URLs passed on, and the controls that are missing or not ready.
#include "RuntimeFunctionsFixture.h"

#include <sf/MediaFunctions.h>

#include <controls/ImageControl.h>
#include <tags/StringValue.h>

#include <support/FakeControlFinder.h>
#include <support/FakeMediaControls.h>
#include <support/FakeSubscriptionHost.h>
#include <support/RecordingGraphicsAdaptor.h>
#include <support/ScopedPathMapper.h>
#include <support/TinyBitmap.h>

#include <kit/GUICommand.h>
#include <kit/GUICompositeObject.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

// Index of the string tag from which the tag variants read their file name.
constexpr std::uint32_t NameTag = 60;

class MediaFunctionsTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    MediaFunctionsTest()
    {
        // Each kind of control has its own number, so a function that looks in the wrong table
        // finds nothing. Number 9 is left free for the tests of missing controls.
        finder.webcams[1] = &webcam;
        finder.videos[2] = &video;
        finder.viewers[3] = &viewer;
        Tag::ValueManager::Instance()->AddBucket(NameTag, 1);
        // The tag must exist before RunWithTag is used, which writes through the result of Find
        // without checking it.
        Tag::ValueManager::Instance()->SetValue(
            NameTag, Tag::Value::OwnedPtr(new Tag::StringValue("", 200)));
        // The folder functions accept only folders that exist. These two are the valid targets,
        // and "missing" is deliberately not created.
        std::filesystem::create_directories(Project() + "custom/clips");
        std::filesystem::create_directories(Project() + "videos");
        // Selection dialogs are queued as commands. The tests count them and never execute them,
        // so no dialog is needed.
        CGUICommandHandler::Instance().Open();
    }
    ~MediaFunctionsTest() override { CGUICommandHandler::Instance().Close(); }

    // The tests append names directly to this path, so it has to end with a separator.
    std::string Project() const { return m_Runtime.GetProjectDirectory(); }

    template <typename Function>
    bool Run(std::uint16_t id, std::uint32_t control, const std::string& text)
    {
        SF::SpecialFunctions::Completion none;
        return Function{&finder, &m_Runtime}(id, SF::Param::FromNumberAndText(control, ""),
                                             SF::Param::FromNumberAndText(0, text), 0xFFFF,
                                             Caller::Screen, none);
    }
    // The tag variant with the text in the tag.
    template <typename Function>
    bool RunWithTag(std::uint16_t id, std::uint32_t control, const std::string& text)
    {
        // The text goes into the tag and parameter 2 carries only the tag's index. The function
        // must therefore read the tag to find the name.
        Tag::ValueManager::Instance()->Find(NameTag)->Set(text);
        SF::SpecialFunctions::Completion none;
        return Function{&finder, &m_Runtime}(id, SF::Param::FromNumberAndText(control, ""),
                                             SF::Param::FromNumberAndText(NameTag, ""), 0xFFFF,
                                             Caller::Script, none);
    }
    std::vector<int> MessageNumbers() const
    {
        std::vector<int> numbers;
        for (const auto& message : m_Messages.All()) {
            numbers.push_back(message.number);
        }
        return numbers;
    }

    Halyard::Test::ScopedPathMapper m_Drives;
    Halyard::Test::FakeControlFinder finder;
    Halyard::Test::FakeWebcam webcam;
    Halyard::Test::FakeVideoControl video;
    Halyard::Test::FakeHtmlViewer viewer;
};

TEST_F(MediaFunctionsTest, FileNamesStayInTheProjectItsCustomFolderOrTheDataDirectory)
{
    struct Case
    {
        std::string name;
        std::string confined; // empty: refused
    };
    const std::string data = m_Runtime.GetDataDirectory();
    // A name is judged by where it ends up, not by its spelling: "pictures/../shot.png" stays in
    // the project and passes. "<CUSTOM>../appl/x.png" is refused although it would still lie in
    // the project, because it leaves the custom folder. Backslashes count as separators, and one
    // directly after the prefix does not make the path absolute.
    const Case cases[] = {
        {"shot.png", Project() + "shot.png"},
        {"<CUSTOM>clips/shot.png", Project() + "custom/clips/shot.png"},
        {"<CUSTOM>\\clips\\shot.png", Project() + "custom/clips/shot.png"},
        {"pictures/../shot.png", Project() + "shot.png"},
        {"../shot.png", ""},
        {"<CUSTOM>../appl/x.png", ""},
        {"/etc/passwd", ""},
        {"C:\\..\\..\\etc\\passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        webcam.calls.clear();
        // Messages pile up over the cases, so each case compares with the count before it: one
        // more for a refused name, none for an accepted one.
        const std::size_t messages = m_Messages.All().size();
        // An empty confined path stands for a refusal, so it decides the result, the webcam call
        // and the message count together.
        EXPECT_EQ(!c.confined.empty(), Run<SF::WebcamCaptureImage>(4866, 1, c.name));
        EXPECT_EQ(c.confined.empty() ? Strings{} : Strings{"capture " + c.confined}, webcam.calls);
        EXPECT_EQ(messages + (c.confined.empty() ? 1 : 0), m_Messages.All().size());
    }
    for (const int number : MessageNumbers()) {
        EXPECT_EQ(22, number);
    }

    // The tag variant reads the name from its tag.
    webcam.calls.clear();
    EXPECT_TRUE(RunWithTag<SF::WebcamCaptureImage>(4867, 1, "<CUSTOM>a.png"));
    EXPECT_EQ(Strings{"capture " + Project() + "custom/a.png"}, webcam.calls);
}

TEST_F(MediaFunctionsTest, FoldersMustExistBeforeAnyDialogOpens)
{
    // A folder that does not exist and one outside the project are refused alike, with message 22,
    // and the control is not touched.
    EXPECT_FALSE(Run<SF::WebcamCaptureAsImage>(4868, 1, "missing"));
    EXPECT_FALSE(Run<SF::VideoPlayerSelectVideo>(5125, 2, "missing"));
    EXPECT_FALSE(Run<SF::VideoPlayerSelectVideo>(5125, 2, "../../tmp"));
    EXPECT_EQ(Strings{}, webcam.calls);
    EXPECT_EQ(Strings{}, video.calls);
    EXPECT_EQ((std::vector<int>{22, 22, 22}), MessageNumbers());
    EXPECT_EQ("Protected or invalid path defined (missing) !", m_Messages.Texts()[0]);
    EXPECT_EQ(0u, CGUICommandHandler::Instance().GetNumberOfCommands()) << "no dialog queued";

    // On success the control is given the confined folder at once, while the dialog waits in the
    // command queue.
    EXPECT_TRUE(Run<SF::VideoPlayerSelectVideo>(5125, 2, "videos"));
    EXPECT_EQ(Strings{"folder " + Project() + "videos"}, video.calls);
    EXPECT_TRUE(RunWithTag<SF::WebcamCaptureAsImage>(4869, 1, "<CUSTOM>clips"));
    EXPECT_EQ(Strings{"folder " + Project() + "custom/clips"}, webcam.calls);
    // One dialog for each of the two accepted calls.
    EXPECT_EQ(2u, CGUICommandHandler::Instance().GetNumberOfCommands());
}

TEST_F(MediaFunctionsTest, AVideoIsLoadedOnlyOnceThePlayerIsReady)
{
    video.ready = false;
    // A player that is not ready makes the load fail, but this is no error to report: no message
    // is posted and the name is not kept for later.
    EXPECT_FALSE(Run<SF::VideoPlayerLoadVideo>(5123, 2, "intro.mp4"));
    EXPECT_EQ(Strings{}, video.calls);
    EXPECT_TRUE(m_Messages.All().empty());
    video.ready = true;
    EXPECT_TRUE(Run<SF::VideoPlayerLoadVideo>(5123, 2, "intro.mp4"));
    // The ids are called out of order on purpose, since 5121 is stop and 5122 is pause.
    EXPECT_TRUE(Run<SF::VideoPlayerStartStopPause>(5120, 2, ""));
    EXPECT_TRUE(Run<SF::VideoPlayerStartStopPause>(5122, 2, ""));
    EXPECT_TRUE(Run<SF::VideoPlayerStartStopPause>(5121, 2, ""));
    EXPECT_EQ((Strings{"load " + Project() + "intro.mp4", "start/stop", "pause", "stop"}),
              video.calls);
}

TEST_F(MediaFunctionsTest, RemoteUrlsPassAndFileNamesAreConfined)
{
    EXPECT_TRUE(Run<SF::LoadHTMLUrl>(5888, 3, "https://panel.example/status?a=1"));
    EXPECT_TRUE(Run<SF::LoadHTMLUrl>(5888, 3, "<CUSTOM>help/index.html"));
    EXPECT_TRUE(Run<SF::LoadHTMLUrl>(5888, 3, "file://doc/index.html"));
    // With a third slash the path is absolute and lies outside the project, so it is refused.
    EXPECT_FALSE(Run<SF::LoadHTMLUrl>(5888, 3, "file:///etc/passwd"));
    EXPECT_FALSE(Run<SF::LoadHTMLUrl>(5888, 3, "../../etc/passwd"));
    // The web address arrives unchanged, query included, and the two refused names leave no entry.
    EXPECT_EQ((Strings{"https://panel.example/status?a=1", Project() + "custom/help/index.html",
                       "file://" + Project() + "doc/index.html"}),
              viewer.calls);
    EXPECT_EQ((std::vector<int>{22, 22}), MessageNumbers());
}

TEST_F(MediaFunctionsTest, MissingControlsAreReported)
{
    EXPECT_FALSE(Run<SF::WebcamStartStop>(4864, 9, ""));
    EXPECT_FALSE(Run<SF::VideoPlayerStartStopPause>(5120, 9, ""));
    EXPECT_FALSE(Run<SF::LoadHTMLUrl>(5888, 9, "https://x"));
    // The image functions return true for a missing control and still post their message, numbered
    // 29 and naming the control. The other media functions return false with number 1.
    EXPECT_TRUE(Run<SF::LoadImage>(5376, 9, "a.png")) << "the image functions still succeed";
    EXPECT_TRUE(Run<SF::SelectImage>(5378, 9, "pictures"));
    EXPECT_EQ((Strings{"Webcam control not found !", "Video Player control not found !",
                       "HTML viewer control not found !", "Image Control not found! (9)",
                       "Image Control not found! (9)"}),
              m_Messages.Texts());
    EXPECT_EQ((std::vector<int>{1, 1, 1, 29, 29}), MessageNumbers());
    // With a control that exists, the id alone chooses between start and stop.
    EXPECT_TRUE(Run<SF::WebcamStartStop>(4864, 1, ""));
    EXPECT_TRUE(Run<SF::WebcamStartStop>(4865, 1, ""));
    EXPECT_EQ((Strings{"start", "stop"}), webcam.calls);
}

TEST_F(MediaFunctionsTest, TheImageControlGetsItsConfinedFolder)
{
    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, 400, 300)};
    Halyard::Test::FakeSubscriptionHost host;
    Halyard::Test::ScopedRecordingGraphics graphics;
    auto* image = new Controls::ImageControl(&screen, &host, m_Runtime, CGUIRect(0, 0, 50, 50));
    finder.images[4] = image;
    EXPECT_TRUE(Run<SF::SelectImage>(5378, 4, "<CUSTOM>clips"));
    EXPECT_EQ(Project() + "custom/clips", image->GetFolder());
    // The refusal shows only in message 22 and in the unchanged folder, as the result is true here
    // too.
    EXPECT_TRUE(Run<SF::SelectImage>(5378, 4, "/etc"));
    EXPECT_EQ(Project() + "custom/clips", image->GetFolder()) << "a refused folder is not kept";
    EXPECT_TRUE(Run<SF::LoadImage>(5376, 4, "../../etc/shadow"));
    EXPECT_EQ((std::vector<int>{22, 22}), MessageNumbers());
    // Locals are destroyed in reverse order, so the host and the graphics go before the screen.
    // The image has to be removed while both still exist.
    screen.RemoveAllObjects();
}

// The confined path reaches the control as it is: the control neither confines it again (which
// would take the absolute path for one on drive C) nor joins folder and name without a separator.
TEST_F(MediaFunctionsTest, TheImageControlShowsTheChosenAndTheLoadedPicture)
{
    Halyard::Test::WriteTinyBitmap(Project() + "custom/pics/berry.bmp");
    Halyard::Test::WriteTinyBitmap(Project() + "pictures/plum.bmp");
    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, 400, 300)};
    Halyard::Test::FakeSubscriptionHost host;
    Halyard::Test::ScopedRecordingGraphics graphics;
    // Every call puts a new control under number 4, so a loaded picture cannot be left over from
    // an earlier step.
    const auto make = [&] {
        auto* image = new Controls::ImageControl(&screen, &host, m_Runtime, CGUIRect(0, 0, 50, 50));
        image->Create(Controls::PictureRecord{}, Controls::AppearanceSettings{});
        finder.images[4] = image;
        return image;
    };
    // The folder is tried with and without a closing separator, since the file name has to be
    // joined correctly to both.
    for (const char* folder : {"<CUSTOM>pics", "<CUSTOM>pics/"}) {
        SCOPED_TRACE(folder);
        Controls::ImageControl* image = make();
        EXPECT_TRUE(Run<SF::SelectImage>(5378, 4, folder));
        // What the dialog's OK writes into the binding it was given.
        Tag::Value* chosen = image->FileNameTag()->GetValue();
        chosen->Set(std::string("berry.bmp"));
        // No dialog runs in this test, so the control is told of the new name by hand.
        image->OnValueChanged(chosen->GetData());
        EXPECT_TRUE(image->IsLoadedFromFile());
    }
    Controls::ImageControl* image = make();
    EXPECT_TRUE(Run<SF::LoadImage>(5376, 4, "pictures/plum.bmp"));
    EXPECT_TRUE(image->IsLoadedFromFile());
    // The tag variant loads from the custom folder into the control that already shows the first
    // picture.
    EXPECT_TRUE(RunWithTag<SF::LoadImage>(5377, 4, "<CUSTOM>pics/berry.bmp"));
    // No message at all means that neither the chosen name nor the loaded ones were refused on the
    // way.
    EXPECT_EQ((std::vector<int>{}), MessageNumbers());
    screen.RemoveAllObjects();
}

} // namespace
