/*
 * Reads a camera on a thread of its own and hands the pictures to a GUI control. The worker's
 * public calls become queue messages, which Run takes one at a time; when none comes within the
 * refresh time, it reads the next picture instead. WebcamAccess does the work: it reads through
 * WebcamHttp into a private frame file, decodes the bytes and posts the result to the control,
 * which it holds weakly. Only the end goes past the queue: the worker's destructor aborts a read
 * in progress from its own thread, which is why m_Access and m_Http have locks.
 */
#include <media/WebcamWorker.h>

#include <logger/Logger.h>
#include <services/FileOperations.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <kit/GUICommand.h>
#include <kit/GUIImageLoader.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Media {

namespace {

constexpr const char* AccessChannel = "WebcamAccess";
// Must stay the beginning of the text that WebcamHttp sets for a wrong content type, since
// WebcamAccess::Fail recognises the error by it.
constexpr const char* TypeErrorText = "Webcam file type error";

class CallCommand final : public CGUICommand
{
public:
    explicit CallCommand(std::function<void()> call) : m_Call(std::move(call)) {}
    void Do() override { m_Call(); }

private:
    std::function<void()> m_Call;
};

// An empty result means that no folder was made; WebcamFrameFile then tries its next place.
// mkdtemp writes the final name into the pattern itself, so the pattern is what is returned.
std::string MakePrivateFolder(const std::string& base)
{
    if (base.empty())
        return std::string();
    std::string pattern = base;
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "halyard-webcam-XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name nobody can have planted.
    if (::mkdtemp(pattern.data()) == nullptr)
        return std::string();
    return pattern;
}

// Writes a picture's bytes into the frame file, never through a link planted at its name.
class FrameFile
{
public:
    // Opening empties the file at once, so the last picture is gone before the first byte of the
    // new one arrives.
    explicit FrameFile(const std::string& path)
        : m_Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600))
    {}
    ~FrameFile()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    // A copy would close the same descriptor a second time.
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;
    bool IsOpen() const { return m_Fd >= 0; }
    bool Failed() const { return m_Failed; }
    size_t Bytes() const { return m_Bytes; }
    // A write may take fewer bytes than it was given, so the loop goes on behind those done; an
    // interrupted call is repeated. Once a write has failed, later calls write nothing and Failed
    // stays true.
    void Write(std::span<const uint8_t> bytes)
    {
        size_t done = 0;
        while (!m_Failed && done < bytes.size()) {
            const ssize_t n = ::write(m_Fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_Failed = true;
                break;
            }
            done += static_cast<size_t>(n);
        }
        m_Bytes += done;
    }

private:
    int m_Fd;
    bool m_Failed = false;
    size_t m_Bytes = 0;
};

} // namespace

GuiPoster KitPoster()
{
    return [](std::function<void()> call) {
        CGUICommandHandler::Instance().AddCommand(std::make_shared<CallCommand>(std::move(call)));
    };
}

namespace {

// The process's folder of frame files; it goes at the end when it is empty by then.
struct PrivateFolder
{
    ~PrivateFolder()
    {
        if (!path.empty())
            ::rmdir(path.c_str());
    }
    // Guards path, so that workers connecting at the same time share one folder instead of making
    // two.
    std::mutex mutex;
    std::string path;
};

} // namespace

// The folder is made at the first call and kept for the process; later calls only add their object
// id to the name, so the same id gives the same file. The runtime directory is tried before the
// data directory. If both fail, the result is empty and the next call tries again.
std::string WebcamFrameFile(uint32_t objectId, const std::string& dataDirectory)
{
    static PrivateFolder privateFolder;
    std::lock_guard<std::mutex> lock(privateFolder.mutex);
    std::string& folder = privateFolder.path;
    if (folder.empty()) {
        const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
        if (runtimeDir != nullptr && *runtimeDir != '\0')
            folder = MakePrivateFolder(runtimeDir);
        if (folder.empty())
            folder = MakePrivateFolder(dataDirectory);
    }
    if (folder.empty())
        return std::string();
    return folder + "/" + WebcamFramePrefix + std::to_string(objectId);
}

// ---- queue

void WebcamQueue::PushBack(WebcamMessagePtr message)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(message));
    }
    m_Signal.notify_one();
}

// Lets the end of the worker overtake the messages that still wait.
void WebcamQueue::PushFront(WebcamMessagePtr message)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_front(std::move(message));
    }
    m_Signal.notify_one();
}

// A null result means that the queue stayed empty for the whole time-out, which Run takes as its
// cue to read a picture. A message that already waits is returned without waiting.
WebcamMessagePtr WebcamQueue::Pop(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Signal.wait_for(lock, timeout, [this] { return !m_Queue.empty(); }))
        return nullptr;
    WebcamMessagePtr message = std::move(m_Queue.front());
    m_Queue.pop_front();
    return message;
}

size_t WebcamQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue.size();
}

// ---- access

WebcamAccess::WebcamAccess(std::weak_ptr<WebcamTargetAbs> target, GuiPoster poster,
                           Settings settings)
    : m_Target(std::move(target)), m_Poster(std::move(poster)), m_Settings(std::move(settings))
{}

WebcamAccess::~WebcamAccess()
{
    // Without m_Http the connection is closed already or never came about, and the control is not
    // told a second time.
    if (m_Http)
        Disconnect();
}

// The posted call holds the weak target and not this object, so it may run after the access is
// gone. The target is locked only when the call runs; if the control no longer exists by then,
// nothing happens.
void WebcamAccess::Post(std::function<void(WebcamTargetAbs&)> call)
{
    if (!m_Poster)
        return;
    m_Poster([target = m_Target, call = std::move(call)] {
        if (std::shared_ptr<WebcamTargetAbs> control = target.lock())
            call(*control);
    });
}

// Only prepares the request: the camera is first contacted by ReadFrame. The client is set up in a
// local and published in m_Http once it and the frame file's name are there. On failure Disconnect
// still tells the control that there is no image.
bool WebcamAccess::Connect(uint32_t objectId, const std::string& url)
{
    auto http = std::make_unique<WebcamHttp>(m_Settings.limits);
    const bool connected = http->Connect(url);
    m_FrameFile = WebcamFrameFile(objectId, m_Settings.dataDirectory);
    if (!connected || m_FrameFile.empty()) {
        // The message never shows the credentials.
        const auto parts = SplitCredentials(url);
        SystemMessage::PostFileReadError(parts ? parts->plainUrl : url);
        Disconnect();
        return false;
    }
    {
        // Abort takes the same lock: it either finds m_Http set or has left m_Aborted for the
        // check below, so an end asked for in between is not lost.
        std::lock_guard<std::mutex> lock(m_AbortMutex);
        m_Http = std::move(http);
        // An end asked for while connecting ends the first read at once.
        if (m_Aborted)
            m_Http->Abort();
    }
    const std::string file = m_FrameFile;
    Post([file](WebcamTargetAbs& control) { control.RegisterImage(file); });
    return true;
}

// Reports the failure to the log, the user and the control, and drops the open picture request. It
// returns false so that ReadFrame can end with its result.
bool WebcamAccess::Fail()
{
    if (m_Http) {
        HALYARD_LOG(kc::Logger::Log::Warning, AccessChannel)
            << m_Http->GetPlainUrl() << ": " << m_Http->GetError() << "\n";
        // A camera that sends no picture says what it sent instead, or that its bytes hold none.
        if (m_Http->GetError().rfind(TypeErrorText, 0) == 0)
            SystemMessage::PostError(m_Http->GetError());
        else if (m_Http->GetError() == WebcamHttp::NoPictureText)
            SystemMessage::PostError(std::string("Webcam: ") + WebcamHttp::NoPictureText);
        SystemMessage::PostFileReadError(m_Http->GetPlainUrl());
    }
    m_NextFrameWanted = false;
    const std::string file = m_FrameFile;
    Post([file](WebcamTargetAbs& control) { control.Notify(false, true, false, file); });
    return false;
}

// Reads one picture from the camera whether or not one was asked for; without a request the bytes
// are dropped and Notify reports no image. False comes back only through Fail, after which the
// worker calls Restart.
bool WebcamAccess::ReadFrame()
{
    const bool wanted = m_NextFrameWanted;
    // One request gives one picture: the flag is used up before the read, whatever comes of it.
    m_NextFrameWanted = false;
    if (!m_Http)
        return Fail();
    std::optional<FrameFile> file;
    // The file is opened only for a picture that is wanted, since opening empties it and the
    // control may still need the last one.
    if (wanted) {
        file.emplace(m_FrameFile);
        if (!file->IsOpen()) {
            HALYARD_LOG(kc::Logger::Log::Warning, AccessChannel)
                << "the frame file " << m_FrameFile << " cannot be written\n";
            // The picture is still read, so that a stream stays in step.
        }
    }
    // The picture's bytes, decoded here once it is whole: the GUI thread then only uploads it.
    std::vector<uint8_t> bytes;
    // The sink may use file without a check, because WebcamHttp calls it only when the first
    // argument is true.
    const WebcamHttp::Outcome outcome =
        m_Http->ReadFrame(wanted && file && file->IsOpen(), [&](std::span<const uint8_t> chunk) {
            file->Write(chunk);
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        });
    if (outcome == WebcamHttp::Outcome::Failed || (file && (!file->IsOpen() || file->Failed())))
        return Fail();
    const bool hasImage = outcome == WebcamHttp::Outcome::Picture && file && file->Bytes() > 0;
    if (hasImage) {
        HALYARD_LOG(kc::Logger::Log::Debug, AccessChannel)
            << "SaveFile: " << m_FrameFile << " " << file->Bytes() << " Bytes\n";
    }
    // Closes the file before the control is given its name.
    file.reset();
    // Undecodable bytes leave the picture to the GUI's own load, which shows the error picture.
    auto picture = std::make_shared<CGUIImageData>();
    // A null picture makes the posted call skip TakePicture and go straight to Notify.
    if (!hasImage ||
        CGUIImageLoader::Decode(bytes.data(), bytes.size(), *picture) != ImageDecodeResult::Ok)
        picture.reset();
    // A picture the GUI did not ask for is dropped, also on a stream: the GUI may be reading
    // the frame file while it waits to draw, and a write then would tear its picture.
    const std::string name = m_FrameFile;
    // std::function needs a closure that can be copied, hence the shared pointer around the
    // decoded image. TakePicture comes before Notify, so the control has the image when it hears
    // of it.
    Post([hasImage, name, picture](WebcamTargetAbs& control) {
        if (picture)
            control.TakePicture(std::move(*picture));
        control.Notify(hasImage, false, false, name);
    });
    return true;
}

void WebcamAccess::PostNoImage()
{
    Post([](WebcamTargetAbs& control) { control.NotifyNoImage(); });
}

// Also runs after a failed Connect, when m_Http is still null. The frame file goes with the
// connection, so nothing can be captured afterwards.
void WebcamAccess::Disconnect()
{
    PostNoImage();
    if (!m_FrameFile.empty())
        ::unlink(m_FrameFile.c_str());
    m_NextFrameWanted = false;
    // Held until m_Http is gone, so that an Abort from the other thread does not meet a client
    // that is being destroyed.
    std::lock_guard<std::mutex> lock(m_AbortMutex);
    if (m_Http)
        m_Http->Disconnect();
    m_Http.reset();
}

// Follows a failed read. The connection is closed first, then the control is told to stop; nothing
// is opened again here.
void WebcamAccess::Restart()
{
    Disconnect();
    Post([](WebcamTargetAbs& control) { control.StopAfterFailure(); });
}

// Copies the last picture from the frame file and does not ask the camera for another. A name
// without an extension gets that of the camera's type: "shot" becomes "shot.PNG" for a PNG.
void WebcamAccess::SaveFrameAs(const std::string& name)
{
    if (!m_Http)
        return;
    const std::string target = CaptureName(name, m_Http->GetImageType());
    // The copy goes through a temporary name and a rename: a reader never sees half a picture.
    if (!Tiller::Utility::FileSystem::CopyFileCreatingPath(m_FrameFile, target))
        SystemMessage::PostFileWriteError(target);
}

// Called from the thread that destroys the worker, while the worker's own thread may be inside
// ReadFrame. m_Aborted covers the time before Connect has set m_Http.
void WebcamAccess::Abort()
{
    std::lock_guard<std::mutex> lock(m_AbortMutex);
    m_Aborted = true;
    if (m_Http)
        m_Http->Abort();
}

// ---- worker

WebcamWorker::WebcamWorker(GuiPoster poster, WebcamAccess::Settings settings)
    : m_Poster(std::move(poster)), m_Settings(std::move(settings))
{
    // Started in the body, when the members Run uses are built.
    m_Thread = std::thread([this] { Run(); });
}

WebcamWorker::~WebcamWorker()
{
    // Done is queued before the abort: the read that the abort ends returns to Run, which then
    // finds Done ahead of the waiting messages. The other way round, Run could start on another
    // message first.
    m_Queue.PushFront(std::make_shared<WebcamMessage>(WebcamMessage::Kind::Done));
    {
        std::lock_guard<std::mutex> lock(m_AccessMutex);
        if (m_Access)
            m_Access->Abort();
    }
    if (m_Thread.joinable())
        m_Thread.join();
}

void WebcamWorker::Post(WebcamMessage message)
{
    m_Queue.PushBack(std::make_shared<WebcamMessage>(std::move(message)));
}

void WebcamWorker::Init(std::weak_ptr<WebcamTargetAbs> target)
{
    WebcamMessage message(WebcamMessage::Kind::Init);
    message.target = std::move(target);
    Post(std::move(message));
}

// The kinds share the message's two fields: number and text are the object id and the address
// here, text is the file name in Capture, and number is the milliseconds in ChangeRefreshTime.
void WebcamWorker::Start(uint32_t objectId, const std::string& url)
{
    Post(WebcamMessage(WebcamMessage::Kind::Start, objectId, url));
}

void WebcamWorker::Capture(const std::string& name)
{
    Post(WebcamMessage(WebcamMessage::Kind::Capture, 0, name));
}

void WebcamWorker::ChangeRefreshTime(uint32_t ms)
{
    Post(WebcamMessage(WebcamMessage::Kind::ChangeRefreshTime, ms));
}

void WebcamWorker::Run()
{
    // Below the GUI thread: the camera waits, the screen does not.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
    for (;;) {
        // The wait starts anew after each message or read: with a refresh time of 500 ms and reads
        // of 200 ms, pictures start about 700 ms apart.
        WebcamMessagePtr message = m_Queue.Pop(std::chrono::milliseconds(m_RefreshMs));
        if (!message) {
            OnIdle();
            continue;
        }
        // Messages still queued behind Done are not handled.
        if (message->kind == WebcamMessage::Kind::Done)
            break;
        Handle(*message);
    }
    CloseAccess();
}

// Runs on the worker's thread, the only one that changes m_Access; it may therefore read the
// pointer without the lock. The lock is needed for the reset, because the destructor looks at
// m_Access from another thread.
void WebcamWorker::CloseAccess()
{
    if (!m_Access)
        return;
    if (m_Connected) {
        m_Access->Disconnect();
        m_Connected = false;
        m_Running = false;
    }
    std::lock_guard<std::mutex> lock(m_AccessMutex);
    m_Access.reset();
}

void WebcamWorker::Handle(const WebcamMessage& message)
{
    using Kind = WebcamMessage::Kind;
    switch (message.kind) {
    case Kind::Init: {
        CloseAccess();
        // Built before the lock is taken, so the lock covers only the change of the pointer.
        auto access = std::make_unique<WebcamAccess>(message.target, m_Poster, m_Settings);
        std::lock_guard<std::mutex> lock(m_AccessMutex);
        m_Access = std::move(access);
        break;
    }
    case Kind::Close:
        CloseAccess();
        break;
    case Kind::Start:
        if (!m_Access)
            break;
        // While connected, a further Start only asks for another picture; its object id and
        // address are not used.
        if (!m_Connected) {
            m_Connected = m_Access->Connect(message.number, message.text);
            if (!m_Connected)
                break;
        }
        m_Running = true;
        m_Access->SetNextFrameWanted();
        // The first picture is read at once and does not wait for the refresh time.
        m_Running = m_Access->ReadFrame();
        if (!m_Running)
            m_Access->Restart();
        break;
    case Kind::Stop:
        if (!m_Access)
            break;
        if (m_Connected) {
            m_Access->Disconnect();
            m_Connected = false;
        } else {
            // Without a connection nobody else answers, and the control waits for an answer to
            // leave its busy state.
            m_Access->PostNoImage();
        }
        m_Running = false;
        break;
    case Kind::Capture:
        if (m_Access && m_Connected)
            m_Access->SaveFrameAs(message.text);
        break;
    case Kind::ChangeRefreshTime:
        // Takes effect with the next wait in Run.
        m_RefreshMs = EffectiveRefreshMs(message.number);
        break;
    // Only marks the request; the picture comes with the next idle read.
    case Kind::NextRequest:
        if (m_Access)
            m_Access->SetNextFrameWanted();
        break;
    case Kind::Done:
        break;
    }
}

// Reads also when no picture was asked for, which keeps a stream moving. After a failure m_Running
// is false, and idle reads rest until a Start succeeds.
void WebcamWorker::OnIdle()
{
    if (!m_Access || !m_Connected || !m_Running)
        return;
    m_Running = m_Access->ReadFrame();
    if (!m_Running)
        m_Access->Restart();
}

} // namespace Media
