// What the webcam's HTTP access makes of a camera's answer: the picture kind its Content-Type
// names, the JPEG pictures cut out of a multipart stream by their start and end markers, the
// credentials a URL carries, and the name a capture is written under. No I/O here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Media {

enum class ImageType : uint8_t
{
    None = 0,
    Bmp = 1,
    Jpeg = 2,
    Png = 3,
    JpegStream = 4,
};

// The picture kind of a Content-Type, compared by its media type without parameters
// ("image/jpeg; charset=binary" is a JPEG). None for a type that is no picture; subType then
// holds what the camera sent instead (for the message).
ImageType ImageTypeOf(const std::string& contentType, std::string* subType = nullptr);

// The extension a capture of that kind gets when its name has none.
const char* ExtensionOf(ImageType type);
// The capture's file name: the kind's extension appended when the last part of the name has no
// dot.
std::string CaptureName(const std::string& name, ImageType type);

struct UrlCredentials
{
    // The URL without the user name and password: the one messages and logs name.
    std::string plainUrl;
    std::string userName;
    std::string password;
};
// Splits "scheme://user:password@host/path" into its parts; none for a URL without "/".
std::optional<UrlCredentials> SplitCredentials(const std::string& url);
// Puts the user name and password in front of the host, after "://" (http and https alike);
// the URL unchanged without a user name or without "://".
std::string InsertCredentials(const std::string& url, const std::string& userName,
                              const std::string& password);

// Cuts JPEG pictures out of a multipart stream, with or without part headers: bytes before a
// picture's start marker (the part's boundary and headers, if any) are dropped, the picture goes to
// the sink up to and including its end marker, and what follows in the chunk is kept for the next
// picture. Markers split across two chunks are found.
class JpegStreamScanner
{
public:
    // A stream without end markers is refused past this size, and one whose bytes hold no start
    // marker past as many bytes.
    static constexpr std::size_t MaxFrameBytes = 32u * 1024u * 1024u;
    enum class Result
    {
        // The chunk is used up; the picture goes on in the next one.
        NeedMore,
        // The picture ended in the chunk; the rest waits in Carry().
        Complete,
        // The picture grew beyond MaxFrameBytes.
        TooLarge,
        // More than MaxFrameBytes came without a picture's start.
        NoPicture,
    };
    using Sink = std::function<void(std::span<const uint8_t>)>;

    // Feeds the next chunk of the stream to the current picture.
    Result Feed(std::span<const uint8_t> chunk, const Sink& sink);
    // The bytes after the last complete picture's end marker; the next picture starts with them
    // (feed them before reading more).
    std::vector<uint8_t> TakeCarry();
    bool HasCarry() const { return !m_Carry.empty(); }
    // Bytes of the current picture written so far.
    std::size_t FrameBytes() const { return m_Count; }
    // Starts over (a new request).
    void Reset();

private:
    void Emit(std::span<const uint8_t> bytes, const Sink& sink);

    bool m_InFrame = false;
    // Bytes dropped since the last picture while looking for the next one's start.
    std::size_t m_Skipped = 0;
    // The chunk before ended in 0xFF (a marker may go on in this one).
    bool m_PendingFF = false;
    std::size_t m_Count = 0;
    std::vector<uint8_t> m_Carry;
};

} // namespace Media
