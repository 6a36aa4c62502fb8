#include <media/WebcamHttp.h>

#include <util/TcpProbe.h>

#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

namespace Media {

namespace {

void EnsureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int OnSocket(void* self, curl_socket_t socket, curlsocktype)
{
    static_cast<WebcamHttp*>(self)->TakeSocket(socket);
    return CURL_SOCKOPT_OK;
}

int OnCloseSocket(void* self, curl_socket_t socket)
{
    static_cast<WebcamHttp*>(self)->DropSocket(socket);
    return close(socket);
}

bool IsHttpScheme(const std::string& url)
{
    std::string lower = url.substr(0, url.find(':'));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return url.find(':') != std::string::npos && (lower == "http" || lower == "https");
}

} // namespace

struct WebcamHttp::Curl
{
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    ~Curl()
    {
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle(multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
    }
};

WebcamHttp::WebcamHttp(Limits limits) : m_Limits(limits)
{
    EnsureCurl();
}

WebcamHttp::~WebcamHttp()
{
    Disconnect();
}

bool WebcamHttp::Connect(const std::string& url)
{
    Disconnect();
    const std::optional<UrlCredentials> parts = SplitCredentials(url);
    m_PlainUrl = parts ? parts->plainUrl : url;
    if (!parts || !IsHttpScheme(url)) {
        m_Error = "no http or https address";
        return false;
    }
    m_UserName = parts->userName;
    m_Password = parts->password;
    m_Curl = std::make_unique<Curl>();
    m_Curl->multi = curl_multi_init();
    m_Curl->easy = curl_easy_init();
    if (m_Curl->multi == nullptr || m_Curl->easy == nullptr) {
        m_Curl.reset();
        m_Error = "no HTTP client";
        return false;
    }
    CURL* easy = m_Curl->easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_PlainUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects);
    // Credentials stay with the camera's own host when it redirects.
    curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_Limits.connect.count()));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebcamHttp::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // The connection's socket, for the count of every byte it received.
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &OnSocket);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    if (!m_UserName.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_UserName.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_Password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
    m_Type = ImageType::None;
    m_Error.clear();
    return true;
}

void WebcamHttp::Disconnect()
{
    Stop();
    m_Curl.reset();
    m_Type = ImageType::None;
}

void WebcamHttp::Abort()
{
    m_Abort = true;
    // The handles live as long as the read that uses them; a wake-up of a multi handle is safe
    // from another thread.
    if (m_Curl && m_Curl->multi != nullptr)
        curl_multi_wakeup(m_Curl->multi);
}

bool WebcamHttp::Start()
{
    m_HeadersChecked = false;
    m_Refused = false;
    m_Bytes = 0;
    m_Pending.clear();
    m_Scanner.Reset();
    m_LastData = std::chrono::steady_clock::now();
    m_Running = curl_multi_add_handle(m_Curl->multi, m_Curl->easy) == CURLM_OK;
    return m_Running;
}

void WebcamHttp::Stop()
{
    if (m_Running && m_Curl)
        curl_multi_remove_handle(m_Curl->multi, m_Curl->easy);
    m_Running = false;
    m_Pending.clear();
}

WebcamHttp::Outcome WebcamHttp::Fail(const std::string& reason)
{
    if (m_Error.empty())
        m_Error = reason;
    Stop();
    return Outcome::Failed;
}

// Every byte the camera's connection received counts, the answer's headers and a header line
// that has not ended included: a camera that sends slowly is not silent.
void WebcamHttp::NoteSocketBytes()
{
    const std::optional<uint64_t> received = Tiller::Utility::TcpBytesReceived(m_Socket);
    if (!received || *received == m_SocketBytes)
        return;
    m_SocketBytes = *received;
    m_LastData = std::chrono::steady_clock::now();
    m_ReadBytes += 1;
}

void WebcamHttp::TakeSocket(int socket)
{
    m_Socket = socket;
    m_SocketBytes = 0;
}

void WebcamHttp::DropSocket(int socket)
{
    if (m_Socket == socket)
        m_Socket = -1;
}

size_t WebcamHttp::OnData(char* data, size_t size, size_t count, void* self)
{
    return static_cast<WebcamHttp*>(self)->Take(reinterpret_cast<const uint8_t*>(data),
                                                size * count);
}

bool WebcamHttp::CheckHeaders()
{
    if (m_HeadersChecked)
        return !m_Refused;
    m_HeadersChecked = true;
    long status = 0;
    curl_easy_getinfo(m_Curl->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        m_Error = "HTTP status " + std::to_string(status);
        m_Refused = true;
        return false;
    }
    char* contentType = nullptr;
    curl_easy_getinfo(m_Curl->easy, CURLINFO_CONTENT_TYPE, &contentType);
    std::string sub;
    m_Type = ImageTypeOf(contentType != nullptr ? contentType : "", &sub);
    if (m_Type == ImageType::None) {
        m_Error = "Webcam file type error: Expected image but received " + sub;
        m_Refused = true;
        return false;
    }
    return true;
}

size_t WebcamHttp::Take(const uint8_t* data, size_t size)
{
    if (!CheckHeaders())
        return 0;
    m_LastData = std::chrono::steady_clock::now();
    m_ReadBytes += size;
    m_Taken += size;
    const std::span<const uint8_t> chunk(data, size);
    if (m_Type != ImageType::JpegStream) {
        m_Bytes += size;
        if (m_Bytes > JpegStreamScanner::MaxFrameBytes) {
            m_Error = "picture larger than 32 MiB";
            m_Refused = true;
            return 0;
        }
        if (m_Wanted && m_Sink != nullptr && *m_Sink)
            (*m_Sink)(chunk);
        m_Written = m_Written || (m_Wanted && size > 0);
        return size;
    }
    if (m_Complete) {
        m_Pending.insert(m_Pending.end(), chunk.begin(), chunk.end());
        return size;
    }
    static const Sink none;
    const auto result = m_Scanner.Feed(chunk, m_Wanted && m_Sink != nullptr ? *m_Sink : none);
    if (result == JpegStreamScanner::Result::TooLarge) {
        m_Error = "stream picture larger than 32 MiB";
        m_Refused = true;
        return 0;
    }
    if (result == JpegStreamScanner::Result::NoPicture) {
        m_Error = NoPictureText;
        m_Refused = true;
        return 0;
    }
    if (result == JpegStreamScanner::Result::Complete) {
        m_Complete = true;
        m_Pending = m_Scanner.TakeCarry();
    }
    return size;
}

void WebcamHttp::FeedPending()
{
    while (!m_Pending.empty() && !m_Complete) {
        std::vector<uint8_t> pending = std::exchange(m_Pending, {});
        Take(pending.data(), pending.size());
    }
}

// A camera that sends faster than its pictures are asked for fills the connection's buffers, and
// the picture read next would be seconds old: what has come whole is dropped, so that the
// picture asked for is the newest, at most one picture period late. A picture that has only
// begun is read to its end and dropped as well, since its start went nowhere.
void WebcamHttp::DropWaitingPictures()
{
    static const Sink none;
    m_Wanted = false;
    m_Sink = &none;
    // Bounded: a camera sending without end never keeps the read here.
    for (int round = 0; round < 10000; ++round) {
        m_Complete = false;
        FeedPending();
        if (m_Complete)
            continue;
        const uint64_t before = m_Taken;
        int running = 0;
        if (curl_multi_perform(m_Curl->multi, &running) != CURLM_OK || m_Taken == before ||
            m_Refused)
            break;
    }
    // The rest of a picture that has begun is waited for by the read, which then starts at the
    // next picture.
    m_Complete = false;
    if (m_Scanner.FrameBytes() == 0)
        return;
    const auto end = std::chrono::steady_clock::now() + m_Limits.stall;
    while (!m_Complete && !m_Refused && std::chrono::steady_clock::now() < end && !m_Abort.load()) {
        int running = 0;
        if (curl_multi_perform(m_Curl->multi, &running) != CURLM_OK || running == 0)
            break;
        if (!m_Complete)
            curl_multi_poll(m_Curl->multi, nullptr, 0, 50, nullptr);
    }
}

WebcamHttp::Outcome WebcamHttp::ReadFrame(bool wanted, const Sink& sink)
{
    m_Error.clear();
    if (!m_Curl)
        return Fail("not connected");
    m_Wanted = wanted;
    m_Sink = &sink;
    m_Complete = false;
    m_Written = false;
    if (m_Abort.exchange(false))
        return Fail("aborted");
    if (!m_Running || m_Type != ImageType::JpegStream) {
        Stop();
        if (!Start())
            return Fail("the request does not start");
    }
    if (wanted && m_Type == ImageType::JpegStream) {
        DropWaitingPictures();
        m_Wanted = true;
        m_Sink = &sink;
        m_Complete = false;
    }
    // A stream picture may lie whole in what came after the last one.
    FeedPending();
    const auto start = std::chrono::steady_clock::now();
    m_LastData = start;
    m_ReadBytes = 0;
    while (!m_Complete) {
        int running = 0;
        if (curl_multi_perform(m_Curl->multi, &running) != CURLM_OK)
            return Fail("the transfer failed");
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_Curl->multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const CURLcode code = message->data.result;
            // An answer without a body (a refusal of the credentials) never reached Take.
            if (m_Refused || (code == CURLE_OK && !CheckHeaders()))
                return Fail(m_Error);
            if (code != CURLE_OK)
                return Fail(curl_easy_strerror(code));
            if (m_Type == ImageType::JpegStream && !m_Complete)
                return Fail("the stream ended");
            if (m_Type != ImageType::JpegStream) {
                m_Complete = true;
                Stop();
            }
        }
        if (m_Complete)
            break;
        if (m_Abort.exchange(false))
            return Fail("aborted");
        NoteSocketBytes();
        const auto now = std::chrono::steady_clock::now();
        if (now - m_LastData > m_Limits.stall)
            return Fail("no data for " + std::to_string(m_Limits.stall.count()) + " ms");
        // Bytes that trickle in keep the stall away, but a stream (or an answer whose headers
        // have not ended) must give its picture within twice the time-out.
        if (m_ReadBytes != 0 && now - start > 2 * m_Limits.stall &&
            (m_Type == ImageType::JpegStream || !m_HeadersChecked))
            return Fail(NoPictureText);
        curl_multi_poll(m_Curl->multi, nullptr, 0, 50, nullptr);
    }
    m_Sink = nullptr;
    if (m_Type != ImageType::JpegStream && m_Bytes == 0)
        return Fail("an empty picture");
    return wanted ? Outcome::Picture : Outcome::Dropped;
}

} // namespace Media
