// The HTML viewer's address check, its draw states (navigation once on the second draw), the
// hide counter, the helper's start and failure, and the viewer without a native window.
#include "ControlFixture.h"
#include "support/FakeHtmlPageHelper.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/ScopedPathMapper.h"
#include "support/SystemMessageRecorder.h"

#include <controls/HtmlViewer.h>

#include <app/RuntimeImpl.h>
#include <kit/GUICommand.h>
#include <kit/GfxWrapRec.h>
#include <util/StringMap.h>

#include <filesystem>
#include <fstream>

using namespace Halyard::Test;
using Controls::HtmlViewer;

namespace {

class HtmlViewerTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        project = paths.DriveC() + "project/";
        data = paths.DriveC() + "data/";
        std::filesystem::create_directories(project + "web");
        runtime.SetProjectDirectory(project);
        runtime.CreatePath(data);
        std::ofstream(project + "web/page.html") << "<html></html>";
        std::ofstream(data + "report.html") << "<html></html>";
    }
    std::unique_ptr<HtmlViewer> Make(int16_t width = 200, int16_t height = 100, bool native = true)
    {
        auto head = Controls::ItemHead::FromRect(10, 20, static_cast<int16_t>(10 + width),
                                                 static_cast<int16_t>(20 + height), 0, 0);
        return std::make_unique<HtmlViewer>(nullptr, &host, runtime, head, 0, native,
                                            FakeHtmlPageHelper::Factory(helpers));
    }
    // Shows the viewer and draws it twice, the second draw navigating.
    void ShowWith(HtmlViewer& viewer, const std::string& url)
    {
        viewer.OnScreenShownHook();
        viewer.LoadUrl(url);
        viewer.DoDraw();
        viewer.DoDraw();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const RaisedMessage& message : messages.All())
            texts.push_back(message.text);
        return texts;
    }

    ScopedRecordingGraphics graphics;
    ScopedPathMapper paths;
    SystemMessageRecorder messages;
    RuntimeImpl runtime{false, false, false, false};
    FakeHtmlPageHelperLog helpers;
    std::string project;
    std::string data;
};

} // namespace

TEST_F(HtmlViewerTest, AddressesAreCheckedBeforeTheyLoad)
{
    const std::string outside = paths.DriveC() + "elsewhere.html";
    std::ofstream(outside) << "<html></html>";
    std::filesystem::create_symlink(outside, project + "web/link.html");
    struct Case
    {
        std::string url;
        bool sandboxed;
        bool may;
    } cases[] = {
        {"file://" + project + "web/page.html", true, true},
        {"file://" + data + "report.html", false, true},
        {"file://" + project + "web/missing.html", true, false},
        {"file://" + project + "web/../../elsewhere.html", true, false},
        {"file://" + project + "web/link.html", true, false},
        {"file:///etc/passwd", true, false},
        {project + "web/page.html", false, true},
        {"/etc/passwd", true, false},
        {"web/page.html", true, false},
        {"FILE://" + project + "web/page.html", true, false},
        {"http://127.0.0.1:8080/a.html", true, true},
        {"https://panel.example/", true, true},
        {"http://127.0.0.1:8080/a.html", false, false},
        {"ftp://panel.example/a.html", true, false},
        {"javascript:alert(1)", true, false},
        {"", true, false},
    };
    auto viewer = Make();
    for (const Case& c : cases)
        EXPECT_EQ(c.may, viewer->MayLoad(c.url, c.sandboxed)) << c.url << " " << c.sandboxed;
}

TEST_F(HtmlViewerTest, EveryShowAndLoadUrlNavigatesOnceOnTheSecondDraw)
{
    auto viewer = Make();
    EXPECT_EQ(0, helpers.started) << "the viewer starts hidden";
    viewer->OnScreenShownHook();
    ASSERT_EQ(1, helpers.started);
    EXPECT_EQ(200u, helpers.width);
    EXPECT_EQ(100u, helpers.height);
    const std::string page = "file://" + project + "web/page.html";
    viewer->LoadUrl(page);
    viewer->DoDraw();
    EXPECT_TRUE(helpers.navigated.empty());
    EXPECT_EQ(1, viewer->GetDrawState());
    viewer->DoDraw();
    viewer->DoDraw();
    EXPECT_EQ(std::vector<std::string>{page}, helpers.navigated);
    EXPECT_EQ(2, viewer->GetDrawState());

    EXPECT_EQ(std::vector<std::string>{""}, helpers.startedWith) << "no address at the show";

    // Leaving the screen ends the helper; showing again loads the page again, now known at the
    // show: the helper starts with it and the second draw does not navigate a second time.
    viewer->OnScreenHiddenHook();
    EXPECT_EQ(1, helpers.stopped);
    EXPECT_FALSE(viewer->HasHelper());
    viewer->OnScreenShownHook();
    EXPECT_EQ(page, helpers.startedWith.back());
    viewer->DoDraw();
    viewer->DoDraw();
    viewer->DoDraw();
    EXPECT_EQ(1u, helpers.navigated.size());
    EXPECT_EQ(2, viewer->GetDrawState());
    // LoadUrl asks for the page anew, even the same one.
    viewer->LoadUrl(page);
    viewer->DoDraw();
    viewer->DoDraw();
    EXPECT_EQ(2u, helpers.navigated.size());
    EXPECT_TRUE(Texts().empty());
}

// Only a page that loads with or without the sandbox goes with the start; the others wait for
// the helper's ready and the second draw as before, and a refused one is reported there.
TEST_F(HtmlViewerTest, AnAddressKnownAtTheShowGoesWithTheHelpersStartWhenItLoadsAnyway)
{
    const std::string page = "file://" + project + "web/page.html";
    const std::string missing = "file://" + project + "web/missing.html";
    struct Case
    {
        std::string url;
        std::string startedWith;
        std::vector<std::string> navigated;
        std::vector<std::string> texts;
    } cases[] = {
        {page, page, {}, {}},
        {data + "report.html", "file://" + data + "report.html", {}, {}},
        {"https://panel.example/", "", {"https://panel.example/"}, {}},
        {missing, "", {}, {"URL " + missing + " could not be loaded"}},
    };
    uint32_t textId = 77;
    for (const Case& c : cases) {
        helpers = FakeHtmlPageHelperLog{};
        messages.Clear();
        ++textId;
        runtime.GetTextTable()->Insert(textId, c.url);
        auto head = Controls::ItemHead::FromRect(10, 20, 210, 120, 0, 0);
        HtmlViewer viewer(nullptr, &host, runtime, head, textId, true,
                          FakeHtmlPageHelper::Factory(helpers));
        viewer.OnScreenShownHook();
        viewer.DoDraw();
        viewer.DoDraw();
        viewer.DoDraw();
        EXPECT_EQ(std::vector<std::string>{c.startedWith}, helpers.startedWith) << c.url;
        EXPECT_EQ(c.navigated, helpers.navigated) << c.url;
        EXPECT_EQ(c.texts, Texts()) << c.url;
    }
}

// The page's picture goes straight into an image slot of the graphics wrapper, whose table only
// requests of the resource manager grow: the viewer grows it for its slot, so the page shows
// however few images the screens loaded before it.
TEST_F(HtmlViewerTest, ThePagesPictureFindsItsSlotInASmallImageTable)
{
    // A kit root that went before in the same process closed the queue; what it left is not
    // this test's.
    CGUICommandHandler::Instance().Open();
    CGUICommandHandler::Instance().Execute();
    CGfxWrapRec gfx;
    CGfxWrap* const previous = CGfxWrap::GetInstance();
    CGfxWrap::SetInstance(&gfx);
    ASSERT_TRUE(gfx.SetNOFImages(1));
    CGUIImageData picture;
    picture.width = 4;
    picture.height = 2;
    picture.pixels.assign(4 * 2 * 4, 0xFF);
    helpers.pictures.push_back(picture);
    auto viewer = Make();
    ShowWith(*viewer, "file://" + project + "web/page.html");
    ASSERT_EQ(helpers.navigated.size(), 1u);
    // The helper's wake-up has the GUI thread take the picture.
    ASSERT_TRUE(helpers.wakeUp);
    helpers.wakeUp();
    EXPECT_FALSE(viewer->HasFrame()) << "taken on the GUI thread's turn, not in the wake-up";
    CGUICommandHandler::Instance().Execute();
    EXPECT_TRUE(viewer->HasFrame());
    viewer->OnScreenHiddenHook();
    // A wake-up queued before the viewer ended finds nothing to do.
    helpers.wakeUp();
    viewer.reset();
    EXPECT_EQ(1u, CGUICommandHandler::Instance().Execute());
    CGfxWrap::SetInstance(previous);
}

TEST_F(HtmlViewerTest, ARefusedAddressIsReportedOnceAndShowsNoPage)
{
    auto viewer = Make();
    const std::string missing = "file://" + project + "web/missing.html";
    ShowWith(*viewer, missing);
    viewer->DoDraw();
    EXPECT_TRUE(helpers.navigated.empty());
    EXPECT_TRUE(viewer->IsLoadFailed());
    EXPECT_EQ(std::vector<std::string>{"URL " + missing + " could not be loaded"}, Texts());

    // The same address shown again stays refused without a second message until LoadUrl.
    viewer->SetShown(true);
    viewer->DoDraw();
    viewer->DoDraw();
    EXPECT_EQ(1u, Texts().size());
    viewer->LoadUrl("ftp://panel.example/x");
    viewer->DoDraw();
    viewer->DoDraw();
    EXPECT_EQ("URL ftp://panel.example/x could not be loaded", Texts().back());
    EXPECT_TRUE(helpers.navigated.empty());
}

TEST_F(HtmlViewerTest, TheHelpScreensPageWaitsSilentlyForItsAddress)
{
    HtmlViewer viewer(nullptr, runtime, CGUIRect(0, 0, 300, 200), true,
                      FakeHtmlPageHelper::Factory(helpers));
    viewer.DoDraw();
    viewer.DoDraw();
    EXPECT_EQ(1, helpers.started);
    EXPECT_TRUE(helpers.navigated.empty());
    EXPECT_TRUE(Texts().empty());
    viewer.ScreenHidden();
    EXPECT_EQ(1, helpers.stopped);
}

TEST_F(HtmlViewerTest, WithoutTheSandboxOnlyProjectFilesLoad)
{
    helpers.sandboxed = false;
    auto viewer = Make();
    ShowWith(*viewer, "http://127.0.0.1:8080/a.html");
    EXPECT_TRUE(helpers.navigated.empty());
    EXPECT_EQ(std::vector<std::string>{"URL http://127.0.0.1:8080/a.html could not be loaded"},
              Texts());
    const std::string page = "file://" + project + "web/page.html";
    viewer->LoadUrl(page);
    viewer->DoDraw();
    viewer->DoDraw();
    EXPECT_EQ(std::vector<std::string>{page}, helpers.navigated);
}

TEST_F(HtmlViewerTest, NavigationWaitsUntilTheHelperSaysWhatItMayShow)
{
    helpers.sandboxed = std::nullopt;
    auto viewer = Make();
    ShowWith(*viewer, "https://panel.example/");
    viewer->DoDraw();
    EXPECT_TRUE(helpers.navigated.empty());
    EXPECT_EQ(1, viewer->GetDrawState());
    helpers.sandboxed = true;
    viewer->DoDraw();
    EXPECT_EQ(std::vector<std::string>{"https://panel.example/"}, helpers.navigated);
}

TEST_F(HtmlViewerTest, HidesAreCountedUntilAsManyReleases)
{
    auto viewer = Make();
    viewer->OnScreenShownHook();
    ASSERT_TRUE(viewer->HasHelper());
    viewer->SetVisible(false);
    viewer->SetVisible(false);
    EXPECT_FALSE(viewer->HasHelper());
    EXPECT_EQ(2, viewer->GetHideCount());
    viewer->SetVisible(true);
    EXPECT_FALSE(viewer->HasHelper());
    viewer->SetVisible(true);
    EXPECT_TRUE(viewer->HasHelper());
    viewer->SetVisible(true);
    EXPECT_EQ(0, viewer->GetHideCount());
    EXPECT_TRUE(viewer->HasHelper());
    EXPECT_EQ(2, helpers.started);
}

TEST_F(HtmlViewerTest, AViewerWithoutWidthOrHeightNeverStartsOrNavigates)
{
    for (auto [width, height] : {std::pair<int16_t, int16_t>{0, 100}, {200, 0}}) {
        auto viewer = Make(width, height);
        ShowWith(*viewer, "https://panel.example/");
        viewer->DoDraw();
    }
    EXPECT_EQ(0, helpers.started);
    EXPECT_TRUE(helpers.navigated.empty());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(HtmlViewerTest, AHelperThatCannotStartIsReportedAndTheViewerStaysWhite)
{
    helpers.startFails = true;
    auto viewer = Make();
    ShowWith(*viewer, "https://panel.example/");
    EXPECT_FALSE(viewer->HasHelper());
    EXPECT_EQ(std::vector<std::string>{HtmlViewer::CannotCreateText}, Texts());
    EXPECT_EQ(1, messages.All().front().number);
    EXPECT_TRUE(helpers.navigated.empty());

    // One that ends before it was ready (no display) is reported the same way.
    helpers.startFails = false;
    helpers.sandboxed = std::nullopt;
    messages.Clear();
    viewer->SetShown(true);
    ASSERT_TRUE(viewer->HasHelper());
    helpers.failed = true;
    viewer->PollHelper();
    EXPECT_FALSE(viewer->HasHelper());
    EXPECT_EQ(std::vector<std::string>{HtmlViewer::CannotCreateText}, Texts());
}

// A helper that said it was ready and then ends before the page's first picture (its web process
// could not open the display, say) could not load the page: the viewer says so once, also when
// the next helper fails the same way, and logs the helper's last words.
TEST_F(HtmlViewerTest, AHelperThatEndsBeforeItsFirstPictureIsReportedOnce)
{
    CGfxWrapRec gfx;
    CGfxWrap* const previous = CGfxWrap::GetInstance();
    CGfxWrap::SetInstance(&gfx);
    ASSERT_TRUE(gfx.SetNOFImages(4));
    const std::string page = "file://" + project + "web/page.html";
    auto viewer = Make();
    ShowWith(*viewer, page);
    viewer->PollHelper();
    ASSERT_TRUE(viewer->HasHelper());
    helpers.failed = true;
    helpers.reason = "cannot open display";
    viewer->PollHelper();
    EXPECT_FALSE(viewer->HasHelper());
    EXPECT_EQ(std::vector<std::string>{"URL " + page + " could not be loaded"}, Texts());
    helpers.failed = false;
    viewer->SetShown(false);
    viewer->SetShown(true);
    ASSERT_TRUE(viewer->HasHelper());
    helpers.failed = true;
    viewer->PollHelper();
    EXPECT_EQ(1u, Texts().size()) << "reported once";

    // One that ends after its picture has shown the page: nothing to report.
    messages.Clear();
    auto shown = Make();
    helpers.failed = false;
    CGUIImageData picture;
    picture.width = 4;
    picture.height = 2;
    picture.pixels.assign(4 * 2 * 4, 0xFF);
    helpers.pictures.push_back(picture);
    ShowWith(*shown, page);
    shown->PollHelper();
    ASSERT_TRUE(shown->HasFrame());
    helpers.failed = true;
    shown->PollHelper();
    EXPECT_FALSE(shown->HasHelper());
    EXPECT_TRUE(Texts().empty());
    viewer.reset();
    shown.reset();
    CGfxWrap::SetInstance(previous);
}

TEST_F(HtmlViewerTest, WithoutANativeWindowOnlyTheWhiteRectangleAndFrameAreDrawn)
{
    auto viewer = Make(200, 100, false);
    ShowWith(*viewer, "https://panel.example/");
    EXPECT_EQ(0, helpers.started);
    EXPECT_TRUE(helpers.navigated.empty());
    graphics.adaptor->calls.clear();
    viewer->DoDraw();
    ASSERT_FALSE(graphics.adaptor->calls.empty());
    EXPECT_EQ(0u, graphics.adaptor->calls.front().rfind("FilledRect", 0))
        << graphics.adaptor->calls.front();
}

TEST_F(HtmlViewerTest, PointerInputInsideThePageReachesTheHelperRelativeToIt)
{
    auto viewer = Make();
    viewer->OnScreenShownHook();
    EXPECT_TRUE(viewer->DoButtonDown(60, 70));
    viewer->DoDrag(5, 0, 65, 70);
    // The kit reports a release over the control as a click.
    viewer->DoClick(65, 70);
    viewer->DoButtonDown(500, 500);
    ASSERT_EQ(3u, helpers.pointer.size());
    EXPECT_EQ(Controls::HtmlView::Press, helpers.pointer[0].action);
    EXPECT_EQ(50, helpers.pointer[0].x);
    EXPECT_EQ(50, helpers.pointer[0].y);
    EXPECT_EQ(Controls::HtmlView::Move, helpers.pointer[1].action);
    EXPECT_EQ(55, helpers.pointer[1].x);
    EXPECT_EQ(Controls::HtmlView::Release, helpers.pointer[2].action);
    EXPECT_EQ(55, helpers.pointer[2].x);
}

TEST_F(HtmlViewerTest, CharactersAndEditingKeysReachThePage)
{
    auto viewer = Make();
    EXPECT_FALSE(viewer->DoChar(CGUIKeyboardEvent(ET_CHAR, 'a', 0, 0))) << "no page yet";
    viewer->OnScreenShownHook();
    EXPECT_TRUE(viewer->DoChar(CGUIKeyboardEvent(ET_CHAR, U'\u00e4', 0, 0)));
    EXPECT_FALSE(viewer->DoChar(CGUIKeyboardEvent(ET_CHAR, '\r', 0, 0)));
    EXPECT_TRUE(viewer->DoKeyDown(CGUIKeyboardEvent(ET_KEYDOWN, 0x0D, 0, 0)));
    EXPECT_TRUE(viewer->DoKeyUp(CGUIKeyboardEvent(ET_KEYUP, 0x0D, 0, 0)));
    EXPECT_FALSE(viewer->DoKeyDown(CGUIKeyboardEvent(ET_KEYDOWN, 0x41, 0, 0)));
    ASSERT_EQ(4u, helpers.keys.size());
    EXPECT_EQ(0xE4u, helpers.keys[0].character);
    EXPECT_EQ(1u, helpers.keys[0].pressed);
    EXPECT_EQ(0u, helpers.keys[1].pressed);
    EXPECT_EQ(Controls::HtmlView::Return, helpers.keys[2].special);
    EXPECT_EQ(0u, helpers.keys[3].pressed);
}
