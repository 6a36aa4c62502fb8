/*
 * Checks the webcam code that needs no camera: cutting JPEG pictures out of a byte stream, telling
 * a picture's kind from its content type, splitting and inserting URL credentials, and naming
 * capture files. The cutting tests build a stream from Picture and Part, and Scan feeds it in
 * chunks that end at chosen offsets, so the same bytes must give the same pictures wherever a
 * chunk ends. The two limit tests feed the scanner directly and watch its result and the bytes it
 * hands to the sink. The remaining tests call free functions of Media and share no state.
 */
#include <media/WebcamStream.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Media::ImageType;
using Media::JpegStreamScanner;

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A picture: start marker, a body, end marker.
Bytes Picture(const std::string& body)
{
    Bytes bytes{0xFF, 0xD8};
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
}

// The header takes 56 bytes and a line break follows the picture. Content-Length says 9 whatever
// the body, while Picture("one") has 7 bytes and Picture("second") 10, so a scanner that cut by it
// would fail these tests.
Bytes Part(const std::string& body)
{
    Bytes bytes = Of("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 9\r\n\r\n");
    const Bytes picture = Picture(body);
    bytes.insert(bytes.end(), picture.begin(), picture.end());
    const Bytes tail = Of("\r\n");
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The pictures the scanner cuts out of the stream sent in chunks that end at the offsets.
std::vector<Bytes> Scan(const Bytes& stream, const std::vector<size_t>& cuts)
{
    JpegStreamScanner scanner;
    // The last entry is the picture being filled. The sink looks up back() on each call, so it
    // moves on with every emplace_back below.
    std::vector<Bytes> pictures(1);
    const auto sink = [&](std::span<const uint8_t> bytes) {
        pictures.back().insert(pictures.back().end(), bytes.begin(), bytes.end());
    };
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    // The stream's end closes the last chunk, so an empty list of cuts means one chunk. Cuts must
    // ascend and stay within the stream, since neighbours become an iterator range.
    ends.push_back(stream.size());
    for (const size_t to : ends) {
        Bytes chunk(stream.begin() + static_cast<std::ptrdiff_t>(from),
                    stream.begin() + static_cast<std::ptrdiff_t>(to));
        from = to;
        // Every complete picture leaves its rest for the next, which uses it before reading.
        while (scanner.Feed(chunk, sink) == JpegStreamScanner::Result::Complete) {
            pictures.emplace_back();
            chunk = scanner.TakeCarry();
        }
    }
    // Drops the entry opened after the last complete picture, with whatever an unfinished picture
    // left in it.
    pictures.pop_back();
    return pictures;
}

TEST(JpegStreamScanner, CutsPicturesFromTheirStartToTheirEndMarker)
{
    Bytes stream = Part("one");
    const Bytes second = Part("second");
    stream.insert(stream.end(), second.begin(), second.end());
    const std::vector<Bytes> expected{Picture("one"), Picture("second")};
    // 65 bytes of part less 7 of picture and 2 of line break: the picture starts at offset 56.
    const size_t firstStart = Part("one").size() - Picture("one").size() - 2;
    ASSERT_EQ(stream[firstStart], 0xFF);
    ASSERT_EQ(stream[firstStart + 1], 0xD8);
    struct Case
    {
        const char* what;
        std::vector<size_t> cuts;
    };
    // 56 + 2 + 3 = 61. The cuts below thus fall at 57, between 0xFF and 0xD8, at 62, between 0xFF
    // and 0xD9, and at 81, which is 16 bytes into the second part's headers, as that part begins
    // at 65.
    const size_t firstEnd = firstStart + 2 + 3; // the 0xFF of the end marker
    const Case cases[] = {
        {"the whole stream in one chunk: the rest starts the next picture", {}},
        {"the start marker split", {firstStart + 1}},
        {"the end marker split", {firstEnd + 1}},
        {"a chunk per byte",
         [&] {
             std::vector<size_t> all;
             for (size_t i = 1; i < stream.size(); ++i)
                 all.push_back(i);
             return all;
         }()},
        {"the second part's headers in the first picture's chunk", {firstEnd + 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(stream, c.cuts), expected) << c.what;
}

// The limit is checked per chunk: the sink may get more than MaxFrameBytes, but by no more than
// the chunk that passed it.
TEST(JpegStreamScanner, AStreamWithoutEndMarkersIsRefusedPastItsLimit)
{
    JpegStreamScanner scanner;
    size_t written = 0;
    const auto sink = [&](std::span<const uint8_t> bytes) { written += bytes.size(); };
    Bytes chunk(1024 * 1024, 0x11);
    chunk[0] = 0xFF;
    chunk[1] = 0xD8;
    EXPECT_EQ(scanner.Feed(chunk, sink), JpegStreamScanner::Result::NeedMore);
    // Without the start marker the same chunk now goes on with the picture already open.
    chunk[0] = chunk[1] = 0x11;
    JpegStreamScanner::Result result = JpegStreamScanner::Result::NeedMore;
    // Forty feeds of 1 MiB bound the loop, so a scanner that never refuses fails the test instead
    // of hanging it.
    for (int i = 0; i < 40 && result == JpegStreamScanner::Result::NeedMore; ++i)
        result = scanner.Feed(chunk, sink);
    EXPECT_EQ(result, JpegStreamScanner::Result::TooLarge);
    EXPECT_GT(written, JpegStreamScanner::MaxFrameBytes);
    EXPECT_LE(written, JpegStreamScanner::MaxFrameBytes + chunk.size());
}

// Pictures back to back without part headers, each in a chunk of its own that ends with its end
// marker, as a camera without part headers sends them.
TEST(JpegStreamScanner, CutsPicturesThatComeWithoutPartHeaders)
{
    Bytes stream = Picture("one");
    const Bytes second = Picture("second");
    stream.insert(stream.end(), second.begin(), second.end());
    const std::vector<Bytes> expected{Picture("one"), Picture("second")};
    EXPECT_EQ(Scan(stream, {Picture("one").size()}), expected) << "a chunk per picture";
    EXPECT_EQ(Scan(stream, {}), expected) << "one chunk";
}

TEST(JpegStreamScanner, BytesWithoutAPictureAreRefusedPastTheLimit)
{
    JpegStreamScanner scanner;
    size_t written = 0;
    const auto sink = [&](std::span<const uint8_t> bytes) { written += bytes.size(); };
    // Each 0xFF could be the first half of a start marker, yet 0xD8 never follows, not even across
    // two chunks.
    const Bytes chunk(1024 * 1024, 0xFF);
    JpegStreamScanner::Result result = JpegStreamScanner::Result::NeedMore;
    int chunks = 0;
    for (; chunks < 40 && result == JpegStreamScanner::Result::NeedMore; ++chunks)
        result = scanner.Feed(chunk, sink);
    EXPECT_EQ(result, JpegStreamScanner::Result::NoPicture);
    // The count includes the feed that was refused: 32 chunks of 1 MiB still ask for more, the
    // 33rd ends it. Nothing reaches the sink, as no picture has begun.
    EXPECT_EQ(chunks, 33);
    EXPECT_EQ(written, 0u);
}

// Case and parameters do not matter, and a bare "jpeg" without a main type counts too. "image/cgi"
// is taken as a JPEG, "application/x-cgi" is not.
TEST(WebcamContentType, NamesThePictureKindByItsMediaType)
{
    struct Case
    {
        const char* type;
        ImageType expected;
    };
    const Case cases[] = {
        {"image/jpeg", ImageType::Jpeg},
        {"image/jpeg; charset=binary", ImageType::Jpeg},
        {"IMAGE/JPG", ImageType::Jpeg},
        {"application/x-cgi", ImageType::None},
        {"image/cgi", ImageType::Jpeg},
        {"image/png", ImageType::Png},
        {"image/bmp", ImageType::Bmp},
        {"jpeg", ImageType::Jpeg},
        {"multipart/x-mixed-replace; boundary=frame", ImageType::JpegStream},
        {"text/html; charset=utf-8", ImageType::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Media::ImageTypeOf(c.type), c.expected) << c.type;
    std::string sub;
    // For a type that is no picture, the second argument receives the subtype in capitals and
    // without parameters, ready for an error message.
    EXPECT_EQ(Media::ImageTypeOf("text/html; charset=utf-8", &sub), ImageType::None);
    EXPECT_EQ(sub, "HTML");
}

TEST(WebcamCredentials, SplitAndInsertForHttpAndHttps)
{
    // The first colon ends the user name, so a password may hold colons itself.
    const auto split = Media::SplitCredentials("http://admin:s3cr:et@cam.local:8080/video.cgi");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->plainUrl, "http://cam.local:8080/video.cgi");
    EXPECT_EQ(split->userName, "admin");
    EXPECT_EQ(split->password, "s3cr:et");
    // An @ in the path does not end credentials; the URL comes back whole with an empty user name.
    const auto plain = Media::SplitCredentials("http://cam.local/a@b.jpg");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->plainUrl, "http://cam.local/a@b.jpg");
    EXPECT_TRUE(plain->userName.empty());
    EXPECT_FALSE(Media::SplitCredentials("cam.local"));

    EXPECT_EQ(Media::InsertCredentials("HTTPS://cam.local/snap.jpg", "op", "pw"),
              "HTTPS://op:pw@cam.local/snap.jpg");
    EXPECT_EQ(Media::InsertCredentials("http://cam.local/snap.jpg", "op", "pw"),
              "http://op:pw@cam.local/snap.jpg");
    // Without a user name the URL stays as it is, even when a password is given.
    EXPECT_EQ(Media::InsertCredentials("http://cam.local/snap.jpg", "", "pw"),
              "http://cam.local/snap.jpg");
    const auto back =
        Media::SplitCredentials(Media::InsertCredentials("https://cam.local/snap.jpg", "op", "pw"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->plainUrl, "https://cam.local/snap.jpg");
    EXPECT_EQ(back->password, "pw");
}

// A dot in a folder's name is no extension, and an extension already there stays even if it does
// not fit the kind. A stream's pictures are saved as single JPEGs, hence .JPG.
TEST(WebcamCapture, TheKindsExtensionOnlyWithoutOne)
{
    EXPECT_EQ(Media::CaptureName("shots/one", ImageType::Png), "shots/one.PNG");
    EXPECT_EQ(Media::CaptureName("shots.d/one", ImageType::Png), "shots.d/one.PNG");
    EXPECT_EQ(Media::CaptureName("shots\\one.jpg", ImageType::Png), "shots\\one.jpg");
    EXPECT_EQ(Media::CaptureName("one", ImageType::JpegStream), "one.JPG");
    EXPECT_EQ(Media::CaptureName("one", ImageType::Bmp), "one.BMP");
}

} // namespace
