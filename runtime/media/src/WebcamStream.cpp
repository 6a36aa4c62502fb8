/*
 * Works out what a camera sends and cuts its pictures out of the byte stream. The free functions
 * read the content type, name captured files, and take the credentials out of an address or put
 * them in. JpegStreamScanner is fed chunks of any size, passes a picture's bytes on to a sink and
 * keeps its place between calls, so a marker may be split across two chunks. After Complete, the
 * bytes behind the picture wait in the carry, and the caller has to take them and feed them again.
 */
#include <media/WebcamStream.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace Media {

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A JPEG picture opens with FF D8 and closes with FF D9; the scanner looks at nothing else in it.
constexpr uint8_t Marker = 0xFF;
constexpr uint8_t StartByte = 0xD8;
constexpr uint8_t EndByte = 0xD9;

} // namespace

// Case and parameters do not matter: "image/jpeg; q=1" is cut at the semicolon and gives "JPEG". A
// type without a slash, an empty one included, counts as a JPEG. subType is written only when None
// comes back, in upper case, so "text/html" leaves "HTML" for the error text.
ImageType ImageTypeOf(const std::string& contentType, std::string* subType)
{
    const std::string upper = Upper(contentType);
    if (upper.find("MULTIPART/X-MIXED-REPLACE") != std::string::npos)
        return ImageType::JpegStream;
    const std::string media = Trim(upper.substr(0, upper.find(';')));
    const auto slash = media.rfind('/');
    if (slash == std::string::npos)
        return ImageType::Jpeg;
    const std::string sub = media.substr(slash + 1);
    if (sub == "BMP")
        return ImageType::Bmp;
    if (sub == "JPG" || sub == "JPEG" || sub == "CGI")
        return ImageType::Jpeg;
    if (sub == "PNG")
        return ImageType::Png;
    if (subType != nullptr)
        *subType = sub;
    return ImageType::None;
}

const char* ExtensionOf(ImageType type)
{
    switch (type) {
    case ImageType::Bmp:
        return ".BMP";
    case ImageType::Jpeg:
    case ImageType::JpegStream:
        return ".JPG";
    case ImageType::Png:
        return ".PNG";
    case ImageType::None:
        break;
    }
    return "";
}

std::string CaptureName(const std::string& name, ImageType type)
{
    const auto separator = name.find_last_of("/\\");
    const auto dot = name.rfind('.');
    // A dot in a folder name is no extension: "/a.b/shot" has its last dot before its last
    // separator and becomes "/a.b/shot.JPG" for a JPEG.
    const bool hasExtension =
        dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return hasExtension ? name : name + ExtensionOf(type);
}

std::optional<UrlCredentials> SplitCredentials(const std::string& url)
{
    UrlCredentials out{url, {}, {}};
    const auto a = out.plainUrl.find('/');
    if (a == std::string::npos)
        return std::nullopt;
    const std::size_t from = a + 2;
    if (from > out.plainUrl.size() || out.plainUrl.find('@', a + 1) == std::string::npos)
        return out;
    // The credentials stand between "//" and the first "@" of the host part.
    const auto at = out.plainUrl.find('@', from);
    const auto hostEnd = out.plainUrl.find('/', from);
    if (at == std::string::npos || (hostEnd != std::string::npos && hostEnd < at))
        return out;
    const std::string credentials = out.plainUrl.substr(from, at - from);
    const auto colon = credentials.find(':');
    out.userName = credentials.substr(0, colon);
    if (colon != std::string::npos)
        out.password = credentials.substr(colon + 1);
    out.plainUrl.erase(from, at - from + 1);
    return out;
}

std::string InsertCredentials(const std::string& url, const std::string& userName,
                              const std::string& password)
{
    const auto scheme = url.find("://");
    if (userName.empty() || scheme == std::string::npos)
        return url;
    const std::size_t host = scheme + 3;
    return url.substr(0, host) + userName + ":" + password + "@" + url.substr(host);
}

// Bytes count even without a sink, so the size limit also holds for pictures that are dropped.
void JpegStreamScanner::Emit(std::span<const uint8_t> bytes, const Sink& sink)
{
    if (bytes.empty())
        return;
    m_Count += bytes.size();
    if (sink)
        sink(bytes);
}

// Ends at most one picture per call. Fed FF D8 01 FF and then D9 41, the first call emits four
// bytes and remembers the last FF; the second emits D9, returns Complete and carries 41.
JpegStreamScanner::Result JpegStreamScanner::Feed(std::span<const uint8_t> chunk, const Sink& sink)
{
    std::size_t i = 0;
    const std::size_t n = chunk.size();
    if (!m_InFrame) {
        // Looking for the start marker; what lies before it is the part's boundary and headers.
        std::size_t start = n;
        const bool split = m_PendingFF && n > 0 && chunk[0] == StartByte;
        // The FF closed the chunk before and was not emitted then, so it is written here from a
        // constant.
        if (split) {
            static constexpr uint8_t First = Marker;
            Emit(std::span<const uint8_t>(&First, 1), sink);
            start = 0;
        } else {
            for (std::size_t k = 0; k + 1 < n; ++k) {
                if (chunk[k] == Marker && chunk[k + 1] == StartByte) {
                    start = k;
                    break;
                }
            }
        }
        // Cleared before the picture is searched, or the FF of a split start marker would pair
        // with a following D9 as an end marker.
        m_PendingFF = false;
        if (start == n) {
            m_PendingFF = n > 0 && chunk[n - 1] == Marker;
            // The count runs over chunks, so an answer that holds no start marker ends in
            // NoPicture instead of being read forever.
            m_Skipped += n;
            return m_Skipped > MaxFrameBytes ? Result::NoPicture : Result::NeedMore;
        }
        m_Skipped = 0;
        m_InFrame = true;
        i = start;
        // The start marker's two bytes are part of the picture (one of them already written
        // when it was split).
        const std::size_t markerEnd = split ? 1 : start + 2;
        Emit(chunk.subspan(i, markerEnd - i), sink);
        i = markerEnd;
    }
    // In the picture: up to its end marker.
    if (m_PendingFF && i < n && chunk[i] == EndByte) {
        Emit(chunk.subspan(i, 1), sink);
        i += 1;
    } else {
        // The end marker may close the chunk: pictures that come back to back without part
        // headers end so.
        std::optional<std::size_t> end;
        for (std::size_t k = i; k + 1 < n; ++k) {
            if (chunk[k] == Marker && chunk[k + 1] == EndByte) {
                end = k + 2;
                break;
            }
        }
        if (!end) {
            Emit(chunk.subspan(i), sink);
            m_PendingFF = n > i && chunk[n - 1] == Marker;
            // The limit is checked after the bytes are emitted: on TooLarge the sink already holds
            // part of the picture.
            return m_Count > MaxFrameBytes ? Result::TooLarge : Result::NeedMore;
        }
        Emit(chunk.subspan(i, *end - i), sink);
        i = *end;
    }
    m_PendingFF = false;
    m_InFrame = false;
    m_Carry.assign(chunk.begin() + static_cast<std::ptrdiff_t>(i), chunk.end());
    const bool tooLarge = m_Count > MaxFrameBytes;
    m_Count = 0;
    return tooLarge ? Result::TooLarge : Result::Complete;
}

std::vector<uint8_t> JpegStreamScanner::TakeCarry()
{
    return std::exchange(m_Carry, {});
}

// Needed before a new answer is fed, or a half marker or an open picture of the old one would run
// on into it.
void JpegStreamScanner::Reset()
{
    m_Skipped = 0;
    m_InFrame = false;
    m_PendingFF = false;
    m_Count = 0;
    m_Carry.clear();
}

} // namespace Media
