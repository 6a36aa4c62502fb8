// The webcam's HTTP access against the test camera (tests/peers/webcam_server) on loopback:
// single pictures with a GET each, a stream on one request with its markers split across
// chunks, a picture not asked for, refused schemes, statuses and types, credentials, a redirect,
// a stalled and an endless stream, and an abort from another thread.
#include "support/PipedChild.h"
#include "support/TempDir.h"

#include <media/WebcamHttp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Media::ImageType;
using Media::WebcamHttp;
using Bytes = std::vector<uint8_t>;

class WebcamHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A self-signed certificate for the camera's HTTPS port.
        Halyard::Test::PipedChild openssl(
            "/usr/bin/openssl",
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m_Dir.File("key.pem"),
             "-out", m_Dir.File("cert.pem"), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1"});
        ASSERT_EQ(openssl.Finish(std::chrono::seconds(60)), 0);
        m_Server = std::make_unique<Halyard::Test::PipedChild>(
            "/usr/bin/python3",
            std::vector<std::string>{WEBCAM_SERVER_SCRIPT, "--tls", m_Dir.File("cert.pem"),
                                     m_Dir.File("key.pem")});
        ASSERT_TRUE(m_Server->Started());
        const auto line = m_Server->WaitFor("PORT ");
        ASSERT_TRUE(line) << "the test camera did not start";
        m_Base = "http://127.0.0.1:" + line->substr(5);
        const auto tls = m_Server->WaitFor("TLSPORT ");
        ASSERT_TRUE(tls) << "the test camera's HTTPS port did not start";
        m_Secure = "https://127.0.0.1:" + tls->substr(8);
    }

    WebcamHttp::Outcome Read(WebcamHttp& http, Bytes& picture, bool wanted = true)
    {
        picture.clear();
        return http.ReadFrame(wanted, [&](std::span<const uint8_t> bytes) {
            picture.insert(picture.end(), bytes.begin(), bytes.end());
        });
    }
    // The text the camera answers on a path, read by a client of its own.
    std::string Get(const std::string& path) const
    {
        std::string out;
        Halyard::Test::PipedChild client("/usr/bin/python3",
                                         {"-c", "import urllib.request,sys;sys.stdout.write("
                                                "urllib.request.urlopen('" +
                                                    m_Base + path + "').read().decode())"});
        while (auto line = client.ReadLine(std::chrono::seconds(20)))
            out += *line + "\n";
        return out;
    }
    // The number a picture of a numbered stream holds.
    static int NumberOf(const Bytes& picture)
    {
        const std::string text(picture.begin(), picture.end());
        const size_t at = text.find("picture ");
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + 8, 8));
    }
    static Bytes Jpeg()
    {
        Bytes bytes{0xFF, 0xD8, 0xFF, 0xE0};
        for (int i = 0; i < 40; ++i)
            for (char c : std::string("picture"))
                bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0xFF);
        bytes.push_back(0xD9);
        return bytes;
    }

    Halyard::Test::TempDir m_Dir;
    std::unique_ptr<Halyard::Test::PipedChild> m_Server;
    std::string m_Base;
    std::string m_Secure;
};

TEST_F(WebcamHttpTest, SinglePicturesAndAStreamOnOneRequest)
{
    WebcamHttp http({});
    Bytes picture;
    ASSERT_TRUE(http.Connect(m_Base + "/single.jpg"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
        EXPECT_EQ(picture, Jpeg());
    }
    // A type with parameters is a JPEG.
    EXPECT_EQ(http.GetImageType(), ImageType::Jpeg);

    // Chunks that split the start marker, then the end marker, of every part.
    const size_t header = std::string("--frame\r\nContent-Type: image/jpeg\r\n\r\n").size();
    const std::string cuts =
        std::to_string(header + 1) + "," + std::to_string(header + Jpeg().size() - 1);
    ASSERT_TRUE(http.Connect(m_Base + "/stream?cuts=" + cuts));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
        EXPECT_EQ(picture, Jpeg()) << i;
        EXPECT_EQ(http.GetImageType(), ImageType::JpegStream);
    }
    // A picture not asked for is read and dropped; the next one is whole.
    EXPECT_EQ(Read(http, picture, false), WebcamHttp::Outcome::Dropped);
    EXPECT_TRUE(picture.empty());
    ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
    EXPECT_EQ(picture, Jpeg());

    // The camera counted a GET per single picture and one for the stream.
    http.Disconnect();
    const std::string counts = Get("/count");
    EXPECT_NE(counts.find("/single.jpg 3\n"), std::string::npos) << counts;
    EXPECT_NE(counts.find("/stream 1\n"), std::string::npos) << counts;
}

// A camera that sends faster than its pictures are asked for: the picture read is the newest
// that has come, not the one after the last read, which would lag further behind each time.
TEST_F(WebcamHttpTest, AStreamPictureAskedForLateIsTheNewest)
{
    WebcamHttp http({});
    Bytes picture;
    ASSERT_TRUE(http.Connect(m_Base + "/stream?numbered=1"));
    ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
    const int first = NumberOf(picture);
    ASSERT_GE(first, 1);
    // The camera sends on meanwhile; its pictures wait in the connection.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::stoi(Get("/sent")) < first + 20 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
    // At most the picture that had only begun, and the one after it, lie between.
    EXPECT_GE(NumberOf(picture), first + 19);
    // The next picture read at once is the one after it, whole.
    const int newest = NumberOf(picture);
    ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
    EXPECT_GT(NumberOf(picture), newest);
    EXPECT_EQ(picture.front(), 0xFF);
    EXPECT_EQ(picture.back(), 0xD9);
}

TEST_F(WebcamHttpTest, RefusalsNameTheirCauseWithoutTheCredentials)
{
    WebcamHttp http({});
    Bytes picture;
    EXPECT_FALSE(http.Connect("ftp://127.0.0.1/single.jpg"));
    EXPECT_FALSE(http.Connect("file:///etc/passwd"));
    EXPECT_FALSE(http.Connect("single.jpg"));

    ASSERT_TRUE(http.Connect(m_Base + "/missing"));
    EXPECT_EQ(Read(http, picture), WebcamHttp::Outcome::Failed);
    EXPECT_EQ(http.GetError(), "HTTP status 404");

    ASSERT_TRUE(http.Connect(m_Base + "/page.html"));
    EXPECT_EQ(Read(http, picture), WebcamHttp::Outcome::Failed);
    EXPECT_EQ(http.GetError(), "Webcam file type error: Expected image but received HTML");

    // Basic and Digest (MD5 and SHA-256) authentication with the credentials of the URL; the
    // plain URL goes without them. A second picture on the same handle authenticates again.
    for (const char* path : {"/basic.jpg", "/digest-md5.jpg", "/digest-sha256.jpg"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(http.Connect(Media::InsertCredentials(m_Base + path, "op", "pw")));
        EXPECT_EQ(http.GetPlainUrl(), m_Base + path);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
            EXPECT_EQ(picture, Jpeg());
        }
        ASSERT_TRUE(http.Connect(Media::InsertCredentials(m_Base + path, "op", "wrong")));
        EXPECT_EQ(Read(http, picture), WebcamHttp::Outcome::Failed);
        EXPECT_EQ(http.GetError(), "HTTP status 401");
        EXPECT_EQ(http.GetPlainUrl().find("wrong"), std::string::npos);
    }

    // A camera whose certificate nothing vouches for is refused.
    ASSERT_TRUE(http.Connect(m_Secure + "/single.jpg"));
    EXPECT_EQ(Read(http, picture), WebcamHttp::Outcome::Failed);
    EXPECT_TRUE(picture.empty());
    EXPECT_NE(http.GetError().find("certificate"), std::string::npos) << http.GetError();

    // A redirect to the picture is followed.
    ASSERT_TRUE(http.Connect(m_Base + "/redirect"));
    ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
    EXPECT_EQ(picture, Jpeg());
}

TEST_F(WebcamHttpTest, StalledAndEndlessStreamsFailAndAnAbortEndsARead)
{
    WebcamHttp::Limits limits;
    limits.stall = std::chrono::milliseconds(300);
    WebcamHttp http(limits);
    Bytes picture;
    ASSERT_TRUE(http.Connect(m_Base + "/stall"));
    EXPECT_EQ(Read(http, picture), WebcamHttp::Outcome::Failed);
    EXPECT_EQ(http.GetError(), "no data for 300 ms");

    ASSERT_TRUE(http.Connect(m_Base + "/endless"));
    size_t written = 0;
    EXPECT_EQ(http.ReadFrame(true, [&](std::span<const uint8_t> b) { written += b.size(); }),
              WebcamHttp::Outcome::Failed);
    EXPECT_EQ(http.GetError(), "stream picture larger than 32 MiB");

    WebcamHttp slow({});
    ASSERT_TRUE(slow.Connect(m_Base + "/stall"));
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        slow.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(slow, picture), WebcamHttp::Outcome::Failed);
    aborter.join();
    EXPECT_EQ(slow.GetError(), "aborted");
    // Far below the stall limit of 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Pictures that come back to back without part headers are cut by their markers as the parts of
// a stream with headers are.
TEST_F(WebcamHttpTest, AStreamWithoutPartHeadersIsCutByItsMarkers)
{
    WebcamHttp http({});
    Bytes picture;
    ASSERT_TRUE(http.Connect(m_Base + "/stream?headers=0&numbered=1&rate=200"));
    int last = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Read(http, picture), WebcamHttp::Outcome::Picture) << http.GetError();
        ASSERT_GE(picture.size(), 4u);
        EXPECT_EQ(picture.front(), 0xFF);
        EXPECT_EQ(picture[1], 0xD8);
        EXPECT_EQ(picture[picture.size() - 2], 0xFF);
        EXPECT_EQ(picture.back(), 0xD9);
        EXPECT_GT(NumberOf(picture), last);
        last = NumberOf(picture);
    }
}

// A stream that gives no picture ends the read with its own message: at the picture limit when
// its bytes hold no picture, at the time-out when bytes trickle in without one; the time-out
// counts every byte, headers too, and says "no data" only when nothing came.
TEST_F(WebcamHttpTest, AStreamWithoutAPictureEndsWithinItsLimits)
{
    struct Case
    {
        const char* path;
        std::chrono::milliseconds stall;
        std::string error;
        std::chrono::seconds within;
    };
    const Case cases[] = {
        {"/garbage", std::chrono::milliseconds(10000), "no picture in the stream",
         std::chrono::seconds(8)},
        {"/trickle", std::chrono::milliseconds(2500), "no picture in the stream",
         std::chrono::seconds(8)},
        {"/stall", std::chrono::milliseconds(300), "no data for 300 ms", std::chrono::seconds(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WebcamHttp::Limits limits;
        limits.stall = c.stall;
        WebcamHttp http(limits);
        Bytes picture;
        ASSERT_TRUE(http.Connect(m_Base + c.path));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Read(http, picture), WebcamHttp::Outcome::Failed);
        EXPECT_EQ(http.GetError(), c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.within);
        EXPECT_TRUE(picture.empty());
    }
}

} // namespace
