/*
 * Checks a GStreamer-backed player in two layers: first the pure arithmetic for fitting a picture,
 * turning volume steps into gain and formatting times, then playback of real files. The playback
 * tests share one directory of generated clips, written once per suite, while each test gets a
 * player of its own. Decoding runs beside the test thread, so pictures, the end of a clip and
 * loops are awaited by polling with a time limit. Playing tests call HandleEvents before each look
 * at the player. The last test feeds it files it must refuse and then one it must still open.
 */
#include <media/VideoPlayer.h>

#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

// GStreamer's plugins are loaded once per process; what glib allocates when they load stays.
// For every suite of this program.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this hook up by name, which is why it has C linkage and default
    // visibility. The pattern hides leaks whose stack passes through a module with this name,
    // including those that start in a test's own calls into glib.
    return "leak:libglib-2.0\n";
}

namespace {

using Controls::VideoPlayer;
using Halyard::Test::TempDir;

// The condition is checked before the clock, so it runs at least once even with a limit of zero.
// It may have side effects: callers pump events or take a frame inside it, and it is not called
// again once it has returned true.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(VideoPlayerFit, FillsTheWidthOrTheHeightAndCentresTheRest)
{
    struct Case
    {
        int videoWidth, videoHeight, width, height;
        VideoPlayer::Rect expected;
    };
    // In the second case the height binds: 400 * 640 / 480 gives 533.33, cut to 533, and the left
    // margin (800 - 533) / 2 = 133.5 is cut to 133. In the last case the width becomes 300 and
    // leaves 50 on each side.
    const Case cases[] = {
        {640, 480, 400, 400, {0, 50, 400, 300}},
        {640, 480, 800, 400, {133, 0, 533, 400}},
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {480, 640, 400, 400, {50, 0, 300, 400}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoPlayer::Fit(c.videoWidth, c.videoHeight, 0, 0, c.width, c.height),
                  c.expected)
            << c.videoWidth << "x" << c.videoHeight << " into " << c.width << "x" << c.height;
    }
    // The rectangle's own corner moves the result.
    EXPECT_EQ(VideoPlayer::Fit(640, 480, 10, 20, 400, 400), (VideoPlayer::Rect{10, 70, 400, 300}));
}

TEST(VideoPlayerVolume, AttenuatesFiftyHundredthsOfADecibelPerStep)
{
    // Step 0 must be exact silence, not the -50 dB that the half-decibel rule would give. Step 50
    // is 50 steps below full, so -25 dB, and values above 100 are held at a gain of 1.
    EXPECT_EQ(VideoPlayer::GainOf(0), 0.0);
    EXPECT_NEAR(20.0 * std::log10(VideoPlayer::GainOf(50)), -25.0, 1e-9);
    EXPECT_NEAR(20.0 * std::log10(VideoPlayer::GainOf(1)), -49.5, 1e-9);
    EXPECT_EQ(VideoPlayer::GainOf(100), 1.0);
    EXPECT_EQ(VideoPlayer::GainOf(200), 1.0);
}

TEST(VideoPlayerTimes, ShowHoursOnlyFromAnHourOfDuration)
{
    // The duration picks the format for both texts, so a position of 75 seconds gains an hour
    // field as soon as the clip lasts 3600 seconds.
    EXPECT_EQ(Controls::FormatMediaTimes(75, 3599),
              (std::pair<std::string, std::string>{"01:15", "59:59"}));
    EXPECT_EQ(Controls::FormatMediaTimes(75, 3600),
              (std::pair<std::string, std::string>{"00:01:15", "01:00:00"}));
    EXPECT_EQ(Controls::FormatMediaTimes(0, 0),
              (std::pair<std::string, std::string>{"00:00", "00:00"}));
}

class VideoPlayerFile : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Dir = new TempDir;
        // Thirty pictures at thirty a second make a clip of one second; the duration and loop
        // checks below count on both numbers.
        Halyard::Test::WriteMjpegAvi(s_Dir->File("red.avi"), 640, 480, 30, 30, "red");
        Halyard::Test::WriteWav(s_Dir->File("short.wav"), 0.5);
    }
    static void TearDownTestSuite()
    {
        // The directory is deleted here, after the last test of the suite, so no player of this
        // fixture is still reading from it.
        delete s_Dir;
        s_Dir = nullptr;
    }
    static std::string File(const std::string& name) { return s_Dir->File(name); }

    static TempDir* s_Dir;
    VideoPlayer m_Player;
};

TempDir* VideoPlayerFile::s_Dir = nullptr;

TEST_F(VideoPlayerFile, OpensStoppedAtTheStartWithItsFirstPicture)
{
    ASSERT_EQ(m_Player.Open(File("red.avi")), VideoPlayer::OpenResult::Opened);
    EXPECT_TRUE(m_Player.IsOpen());
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Stopped);
    EXPECT_EQ(m_Player.GetMediaKind(), VideoPlayer::Video);
    EXPECT_EQ(m_Player.GetDuration(), 1u);
    EXPECT_EQ(m_Player.GetPosition(), 0u);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(m_Player.GetVideoSize(width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    CGUIImageData frame;
    // The first picture arrives some time after Open returns, without Play, so it has to be polled
    // for.
    ASSERT_TRUE(WaitFor([&] { return m_Player.TakeFrame(frame); }));
    ASSERT_EQ(frame.width, 640u);
    ASSERT_EQ(frame.height, 480u);
    // The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. JPEG is lossy, so
    // the test asks for a strong red and weak other channels instead of exact values.
    const uint32_t centre = frame.GetPixel(320, 240);
    EXPECT_GT((centre >> 16) & 0xFF, 200u) << std::hex << centre;
    EXPECT_LT((centre >> 8) & 0xFF, 60u) << std::hex << centre;
    EXPECT_LT(centre & 0xFF, 60u) << std::hex << centre;
    // Taken once: nothing new until the pipeline decodes again.
    EXPECT_FALSE(m_Player.TakeFrame(frame));

    m_Player.FitToRect(0, 0, 800, 400);
    EXPECT_EQ(m_Player.GetVideoRect(), (VideoPlayer::Rect{133, 0, 533, 400}));
}

TEST_F(VideoPlayerFile, PlaysPausesAndStopsToTheEnd)
{
    ASSERT_EQ(m_Player.Open(File("red.avi")), VideoPlayer::OpenResult::Opened);
    m_Player.Play();
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Playing);
    ASSERT_TRUE(WaitFor([&] {
        m_Player.HandleEvents();
        return m_Player.IsAtEnd();
    }));
    // Two pictures prove that decoding went past the one shown on opening, without tying the test
    // to an exact count.
    EXPECT_GE(m_Player.GetDecodedFrames(), 2u);
    EXPECT_EQ(m_Player.GetPosition(), m_Player.GetDuration());
    // Reaching the end does not block further commands: Pause still changes the state, and Rewind
    // clears the end mark and returns the position to 0.
    m_Player.Pause();
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Paused);
    m_Player.Rewind();
    EXPECT_FALSE(m_Player.IsAtEnd());
    EXPECT_EQ(m_Player.GetPosition(), 0u);
    m_Player.Stop();
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Stopped);
    // From Stopped the toggle starts playback; only from Playing does it pause.
    m_Player.TogglePause();
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Playing);
    m_Player.TogglePause();
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Paused);
}

TEST_F(VideoPlayerFile, LoopsAtTheEndWithTheLoopFlag)
{
    ASSERT_EQ(m_Player.Open(File("red.avi")), VideoPlayer::OpenResult::Opened);
    m_Player.SetLoop(true);
    m_Player.Play();
    // Thirty pictures a pass: past sixty the clip started over at least once.
    ASSERT_TRUE(WaitFor([&] {
        m_Player.HandleEvents();
        return m_Player.GetDecodedFrames() > 62;
    }));
    EXPECT_FALSE(m_Player.IsAtEnd());
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Playing);
}

TEST_F(VideoPlayerFile, ASoundShorterThanASecondOpensAndPlays)
{
    ASSERT_EQ(m_Player.Open(File("short.wav")), VideoPlayer::OpenResult::Opened);
    EXPECT_EQ(m_Player.GetMediaKind(), VideoPlayer::AudioOnly);
    // Durations are whole seconds, so half a second reads as 0. A zero duration therefore means
    // neither a failed open nor a clip already at its end.
    EXPECT_EQ(m_Player.GetDuration(), 0u);
    int width = 0;
    int height = 0;
    EXPECT_FALSE(m_Player.GetVideoSize(width, height));
    m_Player.SetVolume(0);
    m_Player.Play();
    EXPECT_EQ(m_Player.GetState(), VideoPlayer::Playing);
    EXPECT_TRUE(WaitFor([&] {
        m_Player.HandleEvents();
        return m_Player.IsAtEnd();
    }));
}

TEST_F(VideoPlayerFile, RefusesMissingBrokenAndUndecodableFiles)
{
    EXPECT_EQ(m_Player.Open(File("absent.avi")), VideoPlayer::OpenResult::Missing);
    EXPECT_FALSE(m_Player.IsOpen());
    // A directory exists but is not a file to play, and it is reported like an absent one.
    EXPECT_EQ(m_Player.Open(s_Dir->Path().string()), VideoPlayer::OpenResult::Missing);

    const std::string garbage = File("garbage.avi");
    {
        // The block closes the stream, so all bytes are written before Open reads the file. The
        // bytes follow a fixed formula, which makes every run see the same garbage.
        std::ofstream out(garbage, std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            out.put(static_cast<char>((i * 7919) & 0xFF));
    }
    EXPECT_NE(m_Player.Open(garbage), VideoPlayer::OpenResult::Opened);
    EXPECT_FALSE(m_Player.IsOpen());

    // A clip cut in the middle of its header.
    const std::string truncated = File("truncated.avi");
    {
        std::ifstream in(File("red.avi"), std::ios::binary);
        // Only the first 200 bytes of the good clip are kept, so the file starts like a real AVI
        // and then breaks off.
        std::string head(200, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(truncated, std::ios::binary) << head;
    }
    EXPECT_NE(m_Player.Open(truncated), VideoPlayer::OpenResult::Opened);
    EXPECT_FALSE(m_Player.IsOpen());

    // Without an MJPEG decoder the clip has a stream nothing can decode.
    VideoPlayer::OpenResult undecodable = VideoPlayer::OpenResult::Opened;
    {
        // The decoder is missing only while this guard lives. The result is kept outside the block
        // so that it can be checked after the decoder is back.
        const Halyard::Test::ScopedNoMjpegDecoder noDecoder;
        undecodable = m_Player.Open(File("red.avi"));
    }
    EXPECT_EQ(undecodable, VideoPlayer::OpenResult::NoCodec);
    EXPECT_FALSE(m_Player.IsOpen());
    // The decoder back, the same file opens.
    EXPECT_EQ(m_Player.Open(File("red.avi")), VideoPlayer::OpenResult::Opened);
}

} // namespace
