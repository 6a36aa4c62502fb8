/*
 * Runs a web page in a separate helper process and brings its pictures back as pixels. Start makes
 * a message link, spawns the program and begins one thread that queues what the link delivers, and
 * a second one, where the error link could be made, that keeps the end of the helper's standard
 * error. The reader only queues and wakes; Poll, called by the owner, handles the queue, and
 * TakeFrame copies a picture out of the shared block and answers it. Any failure sets m_Failed,
 * after which nothing more is sent and queued messages are merely released.
 */
#include <controls/HtmlPageHelper.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Controls {

namespace {

// How long the destructor lets the helper end by itself after the terminate signal before it kills
// it.
constexpr uint32_t StopGraceMs = 2000;
// What is kept of the helper's standard error, and how many of its last lines tell its reason.
constexpr size_t ErrorTailBytes = 4096;
constexpr size_t ReasonLines = 5;
// The longest GetFailureReason holds up its caller while the error stream is still open.
constexpr auto LastWordsWait = std::chrono::milliseconds(500);

} // namespace

// A non-empty environment setting wins. Otherwise the helper is expected beside the running
// program, so /opt/app/viewer gives /opt/app/halyard-htmlview. If the program's own path is
// unknown, the bare name is all that is left.
std::string HtmlPageHelper::ProgramPath()
{
    if (const char* chosen = std::getenv("HALYARD_HTMLVIEW"); chosen != nullptr && *chosen != 0)
        return chosen;
    const std::string self = Platform::CurrentExecutablePath();
    if (self.empty())
        return "halyard-htmlview";
    return (std::filesystem::path(self).parent_path() / "halyard-htmlview").string();
}

HtmlPageHelper::~HtmlPageHelper()
{
    // The readers block in Read without a time limit and return only on Closed, so each link is
    // shut down before its thread is joined and closed only after that, when no thread uses it any
    // more.
    m_Link.Shutdown();
    if (m_Reader.joinable())
        m_Reader.join();
    m_Link.Close();
    m_ErrorLink.Shutdown();
    if (m_ErrorReader.joinable())
        m_ErrorReader.join();
    m_ErrorLink.Close();
    // Messages that Poll never fetched still hold their descriptors. The reader has been joined,
    // so the inbox needs no lock here.
    for (const Platform::MessageChannel::Message& message : m_Inbox)
        Platform::CloseDescriptor(message.descriptor);
    if (m_Pid <= 0)
        return;
    Platform::SignalProcess(m_Pid, Platform::StopSignal::Terminate);
    // A helper that ignores the terminate signal is killed after the grace time. The second wait
    // has no limit, so the process is gone when the destructor returns.
    if (Platform::WaitForProcess(m_Pid, StopGraceMs) != Platform::WaitResult::Exited) {
        Platform::SignalProcess(m_Pid, Platform::StopSignal::Kill);
        Platform::WaitForProcess(m_Pid, std::nullopt);
    }
}

// On false, m_Failed is set, the links are closed and no thread runs. Only the main link is
// essential: the helper starts without the error link too.
bool HtmlPageHelper::Start(uint32_t width, uint32_t height, const std::string& address)
{
    Platform::MessageChannel child;
    if (!Platform::MessageChannel::CreatePair(m_Link, child)) {
        m_Failed = true;
        return false;
    }
    // Without a link for its standard error the helper writes to ours.
    Platform::MessageChannel childErrors;
    if (!Platform::MessageChannel::CreatePair(m_ErrorLink, childErrors))
        m_ErrorLink.Close();
    // The program's own name comes first, as a process expects it, then the size as decimal text
    // and, if there is one, the address to load at once.
    std::vector<std::string> arguments = {m_Program, std::to_string(width), std::to_string(height)};
    if (!address.empty())
        arguments.push_back(address);
    if (Platform::SpawnProcessWithDescriptor(m_Program, arguments, std::nullopt, child.Descriptor(),
                                             m_Pid, childErrors.Descriptor()) != 0) {
        m_Pid = 0;
        m_Link.Close();
        m_ErrorLink.Close();
        m_Failed = true;
        return false;
    }
    // The threads begin only after the spawn has succeeded, so the failure paths above have
    // nothing to join.
    m_Reader = std::thread([this] { ReadLink(); });
    if (m_ErrorLink.IsOpen())
        m_ErrorReader = std::thread([this] { ReadErrors(); });
    return true;
}

// Runs on m_Reader until the link closes. It leaves m_Failed alone and records the end in
// m_InboxClosed, which Poll turns into the failure on its own thread.
void HtmlPageHelper::ReadLink()
{
    for (;;) {
        Platform::MessageChannel::Message message;
        const auto got = m_Link.Read(message, -1);
        if (got == Platform::MessageChannel::Receive::Nothing)
            continue;
        {
            // The lock covers only the queue and is released before the wake-up, so a callback
            // that leads to Poll does not meet a held mutex.
            std::lock_guard lock(m_InboxMutex);
            if (got == Platform::MessageChannel::Receive::Message)
                m_Inbox.push_back(std::move(message));
            else
                m_InboxClosed = true;
        }
        // Only the first message since the last Poll calls the wake-up: three messages in a row
        // cause one call, and that Poll fetches all three.
        if (!m_WakePending.exchange(true) && m_WakeUp)
            m_WakeUp();
        if (got == Platform::MessageChannel::Receive::Closed)
            return;
    }
}

void HtmlPageHelper::ReadErrors()
{
    for (;;) {
        Platform::MessageChannel::Message message;
        const auto got = m_ErrorLink.Read(message, -1);
        if (got == Platform::MessageChannel::Receive::Nothing)
            continue;
        // Error text needs no descriptor, so one that comes along is closed instead of leaking.
        Platform::CloseDescriptor(message.descriptor);
        std::lock_guard lock(m_ErrorMutex);
        if (got == Platform::MessageChannel::Receive::Closed) {
            m_ErrorsClosed = true;
            m_ErrorsEnded.notify_all();
            return;
        }
        m_ErrorTail.append(message.bytes.begin(), message.bytes.end());
        // Only the newest bytes stay: 4000 kept and 200 new make 4200, so the first 104 are
        // dropped and 4096 remain.
        if (m_ErrorTail.size() > ErrorTailBytes)
            m_ErrorTail.erase(0, m_ErrorTail.size() - ErrorTailBytes);
    }
}

// Gives the last non-empty lines of the error text joined by newlines, or an empty string. It may
// block for LastWordsWait, since the link can end before the last error text has been read.
std::string HtmlPageHelper::GetFailureReason()
{
    std::unique_lock lock(m_ErrorMutex);
    // Without the error thread nobody would set m_ErrorsClosed and the wait would always run its
    // full time. While waiting, the lock is released so that ReadErrors can still append.
    if (m_ErrorReader.joinable())
        m_ErrorsEnded.wait_for(lock, LastWordsWait, [this] { return m_ErrorsClosed; });
    std::vector<std::string> lines;
    std::string line;
    for (const char c : m_ErrorTail) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty())
            lines.push_back(std::move(line));
        line.clear();
    }
    // The helper may end in the middle of a line, so text without a closing newline counts as
    // well.
    if (!line.empty())
        lines.push_back(std::move(line));
    std::string reason;
    // With 8 lines the loop starts at index 3. With 3 lines it starts at 0, and the test keeps the
    // unsigned subtraction from wrapping.
    for (size_t i = lines.size() > ReasonLines ? lines.size() - ReasonLines : 0; i < lines.size();
         ++i)
        reason += (reason.empty() ? "" : "\n") + lines[i];
    return reason;
}

// The first failed send marks the helper as failed for good. Callers get no result and see it
// through HasFailed.
void HtmlPageHelper::Send(const void* data, size_t size)
{
    if (!m_Failed && !m_Link.Send(data, size))
        m_Failed = true;
}

void HtmlPageHelper::Navigate(const std::string& address)
{
    // The message is the kind in its first four bytes and then the address without a terminator,
    // so a 20-character address makes 24 bytes.
    std::string message(sizeof(uint32_t), '\0');
    const uint32_t kind = HtmlView::Navigate;
    std::memcpy(message.data(), &kind, sizeof(kind));
    message += address;
    Send(message.data(), message.size());
}

void HtmlPageHelper::SendPointer(HtmlView::PointerAction action, int32_t x, int32_t y)
{
    HtmlView::PointerMessage pointer;
    pointer.action = action;
    pointer.x = x;
    pointer.y = y;
    Send(&pointer, sizeof(pointer));
}

void HtmlPageHelper::SendKey(const HtmlView::KeyMessage& key)
{
    Send(&key, sizeof(key));
}

bool HtmlPageHelper::Poll(CGUIImageData& frame)
{
    bool taken = false;
    // Cleared before the inbox is taken. If it were cleared afterwards, a message queued in
    // between would find the flag still set, wake nobody and lie there unseen.
    m_WakePending = false;
    std::vector<Platform::MessageChannel::Message> inbox;
    bool closed = false;
    {
        std::lock_guard lock(m_InboxMutex);
        // Swapping keeps the lock short: the reader can go on queueing while the pictures are
        // copied.
        inbox.swap(m_Inbox);
        closed = m_InboxClosed;
    }
    for (Platform::MessageChannel::Message& message : inbox) {
        if (m_Failed) {
            Platform::CloseDescriptor(message.descriptor);
            continue;
        }
        // A message too short to hold a kind keeps 0 here. Ready and Frame are accepted only at
        // their exact size; whatever else arrives is dropped and its descriptor closed.
        uint32_t kind = 0;
        if (message.bytes.size() >= sizeof(kind))
            std::memcpy(&kind, message.bytes.data(), sizeof(kind));
        if (kind == HtmlView::Ready && message.bytes.size() == sizeof(HtmlView::ReadyMessage)) {
            HtmlView::ReadyMessage ready;
            std::memcpy(&ready, message.bytes.data(), sizeof(ready));
            m_Sandboxed = ready.sandboxed != 0;
        } else if (kind == HtmlView::Frame &&
                   message.bytes.size() == sizeof(HtmlView::FrameMessage)) {
            HtmlView::FrameMessage notice;
            std::memcpy(&notice, message.bytes.data(), sizeof(notice));
            if (TakeFrame(notice, message.descriptor, frame))
                taken = true;
            // The descriptor was handed to TakeFrame, so the close below must not get it again.
            message.descriptor = -1;
        }
        Platform::CloseDescriptor(message.descriptor);
    }
    // Applied after the loop, so a picture that arrived just before the link closed is still
    // taken.
    if (closed)
        m_Failed = true;
    return taken;
}

// A descriptor brings a new block to map; a negative one means the picture lies in the block
// mapped earlier. Bad measures or a missing block fail the whole helper, not just this picture.
bool HtmlPageHelper::TakeFrame(const HtmlView::FrameMessage& notice, int descriptor,
                               CGUIImageData& frame)
{
    // Counted in 64 bits because the width comes from the other process: 0x40000000 times 4 would
    // wrap to 0 in 32 bits and pass the stride test.
    const uint64_t rowBytes = uint64_t{notice.width} * 4;
    if (notice.width == 0 || notice.height == 0 || notice.stride < rowBytes ||
        notice.width > 8192 || notice.height > 8192) {
        m_Failed = true;
        return false;
    }
    const size_t size = size_t{notice.stride} * notice.height;
    if (descriptor >= 0 && !m_Block.MapReadOnly(descriptor, size)) {
        m_Failed = true;
        return false;
    }
    // A block kept from an earlier picture can be too small for this one, and the copy below would
    // then read past its end.
    if (m_Block.Data() == nullptr || m_Block.Size() < size) {
        m_Failed = true;
        return false;
    }
    frame.width = notice.width;
    frame.height = notice.height;
    frame.pixels.resize(size_t{notice.width} * notice.height * 4);
    // The helper's words are premultiplied 0xAARRGGBB; the page is opaque, so alpha stays.
    for (uint32_t y = 0; y < notice.height; ++y) {
        // Source rows are stride bytes apart and may have padding; target rows follow each other
        // without a gap.
        const uint8_t* source = m_Block.Data() + size_t{y} * notice.stride;
        uint8_t* target = frame.pixels.data() + size_t{y} * notice.width * 4;
        for (uint32_t x = 0; x < notice.width; ++x, source += 4, target += 4) {
            uint32_t word;
            std::memcpy(&word, source, sizeof(word));
            // The word 0xFF112233 becomes the bytes 0x11, 0x22, 0x33, 0xFF, that is red, green,
            // blue and a fixed opaque alpha.
            target[0] = static_cast<uint8_t>(word >> 16);
            target[1] = static_cast<uint8_t>(word >> 8);
            target[2] = static_cast<uint8_t>(word);
            target[3] = 0xFF;
        }
    }
    ++m_FramesTaken;
    // Sent only once the last row is copied, because until then the pixels are still being read
    // from the shared block.
    const uint32_t taken = HtmlView::FrameTaken;
    Send(&taken, sizeof(taken));
    return true;
}

} // namespace Controls
