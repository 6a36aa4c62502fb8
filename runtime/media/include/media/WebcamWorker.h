// The webcam control's worker: a thread of its own (at nice +5, below the GUI thread) that does
// all of the control's network and file work. The GUI thread puts messages into the worker's
// queue; the worker answers with calls that run on the GUI thread and reach the control through
// a weak reference, so that answers still under way when the control goes are dropped.
#pragma once

#include <media/WebcamHttp.h>

#include <kit/GUIImageData.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace Media {

// What the worker asks of its control; called on the GUI thread only.
class WebcamTargetAbs
{
public:
    virtual ~WebcamTargetAbs() = default;
    virtual void Notify(bool hasImage, bool failed, bool clearImage,
                        const std::string& fileName) = 0;
    void NotifyNoImage() { Notify(false, false, true, std::string()); }
    virtual void RegisterImage(const std::string& fileName) = 0;
    // The picture of the frame file, decoded by the worker; it comes just before the Notify
    // that announces it.
    virtual void TakePicture(CGUIImageData&& picture) { (void)picture; }
    // The stop after a failed frame.
    virtual void StopAfterFailure() = 0;
};

// Runs a call on the GUI thread, in the order of posting.
using GuiPoster = std::function<void(std::function<void()>)>;
// The kit's command queue.
GuiPoster KitPoster();

struct WebcamMessage
{
    enum class Kind
    {
        Init,
        Close,
        Start,
        Stop,
        Capture,
        ChangeRefreshTime,
        NextRequest,
        Done,
    };
    explicit WebcamMessage(Kind k, uint32_t n = 0, std::string t = std::string())
        : kind(k), number(n), text(std::move(t))
    {}

    Kind kind;
    // Start: the object id; ChangeRefreshTime: the milliseconds.
    uint32_t number = 0;
    // Start: the URL; Capture: the target file.
    std::string text;
    // Init: the control.
    std::weak_ptr<WebcamTargetAbs> target;
};
using WebcamMessagePtr = std::shared_ptr<const WebcamMessage>;

class WebcamQueue
{
public:
    void PushBack(WebcamMessagePtr message);
    void PushFront(WebcamMessagePtr message);
    // The front message, or none once the time-out has passed without one.
    WebcamMessagePtr Pop(std::chrono::milliseconds timeout);
    size_t Size() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Signal;
    std::deque<WebcamMessagePtr> m_Queue;
};

// The frame file of the control with this object id, in a folder private to the process (made
// once, mode 0700) under XDG_RUNTIME_DIR, else under the data directory. Empty when the folder
// cannot be made.
std::string WebcamFrameFile(uint32_t objectId, const std::string& dataDirectory);
inline constexpr const char* WebcamFramePrefix = "WEBCAM_3E87030E_65B1_412B_BCD6_7EC56955846C_";

// One camera connection of the worker: each picture the GUI asked for goes into the frame file.
class WebcamAccess
{
public:
    struct Settings
    {
        WebcamHttp::Limits limits;
        std::string dataDirectory;
    };
    WebcamAccess(std::weak_ptr<WebcamTargetAbs> target, GuiPoster poster, Settings settings);
    ~WebcamAccess();

    bool Connect(uint32_t objectId, const std::string& url);
    // False when the frame failed (the GUI is told so).
    bool ReadFrame();
    void Disconnect();
    // Disconnects and asks the control to stop.
    void Restart();
    void SaveFrameAs(const std::string& name);
    void SetNextFrameWanted() { m_NextFrameWanted = true; }
    void PostNoImage();
    // From any thread: ends the read in progress and any later one.
    void Abort();
    const std::string& GetFrameFile() const { return m_FrameFile; }

private:
    void Post(std::function<void(WebcamTargetAbs&)> call);
    bool Fail();

    std::weak_ptr<WebcamTargetAbs> m_Target;
    GuiPoster m_Poster;
    Settings m_Settings;
    // Guards the HTTP access's handles against an abort from another thread.
    std::mutex m_AbortMutex;
    std::unique_ptr<WebcamHttp> m_Http;
    bool m_Aborted = false;
    std::string m_FrameFile;
    bool m_NextFrameWanted = false;
};

// The worker thread and its queue, owned by one control.
class WebcamWorker
{
public:
    WebcamWorker(GuiPoster poster, WebcamAccess::Settings settings);
    // Puts Done first, aborts the read in progress and joins: messages still queued are never
    // handled.
    ~WebcamWorker();
    WebcamWorker(const WebcamWorker&) = delete;
    WebcamWorker& operator=(const WebcamWorker&) = delete;

    void Post(WebcamMessage message);
    void Init(std::weak_ptr<WebcamTargetAbs> target);
    void Close() { Post(WebcamMessage(WebcamMessage::Kind::Close)); }
    void Start(uint32_t objectId, const std::string& url);
    void Stop() { Post(WebcamMessage(WebcamMessage::Kind::Stop)); }
    void Capture(const std::string& name);
    void ChangeRefreshTime(uint32_t ms);
    void NextRequest() { Post(WebcamMessage(WebcamMessage::Kind::NextRequest)); }

    // The worker's wait between frames for a refresh time.
    static uint32_t EffectiveRefreshMs(uint32_t ms) { return ms < 100 ? 50 : ms; }
    WebcamQueue& GetQueue() { return m_Queue; }

private:
    void Run();
    void Handle(const WebcamMessage& message);
    void OnIdle();
    void CloseAccess();

    GuiPoster m_Poster;
    WebcamAccess::Settings m_Settings;
    WebcamQueue m_Queue;
    // Worker thread only but for the pointer, which the destructor reads under the mutex.
    std::mutex m_AccessMutex;
    std::unique_ptr<WebcamAccess> m_Access;
    uint32_t m_RefreshMs = 1000;
    bool m_Running = false;
    bool m_Connected = false;
    std::thread m_Thread;
};

} // namespace Media
