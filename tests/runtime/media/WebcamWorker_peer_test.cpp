// The webcam worker against the test camera (tests/peers/webcam_server) on loopback: the frame
// hand-shake with its GUI, failures that stop the control, a stop without a connection, the
// private frame file, captures, and an end while a read is under way.
#include "support/PipedChild.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include "WebcamTestSupport.h"

#include <media/WebcamWorker.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Media::WebcamMessage;
using Media::WebcamQueue;
using Media::WebcamWorker;

// One Notify call as it came. The tests tell the calls apart by their three flags: only hasImage
// for a written frame, none for a dropped picture, only failed for a failed read, only clearImage
// for a cleared control.
struct Notification
{
    bool hasImage;
    bool failed;
    bool clearImage;
    std::string file;
};

// What the control sees, on the test's thread, which plays the GUI thread.
class RecordingTarget final : public Media::WebcamTargetAbs
{
public:
    // The frame is read inside the call, because a stop removes the file later. A file that cannot
    // be opened adds an empty string, so frames still counts the notifications with an image.
    void Notify(bool hasImage, bool failed, bool clearImage, const std::string& file) override
    {
        notifications.push_back({hasImage, failed, clearImage, file});
        if (hasImage) {
            std::ifstream in(file, std::ios::binary);
            frames.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }
    void RegisterImage(const std::string& file) override { registered.push_back(file); }
    void StopAfterFailure() override { ++stops; }

    // Counts the notifications whose three flags all match; the file is not compared.
    size_t Count(bool hasImage, bool failed, bool clear) const
    {
        size_t n = 0;
        for (const Notification& note : notifications)
            n += note.hasImage == hasImage && note.failed == failed && note.clearImage == clear;
        return n;
    }

    // No lock is needed: the worker's posted calls run inside Drain, on the test's own thread.
    std::vector<Notification> notifications;
    std::vector<std::string> frames;
    std::vector<std::string> registered;
    int stops = 0;
};

// Each test gets its own camera process, worker and recording target. Calls to the target wait in
// m_Gui until the test drains them, so a test sees a result only after RunUntil or Drain.
class WebcamWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Server = std::make_unique<Halyard::Test::PipedChild>(
            "/usr/bin/python3", std::vector<std::string>{WEBCAM_SERVER_SCRIPT});
        ASSERT_TRUE(m_Server->Started());
        const auto line = m_Server->WaitFor("PORT ");
        ASSERT_TRUE(line) << "the test camera did not start";
        m_Base = "http://127.0.0.1:" + line->substr(5);
        // The poster keeps a pointer to m_Gui, so the worker has to go before m_Gui does.
        m_Worker = std::make_unique<WebcamWorker>(
            m_Gui.Poster(), Media::WebcamAccess::Settings{{}, m_Dir.File("")});
        // 0 gives the shortest wait between pictures, 50 ms, which keeps the tests quick.
        m_Worker->ChangeRefreshTime(0);
        m_Worker->Init(m_Target);
    }
    void TearDown() override
    {
        // The worker ends first, then the calls it left behind run while the fixture's members
        // still exist. Both steps do nothing when a test has already done them.
        m_Worker.reset();
        m_Gui.Drain();
    }

    // The picture the camera is expected to send: 4 + 40 * 7 + 2 = 286 bytes. None of them is
    // zero, so building it from C strings loses nothing.
    static std::string Jpeg()
    {
        std::string bytes = "\xFF\xD8\xFF\xE0";
        for (int i = 0; i < 40; ++i)
            bytes += "picture";
        return bytes + "\xFF\xD9";
    }

    Halyard::Test::SystemMessageRecorder m_Messages;
    Halyard::Test::TempDir m_Dir;
    std::unique_ptr<Halyard::Test::PipedChild> m_Server;
    std::string m_Base;
    Halyard::Test::GuiCalls m_Gui;
    std::shared_ptr<RecordingTarget> m_Target = std::make_shared<RecordingTarget>();
    std::unique_ptr<WebcamWorker> m_Worker;
};

TEST_F(WebcamWorkerTest, APictureIsWrittenOnlyWhenTheGuiAskedForIt)
{
    // The start itself counts as the first request: a frame arrives before any NextRequest. The
    // number 12 ends the frame file's name below.
    m_Worker->Start(12, m_Base + "/stream");
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->frames.size() == 1; }));
    ASSERT_EQ(m_Target->registered.size(), 1u);
    const std::string file = m_Target->registered[0];
    EXPECT_EQ(std::filesystem::path(file).filename(),
              "WEBCAM_3E87030E_65B1_412B_BCD6_7EC56955846C_12");
    EXPECT_EQ(m_Target->frames[0], Jpeg());
    // Private to the user: the folder 0700, the file 0600.
    struct stat info
    {
    };
    // The mask keeps the nine permission bits and drops the file type that st_mode also holds.
    ASSERT_EQ(::stat(std::filesystem::path(file).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Without a request the stream's pictures are read and dropped, notified without an image.
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->Count(false, false, false) >= 3; }));
    // Still one frame after at least three dropped pictures, so time alone does not bring another;
    // NextRequest does.
    EXPECT_EQ(m_Target->frames.size(), 1u);
    m_Worker->NextRequest();
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->frames.size() == 2; }));
    EXPECT_EQ(m_Target->frames[1], Jpeg());

    // A capture without extension gets the picture kind's.
    m_Worker->Capture(m_Dir.File("shots/first"));
    // The stop is queued behind the capture, so once its clearing notification is here the capture
    // has been dealt with and its file can be read.
    m_Worker->Stop();
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->Count(false, false, true) == 1; }));
    std::ifstream capture(m_Dir.File("shots/first.JPG"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(capture), {}), Jpeg());
    // The stop takes the frame file away.
    EXPECT_FALSE(std::filesystem::exists(file));
    // A stop that was asked for is not reported back as a failure.
    EXPECT_EQ(m_Target->stops, 0);
}

TEST_F(WebcamWorkerTest, AFailedFrameStopsTheControl)
{
    struct Case
    {
        std::string path;
        std::string message;
    };
    // An empty message means that only the general "Can't find or read" text is checked.
    const std::vector<Case> cases = {
        {"/missing", ""},
        {"/page.html", "Webcam file type error: Expected image but received HTML"},
        // Its bytes hold no picture: ended at the picture limit, far within the time-out.
        {"/garbage", "Webcam: no picture in the stream"},
    };
    // The target is emptied in place, because the worker was given this very object in Init and
    // would not know a new one.
    for (const Case& c : cases) {
        *m_Target = RecordingTarget();
        m_Messages.Clear();
        m_Worker->Start(3, m_Base + c.path);
        ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->stops == 1; })) << c.path;
        EXPECT_EQ(m_Target->Count(false, true, false), 1u) << c.path;
        const auto texts = m_Messages.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            "Can't find or read from file '" + m_Base + c.path + "' !"),
                  texts.end())
            << c.path;
        if (!c.message.empty()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end()) << c.path;
        }
        // The control's stop after the failure.
        m_Worker->Stop();
        // The second clearing notification answers this Stop; the first came with the failure.
        // Waiting for it also keeps a late call of this case from being counted in the next, after
        // the target is emptied.
        ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->Count(false, false, true) == 2; }))
            << c.path;
    }
}

TEST_F(WebcamWorkerTest, AStopWithoutAConnectionIsAnswered)
{
    // The scheme is refused before any request, so the control gets a clearing notification and a
    // single message, with no connection ever made.
    m_Worker->Start(4, "ftp://127.0.0.1/single.jpg");
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->Count(false, false, true) == 1; }));
    const auto texts = m_Messages.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Can't find or read from file 'ftp://127.0.0.1/single.jpg' !");
    // Nothing else would clear the control's busy state.
    m_Worker->Stop();
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->Count(false, false, true) == 2; }));
    // A capture while not connected writes nothing.
    m_Worker->Capture(m_Dir.File("none.jpg"));
    // This stop marks the end of the capture before it: after its answer, a file that is missing
    // was not merely late.
    m_Worker->Stop();
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->Count(false, false, true) == 3; }));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("none.jpg")));
}

// A link placed under the frame file's name before the start must make the frame fail, and the
// file it points to must keep its content.
TEST_F(WebcamWorkerTest, ALinkAtTheFrameFileIsNotFollowed)
{
    const std::string name = Media::WebcamFrameFile(21, m_Dir.File(""));
    ASSERT_FALSE(name.empty());
    {
        // The inner scope closes the stream, so the text is on disk before the worker starts. The
        // content matters: truncating the file would show as well as writing to it.
        std::ofstream victim(m_Dir.File("victim"));
        victim << "keep";
    }
    // symlink() fails if the name is taken, so this also shows that asking for the name creates no
    // file.
    ASSERT_EQ(::symlink(m_Dir.File("victim").c_str(), name.c_str()), 0);
    m_Worker->Start(21, m_Base + "/single.jpg");
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->stops == 1; }));
    EXPECT_EQ(m_Target->Count(false, true, false), 1u);
    std::ifstream victim(m_Dir.File("victim"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
    ::unlink(name.c_str());
}

TEST_F(WebcamWorkerTest, TheEndDoesNotWaitForAStalledRead)
{
    m_Worker->Start(5, m_Base + "/stall");
    // The registered file shows that the worker has taken up the start; the read itself sends no
    // sign, hence the sleep after this.
    ASSERT_TRUE(m_Gui.RunUntil([&] { return m_Target->registered.size() == 1; }));
    // Leave the worker inside the read, then end it: the stall limit is 10 s.
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    // Must break off the read under way. Waiting for the stall limit instead would take about 10 s
    // and miss the 5 s bound below.
    m_Worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // What the worker still posted finds no control once the control has gone.
    std::weak_ptr<RecordingTarget> weak = m_Target;
    // With the test's own reference gone, the target expires only if neither the worker nor the
    // drained calls leave one behind.
    m_Target.reset();
    m_Gui.Drain();
    EXPECT_TRUE(weak.expired());
}

// An empty queue gives null, and not before the time is up. Done overtakes a Start queued earlier,
// so an end need not wait for the work ahead of it.
TEST(WebcamQueueTest, DoneGoesFirstAndPopWaitsItsTime)
{
    WebcamQueue queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.Pop(50ms), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

    queue.PushBack(std::make_shared<WebcamMessage>(WebcamMessage::Kind::Start));
    queue.PushFront(std::make_shared<WebcamMessage>(WebcamMessage::Kind::Done));
    EXPECT_EQ(queue.Pop(0ms)->kind, WebcamMessage::Kind::Done);
    EXPECT_EQ(queue.Pop(0ms)->kind, WebcamMessage::Kind::Start);
}

// The step is at 100, not at 50: 99 falls to 50, while 100 and above stay as they are.
TEST(WebcamQueueTest, ShortRefreshTimesWaitFiftyMilliseconds)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 50}, {80, 50}, {99, 50}, {100, 100}, {250, 250}};
    for (const auto& [ms, expected] : cases)
        EXPECT_EQ(WebcamWorker::EffectiveRefreshMs(ms), expected) << ms;
}

} // namespace
