// The webcam's HTTP access over libcurl: one camera URL (http or https only), single pictures
// with a GET each on a reused handle, or one multipart stream kept open between pictures.
// Certificates are verified against the system's store; credentials go to libcurl apart from
// the URL (Basic or Digest as the camera asks) and never to another host after a redirect. The
// read runs on the caller's thread (the webcam worker); Abort ends it from any thread at once.
#pragma once

#include <media/WebcamStream.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Media {

class WebcamHttp
{
public:
    struct Limits
    {
        // To connect, and the longest time without a byte of the answer (or, for a stream, without
        // a picture while its bytes come, twice that).
        std::chrono::milliseconds connect{10000};
        std::chrono::milliseconds stall{10000};
    };
    enum class Outcome
    {
        // The picture went to the sink.
        Picture,
        // Read and dropped (not asked for).
        Dropped,
        Failed,
    };
    using Sink = JpegStreamScanner::Sink;
    static constexpr const char* UserAgent = "WebCamAgent";
    // The error of a read whose bytes gave no picture: past the picture limit of bytes, or,
    // while bytes came, past twice the stall time-out.
    static constexpr const char* NoPictureText = "no picture in the stream";
    static constexpr long MaxRedirects = 5;

    explicit WebcamHttp(Limits limits);
    ~WebcamHttp();
    WebcamHttp(const WebcamHttp&) = delete;
    WebcamHttp& operator=(const WebcamHttp&) = delete;

    // Takes the URL (it may carry "user:password@" before the host); false for a URL that is no
    // http or https address.
    bool Connect(const std::string& url);
    void Disconnect();
    // The URL without its credentials: the one that messages name.
    const std::string& GetPlainUrl() const { return m_PlainUrl; }
    ImageType GetImageType() const { return m_Type; }
    // Reads one picture; when wanted its bytes go to the sink. After a failure GetError says
    // why (never with the credentials) and the next read starts a new request.
    Outcome ReadFrame(bool wanted, const Sink& sink);
    const std::string& GetError() const { return m_Error; }
    // Ends a read in progress as failed (or the next one); from any thread, while the access is
    // connected.
    void Abort();

    // For libcurl's socket callbacks: the connection's socket is made, or closed.
    void TakeSocket(int socket);
    void DropSocket(int socket);

private:
    struct Curl;
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    // Bytes that reached the connection, headers too, keep the stall time-out away.
    void NoteSocketBytes();

    size_t Take(const uint8_t* data, size_t size);
    // The status and the type of the answer, once; false (with the error) when it is refused.
    bool CheckHeaders();
    bool Start();
    void Stop();
    // Feeds what came after the last stream picture until a picture is complete or it is used up.
    void FeedPending();
    // Drops the stream pictures that have come whole and are waiting, without waiting for more.
    void DropWaitingPictures();
    Outcome Fail(const std::string& reason);

    Limits m_Limits;
    std::unique_ptr<Curl> m_Curl;
    std::string m_PlainUrl;
    std::string m_UserName;
    std::string m_Password;
    ImageType m_Type = ImageType::None;
    std::string m_Error;
    std::atomic<bool> m_Abort{false};
    // The transfer of the current request.
    bool m_Running = false;
    bool m_HeadersChecked = false;
    bool m_Wanted = false;
    bool m_Complete = false;
    bool m_Refused = false;
    bool m_Written = false;
    size_t m_Bytes = 0;
    // Every byte of the answer taken, for the drop of waiting pictures.
    uint64_t m_Taken = 0;
    const Sink* m_Sink = nullptr;
    JpegStreamScanner m_Scanner;
    // What came after the last picture of a stream.
    std::vector<uint8_t> m_Pending;
    std::chrono::steady_clock::time_point m_LastData;
    // Whether (and how much of) the answer came since the current read began.
    uint64_t m_ReadBytes = 0;
    // The connection's socket and what it had received when last looked at.
    int m_Socket = -1;
    uint64_t m_SocketBytes = 0;
};

} // namespace Media
