// The webcam control against the test camera (tests/peers/webcam_server) on loopback: the
// record's refresh time, starts and stops while the worker is busy, a URL change while running,
// leaving and returning, an unreachable camera, captures, the badge's size rule and the
// web-server process's control without autostart.
#include "support/ClosedPort.h"
#include "support/FakeConfiguration.h"
#include "support/FakeSubscriptionHost.h"
#include "support/LogCapture.h"
#include "support/PipedChild.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include "WebcamTestSupport.h"

#include <media/MediaCreators.h>
#include <media/WebcamControl.h>

#include <app/RuntimeImpl.h>
#include <items/ControlFactory.h>
#include <screens/ScreenFileLayout.h>
#include <services/LogSetup.h>
#include <sf/MediaControls.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Controls::WebcamControl;
using Controls::WebcamRecord;
using namespace Halyard::Test;

uint32_t FloatBits(float seconds)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &seconds, 4);
    return bits;
}

// Gives each test its own camera process, GUI queue and runtime, plus a freshly filled tag pool.
// The controls are the last member, so they would be destroyed before the queue, runtime and host
// they were built with, even without TearDown.
class WebcamControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Server = std::make_unique<PipedChild>("/usr/bin/python3",
                                                std::vector<std::string>{WEBCAM_SERVER_SCRIPT});
        ASSERT_TRUE(m_Server->Started());
        // The camera reports its port on its output, and waiting for that line also makes sure it
        // is up before a control asks for a picture.
        const auto line = m_Server->WaitFor("PORT ");
        ASSERT_TRUE(line) << "the test camera did not start";
        // Five characters are the length of the "PORT " prefix, so a line "PORT 40123" leaves
        // "40123".
        m_Base = "http://127.0.0.1:" + line->substr(5);
        auto* pool = Tag::ValueManager::Instance();
        // The tag pool is a singleton that outlives a test, so values of an earlier test are
        // dropped before new ones are set.
        pool->ClearBuckets();
        // The bucket starts at 600 and has room for two tags, which covers the URL and the refresh
        // time.
        pool->AddBucket(UrlTag, 2);
        pool->SetValue(UrlTag, Tag::Value::CreateString(m_Base + "/single.jpg", 255));
        pool->SetValue(RefreshTag, Tag::Value::Create<double>(1.5));
        m_Runtime.SetProjectDirectory(m_Dir.File(""));
        m_Runtime.SetConfiguration(std::make_shared<FakeConfiguration>());
    }
    void TearDown() override
    {
        // The order matters: the controls go first, then the calls still waiting in the GUI queue
        // are run, and the tags go last. Clearing the tags earlier would pull them away while
        // controls still exist.
        m_Controls.clear();
        m_Gui.Drain();
        Tag::ValueManager::Instance()->ClearBuckets();
    }

    // Builds a record whose URL is a tag number, with that option added to whatever the caller
    // passes. Both credentials are marked as absent, so a test that needs them must set the fields
    // as well as the options.
    static WebcamRecord Record(uint8_t options, uint32_t refresh = FloatBits(0.25f))
    {
        WebcamRecord record;
        record.options = static_cast<uint8_t>(options | WebcamRecord::UrlFromTag);
        record.url = UrlTag;
        record.refresh = refresh;
        record.userName = WebcamRecord::NoTag;
        record.password = WebcamRecord::NoTag;
        return record;
    }
    // The returned reference stays valid when more controls are made, because the vector owns
    // pointers and growing it moves only those. Item numbers follow the count: the first control
    // gets 40, the second 41.
    WebcamControl& Make(const WebcamRecord& record, int16_t width = 160, int16_t height = 120)
    {
        auto head = Controls::ItemHead::FromRect(0, 0, width, height, 0, 0);
        head.itemNumber = 40 + static_cast<uint32_t>(m_Controls.size());
        m_Controls.push_back(std::make_unique<WebcamControl>(nullptr, &m_Host, m_Runtime, head,
                                                             record, m_Gui.Poster()));
        return *m_Controls.back();
    }
    static Tag::Value* Tag(uint32_t id) { return Tag::ValueManager::Instance()->Find(id); }
    // The GUI's turn: the worker's answers, then a drawing that asks for the next picture.
    bool Until(WebcamControl& control, const std::function<bool()>& condition)
    {
        // The drawing is part of the loop because the control asks for its next picture while
        // drawing; draining the answers alone would not keep pictures coming.
        return m_Gui.RunUntil(condition, [&] { control.DoDraw(); });
    }

    // The refresh tag directly follows the URL tag because both share one bucket of two. The user
    // and password tags form a second pair, which exists only in tests that add a bucket for it.
    static constexpr uint32_t UrlTag = 600;
    static constexpr uint32_t RefreshTag = 601;
    static constexpr uint32_t UserTag = 610;
    static constexpr uint32_t PasswordTag = 611;
    TempDir m_Dir;
    SystemMessageRecorder m_Messages;
    std::unique_ptr<PipedChild> m_Server;
    std::string m_Base;
    FakeSubscriptionHost m_Host;
    RuntimeImpl m_Runtime{false, false, false, false};
    GuiCalls m_Gui;
    std::vector<std::unique_ptr<WebcamControl>> m_Controls;
};

TEST_F(WebcamControlTest, TheRecordAndItsRefreshTime)
{
    // Byte 0 holds the options and byte 1 the display kind. Bytes 4 to 7 are a little-endian
    // number, so 1, 2, 3, 4 reads as 0x04030201, and 0x58, 2 at byte 8 gives 88 + 512 = 600, the
    // URL tag.
    uint8_t bytes[24] = {0x46, 7, 0, 0, 1, 2, 3, 4, 0x58, 2, 0, 0};
    const uint32_t quarter = FloatBits(0.25f);
    std::memcpy(bytes + 12, &quarter, 4);
    // The last eight bytes are the user name and password fields; all bits set means no tag.
    std::memset(bytes + 16, 0xFF, 8);
    const auto record = WebcamRecord::Parse(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->options, 0x46);
    EXPECT_EQ(record->display, 7);
    EXPECT_EQ(record->displayValue, 0x04030201u);
    EXPECT_EQ(record->url, 600u);
    EXPECT_EQ(record->userName, WebcamRecord::NoTag);
    // One byte short of the full 24 is refused as a whole instead of giving a half-filled record.
    EXPECT_FALSE(WebcamRecord::Parse(std::span<const uint8_t>(bytes, 23)));

    // Seconds times 1000, truncated.
    EXPECT_EQ(Make(Record(0)).GetRefreshTimeMs(), 250u);
    // 0.0999 seconds are 99.9 milliseconds, so 99 shows that the value is cut and not rounded.
    EXPECT_EQ(Make(Record(0, FloatBits(0.0999f))).GetRefreshTimeMs(), 99u);
    // With this option the same field is read as tag number 601, whose value of 1.5 seconds gives
    // 1500.
    WebcamRecord fromTag = Record(WebcamRecord::RefreshFromTag, RefreshTag);
    WebcamControl& tagged = Make(fromTag);
    EXPECT_EQ(tagged.GetRefreshTimeMs(), 1500u);
    Tag(RefreshTag)->Set(0.0125);
    // The test delivers the change itself. 0.0125 seconds are 12.5 milliseconds, cut to 12.
    tagged.OnValueChanged(Tag(RefreshTag)->GetData());
    EXPECT_EQ(tagged.GetRefreshTimeMs(), 12u);
}

TEST_F(WebcamControlTest, StartsAndStopsWaitForTheWorker)
{
    WebcamControl& control = Make(Record(WebcamRecord::Autostart));
    // Before the screen shows it nothing starts.
    EXPECT_FALSE(control.IsRunning());
    // Showing the screen carries out the autostart. The control counts as running at once, but
    // stays busy until the worker's answer is handled on the GUI side.
    control.OnScreenNotifyHook();
    EXPECT_TRUE(control.IsRunning());
    EXPECT_TRUE(control.IsBusy());
    // While busy a plain stop is dropped, a remembered one waits for the answer.
    control.Stop(WebcamControl::Plain);
    EXPECT_TRUE(control.IsRunning());
    ASSERT_TRUE(Until(control, [&] { return control.HasImage(); }));
    EXPECT_FALSE(control.IsBusy());
    EXPECT_NE(control.GetImageId(), 0u);

    // The picture has arrived and the control is idle, so the same plain stop that was dropped
    // before now works. It makes the control busy again until the worker answers.
    control.Stop(WebcamControl::Plain);
    EXPECT_FALSE(control.IsRunning());
    EXPECT_TRUE(control.IsBusy());
    // A plain start in this phase is lost. Only the remembered one below survives until the stop
    // is answered; without it the wait that follows would run out.
    control.Start(WebcamControl::Plain);
    EXPECT_FALSE(control.IsRunning());
    control.Start(WebcamControl::Remembered);
    // The stop's no-image answer clears busy and carries the remembered start out.
    ASSERT_TRUE(Until(control, [&] { return control.IsRunning() && control.HasImage(); }));
    EXPECT_TRUE(control.IsWanted());

    // Captures only while a picture is shown; without extension they get the picture's kind.
    control.Capture(m_Dir.File("shot"));
    // The name was given without an extension, and the JPEG picture adds ".JPG" in capitals. The
    // file does not have to exist when Capture returns, so the test waits for it.
    ASSERT_TRUE(Until(control, [&] { return std::filesystem::exists(m_Dir.File("shot.JPG")); }));
}

TEST_F(WebcamControlTest, AUrlChangeWhileRunningRestartsWithTheNewUrl)
{
    WebcamControl& control = Make(Record(0));
    control.OnScreenNotifyHook();
    control.Start();
    // Waiting for idle as well as for a picture makes sure the URL change meets a running control
    // with no request open.
    ASSERT_TRUE(Until(control, [&] { return control.HasImage() && !control.IsBusy(); }));
    Tag(UrlTag)->Set(m_Base + "/single.png");
    control.OnValueChanged(Tag(UrlTag)->GetData());
    EXPECT_EQ(control.GetUrl(), m_Base + "/single.png");
    // The new URL holds at once, but the control first stops. It starts again by itself after the
    // stop is answered, with no call to Start from the test.
    EXPECT_FALSE(control.IsRunning());
    ASSERT_TRUE(Until(control, [&] { return control.IsRunning() && control.HasImage(); }));
    // The capture proves which address was read: the extension comes from the picture, so ".PNG"
    // can appear only if the new URL was fetched.
    control.Capture(m_Dir.File("shots/png"));
    ASSERT_TRUE(
        Until(control, [&] { return std::filesystem::exists(m_Dir.File("shots/png.PNG")); }));
}

TEST_F(WebcamControlTest, LeavingAndReturningKeepsWhatTheOperatorChose)
{
    WebcamControl& control = Make(Record(0));
    control.OnScreenNotifyHook();
    control.Start();
    ASSERT_TRUE(Until(control, [&] { return control.HasImage(); }));
    // Leaving the screen stops the camera and drops the picture, but the wish to run is kept apart
    // from the running state and survives.
    control.OnScreenHiddenHook();
    EXPECT_FALSE(control.IsRunning());
    EXPECT_FALSE(control.HasImage());
    EXPECT_TRUE(control.IsWanted());
    // The record has no autostart, so this restart comes only from the remembered wish.
    control.OnScreenNotifyHook();
    EXPECT_TRUE(control.IsRunning());
    ASSERT_TRUE(Until(control, [&] { return control.HasImage(); }));

    // Stopped by the operator, it stays stopped.
    control.Stop();
    // The stop has to be answered before the screen is left, so that leaving and returning meet a
    // settled control.
    ASSERT_TRUE(Until(control, [&] { return !control.IsBusy(); }));
    control.OnScreenHiddenHook();
    control.OnScreenNotifyHook();
    EXPECT_FALSE(control.IsRunning());
    EXPECT_FALSE(control.IsWanted());
}

TEST_F(WebcamControlTest, AnUnreachableCameraCanBeStoppedAndStartedAgain)
{
    // Nothing listens on this port, so the connection is refused and no camera is needed for the
    // failure.
    Tag(UrlTag)->Set("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/single.jpg");
    WebcamControl& control = Make(Record(WebcamRecord::Autostart | WebcamRecord::UrlFromTag));
    control.OnScreenNotifyHook();
    // The first read fails: the worker stops the control and answers the stop, no picture.
    ASSERT_TRUE(Until(control, [&] { return !control.IsBusy() && !control.IsRunning(); }));
    EXPECT_FALSE(control.HasImage());
    // The message names the address as it stands in the tag, and it has to be the latest one
    // recorded.
    EXPECT_EQ(m_Messages.Texts().back(),
              "Can't find or read from file '" + Tag(UrlTag)->ToText() + "' !");
    // Stop and Start go out again, not dropped as busy.
    control.Stop();
    control.Start();
    EXPECT_TRUE(control.IsBusy());
    // The second attempt fails like the first and again ends idle and stopped, so a failure does
    // not use up the control.
    ASSERT_TRUE(Until(control, [&] { return !control.IsBusy() && !control.IsRunning(); }));
    Tag(UrlTag)->Set(m_Base + "/single.jpg");
    control.OnValueChanged(Tag(UrlTag)->GetData());
    // A new URL does not start a control that has stopped, so the test has to call Start.
    control.Start();
    ASSERT_TRUE(Until(control, [&] { return control.HasImage(); }));
}

// Pictures of several cameras that arrive in one turn of the GUI thread are shown one a turn, so
// that their uploads never pile up in one frame; an answer that comes before a waiting picture's
// turn replaces it.
TEST_F(WebcamControlTest, PicturesArrivingTogetherAreShownOneATurn)
{
    const std::string file = m_Dir.File("frame");
    std::ofstream(file) << "picture";
    std::vector<WebcamControl*> controls;
    for (int i = 0; i < 3; ++i) {
        controls.push_back(&Make(Record(0)));
        controls.back()->RegisterImage(file);
    }
    // Reads the count of pictures shown by each control in the order they were made, which lets
    // one comparison cover all three.
    const auto shown = [&] {
        std::vector<uint64_t> counts;
        for (WebcamControl* control : controls)
            counts.push_back(control->GetPicturesShown());
        return counts;
    };
    // All three answers come without a drain between them, so they belong to one turn. The first
    // picture is shown at once and the other two wait.
    for (WebcamControl* control : controls)
        control->Notify(true, false, false, file);
    EXPECT_EQ(shown(), (std::vector<uint64_t>{1, 0, 0}));
    // What the answer says holds at once; only the picture waits.
    EXPECT_TRUE(controls[1]->HasImage());
    // The third control now gets an answer without a picture while its own is still waiting. That
    // answer takes the picture's place, so its count stays at 0 to the end.
    controls[2]->Notify(false, true, false, file);
    m_Gui.Drain();
    EXPECT_EQ(shown(), (std::vector<uint64_t>{1, 1, 0}));
    // Two more turns show that nothing is left in the queue: the replaced picture is not shown
    // late, and the second one is not shown twice.
    m_Gui.Drain();
    m_Gui.Drain();
    EXPECT_EQ(shown(), (std::vector<uint64_t>{1, 1, 0}));
    // A turn without other pictures shows the next one at once.
    controls[0]->Notify(true, false, false, file);
    EXPECT_EQ(shown(), (std::vector<uint64_t>{2, 1, 0}));
}

TEST_F(WebcamControlTest, TheBadgeNeedsNineteenPixelsInsideTheFrame)
{
    struct Case
    {
        int16_t width, height;
        bool badge;
    };
    // Each side is tested alone at the limit: 19 is enough, while 18 in either direction removes
    // the badge even if the other side has plenty of room.
    for (const Case& c :
         {Case{19, 19, true}, Case{18, 40, false}, Case{40, 18, false}, Case{160, 120, true}}) {
        WebcamControl& control = Make(Record(0), c.width, c.height);
        const auto badge = control.GetBadgeRect();
        EXPECT_EQ(badge.has_value(), c.badge) << c.width << "x" << c.height;
        if (badge) {
            // The badge ends at the control's right edge and measures 18 by 18 whatever the
            // control's size.
            EXPECT_EQ(badge->GetX2(), static_cast<float>(c.width));
            EXPECT_EQ(badge->GetWidth(), 18.0f);
            EXPECT_EQ(badge->GetHeight(), 18.0f);
        }
    }
}

TEST_F(WebcamControlTest, TheBadgeShowsBarsWhenStoppedAndATriangleWhenRunning)
{
    ScopedRecordingGraphics graphics;
    WebcamControl& control = Make(Record(0), 100, 80);
    // Picks the recorded calls that begin with the given name. Searching backwards from position 0
    // can match only at the start of the text, so a name further inside a call does not count.
    const auto drawn = [&](const std::string& prefix) {
        std::vector<std::string> calls;
        for (const std::string& call : graphics.adaptor->calls) {
            if (call.rfind(prefix, 0) == 0)
                calls.push_back(call);
        }
        return calls;
    };
    // Calls recorded while the control was built are thrown away, so the list holds one drawing
    // only.
    graphics.adaptor->calls.clear();
    control.DoDraw();
    // The badge in the bottom-right corner, then two bars 4 wide, 6 apart.
    EXPECT_EQ(drawn("FilledRect"),
              (std::vector<std::string>{"FilledRect 82,62,100,80 40000000 w1",
                                        "FilledRect 86,66,90,76 c0c0c0c0 w1",
                                        "FilledRect 92,66,96,76 c0c0c0c0 w1"}));
    EXPECT_TRUE(drawn("Polygon").empty());

    control.OnScreenNotifyHook();
    control.Start();
    ASSERT_TRUE(Until(control, [&] { return control.HasImage(); }));
    // The wait above draws the control on every turn, so the list has to be emptied again before
    // the one drawing that is compared.
    graphics.adaptor->calls.clear();
    control.DoDraw();
    EXPECT_EQ(
        drawn("Polygon"),
        (std::vector<std::string>{"Polygon 3 85,65 85,77 97,71 fill c0c0c0c0 border c0c0c0c0 w1"}));
}

// The camera's path: Basic, Digest with MD5 and Digest with SHA-256.
class WebcamCredentialsTest : public WebcamControlTest,
                              public ::testing::WithParamInterface<const char*>
{
};

// Runs once for each camera path and follows one control through a wrong password, a corrected one
// and an emptied user name. After the first two it searches the messages and the log for the
// credentials.
TEST_P(WebcamCredentialsTest, CredentialsFromStringTagsNeverShow)
{
    const std::string url = m_Base + GetParam();
    auto* pool = Tag::ValueManager::Instance();
    // The second bucket holds tags 610 and 611. It is filled before the control is made, so both
    // credentials already have values when the control is built.
    pool->AddBucket(UserTag, 2);
    pool->SetValue(UserTag, Tag::Value::CreateString("op", 32));
    pool->SetValue(PasswordTag, Tag::Value::CreateString("secret-pw", 32));
    Tag(UrlTag)->Set(url);
    // Each credential needs two things: the option saying that its field is a tag, and the tag
    // number set below in place of the absent mark.
    WebcamRecord record = Record(WebcamRecord::InsertCredentials | WebcamRecord::UserFromTag |
                                 WebcamRecord::PasswordFromTag);
    record.userName = UserTag;
    record.password = PasswordTag;
    LogCapture log;
    OpenLogOutput(log.FileName());
    WebcamControl& control = Make(record);
    control.OnScreenNotifyHook();
    control.Start();
    // The wrong password fails the picture and stops the control.
    ASSERT_TRUE(Until(control, [&] { return !control.IsBusy() && !control.IsRunning(); }));
    EXPECT_FALSE(control.HasImage());
    Tag(PasswordTag)->Set("pw");
    // The corrected password reaches the control through the change call; the start after it then
    // uses the new value.
    control.OnValueChanged(Tag(PasswordTag)->GetData());
    control.Start();
    ASSERT_TRUE(Until(control, [&] { return control.HasImage(); }));
    // The search covers the first password and also "op:", the beginning of the user and password
    // part of an address. The second form would catch the later password too.
    for (const std::string& text : m_Messages.Texts()) {
        EXPECT_EQ(text.find("secret-pw"), std::string::npos) << text;
        EXPECT_EQ(text.find("op:"), std::string::npos) << text;
    }
    // The log is closed before it is read, so that everything written is in the file.
    CloseLogOutput();
    // The failure was logged, with the plain URL only.
    EXPECT_NE(log.Text().find(url), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("secret-pw"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("op:"), std::string::npos) << log.Text();

    // Without a user name the URL stays as it was.
    Tag(UserTag)->Set(std::string());
    control.OnValueChanged(Tag(UserTag)->GetData());
    EXPECT_EQ(m_Messages.Texts().back(), "Authentication failed: Username and/or password wrong");
    // The control's own URL does contain the credentials in the form "op:pw@". Text meant for
    // messages or the log must therefore not be built from GetUrl.
    EXPECT_NE(control.GetUrl().find("op:pw@"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Schemes, WebcamCredentialsTest,
                         ::testing::Values("/basic.jpg", "/digest-md5.jpg", "/digest-sha256.jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // path itself cannot serve. Character 1 is 'b' only in "/basic.jpg";
                             // character 8 follows the hyphen and is 'm' for MD5 and 's' for
                             // SHA-256.
                             return std::string(info.param[1] == 'b'   ? "Basic"
                                                : info.param[8] == 'm' ? "DigestMd5"
                                                                       : "DigestSha256");
                         });

// Builds the same autostart record through the factory twice, once for each kind of process. It
// needs no picture, as it looks only at the autostart setting of the finished control.
TEST_F(WebcamControlTest, AWebServerProcessNeverStartsACamera)
{
    Items::ItemSettings settings;
    settings.head = Controls::ItemHead::FromRect(0, 0, 160, 120, 0, 0);
    settings.head.itemType = ScreenFile::Type::Webcam;
    std::vector<uint8_t> body(24, 0);
    body[0] = WebcamRecord::Autostart;
    // The zeroed body would name tag 0 for both credentials, so the last eight bytes are set to
    // the mark for no tag.
    std::memset(body.data() + 16, 0xFF, 8);
    settings.details = Items::MediaSettings{body};
    Items::BuildContext context;
    // The record asks for autostart both times, yet only the windowed process keeps it. The flag
    // given to the creators overrides the record.
    for (const bool windowed : {false, true}) {
        Controls::MediaCreators creators(windowed);
        Items::ControlFactory factory;
        creators.Register(factory, m_Runtime);
        std::unique_ptr<Controls::ControlBase> built(factory.Create(settings, context));
        auto* control = dynamic_cast<WebcamControl*>(built.get());
        // A wrong type from the factory ends the test here, before the pointer is used below.
        ASSERT_NE(control, nullptr);
        EXPECT_NE(dynamic_cast<SF::WebcamAbs*>(built.get()), nullptr);
        EXPECT_EQ(control->IsAutostart(), windowed);
    }
}

} // namespace
