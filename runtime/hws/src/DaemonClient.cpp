/*
 * Carries drawing from this process to a browser over the daemon link, and the browser's input and
 * requests back. Drawing calls collect as commands, with a clip command put in front when the clip
 * has changed, and a flush turns them into one packet. Servicing the link delivers messages that
 * become pointer and key input, repaints, or image and font answers. The remembered clip and font
 * stand for what the browser was last told, so a repaint or a resumed stream resets them together
 * with the queue. Connect comes first, then the wait for READY; losing the link ends the GUI.
 */
#include <hws/DaemonClient.h>

#include <h2h/LaunchCredentials.h>
#include <services/LogSetup.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace WebInterface {
namespace {

// The static lives inside the function, so it is constructed on first use and does not depend on
// the initialization order of other files.
std::unique_ptr<DaemonClient>& Slot()
{
    static std::unique_ptr<DaemonClient> client;
    return client;
}

// The least length of each browser message that the process reads.
size_t LayoutSize(uint32_t type)
{
    // The sizes include the 4-byte type. A character message is 6 bytes, type plus one 16-bit
    // code, and a repaint is 12, type plus four 16-bit values. Types without a payload, such as
    // the stream stop, need just the 4.
    switch (type) {
    case DaemonClient::ImageRequest:
    case DaemonClient::PointerMove:
    case DaemonClient::ButtonDown:
    case DaemonClient::ButtonUp:
    case DaemonClient::FontRequest:
        return 8;
    case DaemonClient::Repaint:
        return 12;
    case DaemonClient::Character:
        return 6;
    case DaemonClient::ClientInfo:
        return 16;
    default:
        return 4;
    }
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, hence the cast through
    // unsigned char. Working byte by byte keeps the length unchanged.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void Pad4(std::vector<uint8_t>& data)
{
    // Rounds up to a multiple of 4 with zero bytes: 13 becomes 16, while 12 stays 12.
    data.resize((data.size() + 3) & ~static_cast<size_t>(3), 0);
}

void Append32(std::vector<uint8_t>& data, uint32_t v)
{
    data.resize(data.size() + 4);
    PutU32(data.data() + data.size() - 4, v);
}

void Append16(std::vector<uint8_t>& data, uint16_t v)
{
    data.resize(data.size() + 2);
    PutU16(data.data() + data.size() - 2, v);
}

int32_t Clamped(int32_t v, uint32_t size)
{
    // The upper bound is the last pixel, 799 for a size of 800. Capping the size at 0x8000 keeps
    // the result within 32767, so it fits the positive half of a signed 16-bit coordinate; size 0
    // gives 0.
    const int32_t last = size == 0 ? 0 : static_cast<int32_t>(std::min<uint32_t>(size, 0x8000) - 1);
    return std::clamp(v, 0, last);
}

// Lines of the log stay short even for a long application state.
std::string LogExcerpt(const std::string& text)
{
    constexpr size_t Max = 256;
    return text.size() <= Max ? text : text.substr(0, Max) + "...";
}

} // namespace

DaemonClient& DaemonClient::Instance()
{
    std::unique_ptr<DaemonClient>& client = Slot();
    if (!client)
        client = std::make_unique<DaemonClient>(H2H::Launch::Taken());
    return *client;
}

// Ends the link along with the client and invalidates references from Instance. A later Instance
// call builds a new client without connection, host or handlers.
void DaemonClient::Destroy()
{
    Slot().reset();
}

DaemonClient::DaemonClient(std::optional<H2H::Credentials> credentials) : m_Credentials(credentials)
{}

DaemonClient::~DaemonClient() = default;

bool DaemonClient::Connect(const std::string& visuName, uint16_t port)
{
    auto connection = std::make_unique<DaemonConnection>(visuName, port, m_Credentials);
    // Open merely starts connecting. The new link replaces m_Connection only after it succeeds, so
    // a failed attempt leaves the previous state untouched.
    if (!connection->Open())
        return false;
    HALYARD_LOG(kc::Logger::Log::Info, "WebVisu") << "Daemon Connected!" << std::endl;
    m_Connection = std::move(connection);
    // Installing the handlers after Open loses nothing, because the library's events run inside
    // Service, which has not been called yet.
    m_Connection->SetMessageHandler(
        [this](const WebMessage& message) { OnDaemonMessage(message); });
    m_Connection->SetPeerHandler(m_OnPeer);
    return true;
}

void DaemonClient::SetPeerHandler(std::function<void(const std::string&)> handler)
{
    // The handler is kept as well as forwarded, so it may be set before or after Connect.
    m_OnPeer = std::move(handler);
    if (m_Connection)
        m_Connection->SetPeerHandler(m_OnPeer);
}

void DaemonClient::SetAppStateHandler(std::function<void(const std::string&)> handler)
{
    m_OnAppState = std::move(handler);
}

bool DaemonClient::WaitUntilConnected()
{
    // The state turns Ready in OnText, which runs inside Service. There is no overall time limit:
    // the loop goes on in slices of up to a second until READY arrives or the link fails.
    while (m_Connection && m_Connection->GetLinkState() != DaemonContext::Ready) {
        if (!Service(1000))
            return false;
    }
    return m_Connection != nullptr;
}

bool DaemonClient::IsConnected() const
{
    return m_Connection && m_Connection->GetLinkState() == DaemonContext::Ready;
}

bool DaemonClient::Service(uint32_t milliseconds)
{
    if (!m_Connection)
        return false;
    // A peer that reads nothing keeps output queued; the rest goes out in later frames.
    constexpr int MaxRounds = 64;
    // Only the first round may wait for the given time. Further rounds use 0 ms and just push out
    // queued output, which keeps a large answer from adding delay.
    for (int round = 0; round < MaxRounds; ++round) {
        if (!m_Connection->Service(round == 0 ? milliseconds : 0)) {
            OnLinkLost();
            return false;
        }
        if (!m_Connection || !m_Connection->HasPendingOutput())
            break;
    }
    return m_Connection != nullptr;
}

void DaemonClient::OnLinkLost()
{
    HALYARD_LOG(kc::Logger::Log::Info, "WebVisu") << "!!ClientDISConnected!" << std::endl;
    // The connection goes before the GUI is told, so anything the shut-down still sends finds no
    // link and is dropped.
    m_Connection.reset();
    if (m_Host)
        m_Host->ShutDownGui();
}

void DaemonClient::Send(WebMessage message)
{
    // Messages sent before READY or after the loss are discarded silently, not kept for later.
    if (IsConnected())
        m_Connection->Send(std::move(message));
}

void DaemonClient::Send(const DaemonMessage& message)
{
    Send(WebMessage{message.kind == WebMessage::Text ? WebMessage::Text : WebMessage::Binary,
                    message.payload});
}

void DaemonClient::SetInputWindow(Platform::MessageQueue* queue, Platform::WindowHandle window)
{
    // The queue is not owned: it must outlive its use here or be replaced by null, which makes
    // browser input be ignored.
    m_InputQueue = queue;
    m_InputWindow = window;
}

void DaemonClient::SetInactivityTimeout(uint32_t seconds)
{
    m_InactivitySeconds = seconds;
    // Before the first draw packet the value is just stored; FlushDrawCommands hands it over when
    // it arms the timer.
    if (m_InactivityArmed && m_Connection)
        m_Connection->SetInactivityTimeout(seconds);
}

void DaemonClient::OnDaemonMessage(const WebMessage& message)
{
    if (message.data.empty())
        return;
    if (message.kind == WebMessage::Text)
        OnText(std::string(message.data.begin(), message.data.end()));
    else
        OnBinary(message.data);
}

void DaemonClient::OnText(const std::string& text)
{
    HALYARD_LOG(kc::Logger::Log::Info, "WebVisu")
        << "Received text message: " << LogExcerpt(text) << std::endl;
    if (!m_Connection)
        return;
    static const std::string AppState = "APP_STATE:";
    if (text == "PING") {
        m_Connection->SendPong();
    } else if (text == "READY") {
        // From here on IsConnected holds, and Send and FlushDrawCommands let messages through.
        m_Connection->SetReady();
    } else if (text.rfind(AppState, 0) == 0) {
        if (m_OnAppState)
            m_OnAppState(text.substr(AppState.size()));
    }
}

void DaemonClient::OnBinary(const std::vector<uint8_t>& data)
{
    const uint32_t type = data.size() >= 4 ? GetU32(data.data()) : 0;
    // Messages longer than their layout are accepted and the surplus is ignored. This check is
    // what allows the fixed offsets below to be read without further tests.
    if (data.size() < 4 || data.size() < LayoutSize(type)) {
        HALYARD_LOG(kc::Logger::Log::Info, "WebVisu")
            << "Ignored a binary message of " << data.size() << " bytes, shorter than its layout"
            << std::endl;
        return;
    }
    const uint8_t* at = data.data();
    // Only these types count as user activity. Image, font and repaint requests do not restart the
    // inactivity watch, so a browser that merely loads or redraws can still time out.
    switch (type) {
    case PointerMove:
    case ButtonDown:
    case ButtonUp:
    case Character:
    case ClientInfo:
        if (IsConnected())
            m_Connection->ResetActivity();
        break;
    default:
        break;
    }
    switch (type) {
    case ImageRequest: {
        const uint32_t id = GetU32(at + 4);
        HALYARD_LOG(kc::Logger::Log::Info, "WebVisu")
            << "Received image request: " << id << std::endl;
        AnswerImage(id);
        break;
    }
    case PointerMove:
        PostPointer(Platform::Msg::MouseMove, Platform::MouseKey::Left, at);
        break;
    case ButtonDown:
        PostPointer(Platform::Msg::LButtonDown, 0, at);
        break;
    case ButtonUp:
        PostPointer(Platform::Msg::LButtonUp, 0, at);
        break;
    case Repaint:
        if (m_Host) {
            // The wire carries position and size, Invalidate takes corners: 10, 20, 100, 50
            // becomes 10, 20, 110, 70.
            const float x = GetU16(at + 4), y = GetU16(at + 6);
            m_Host->Invalidate(x, y, x + GetU16(at + 8), y + GetU16(at + 10));
        }
        ResetDrawState();
        m_Commands.Clear();
        break;
    case FontRequest:
        AnswerFont(GetU32(at + 4));
        break;
    case StopStream:
        HALYARD_LOG(kc::Logger::Log::Info, "WebVisu") << "Draw data stream stopped." << std::endl;
        // A second stop keeps the interval from before the first.
        if (m_Streaming)
            m_SavedFrameInterval = m_FrameInterval;
        // The maximum keeps an interval that is already longer than the stopped one.
        m_FrameInterval = std::max(m_FrameInterval, StoppedFrameIntervalMs);
        m_Streaming = false;
        break;
    case ResumeStream:
        HALYARD_LOG(kc::Logger::Log::Info, "WebVisu") << "Draw data stream resumed." << std::endl;
        m_FrameInterval = m_SavedFrameInterval;
        m_Streaming = true;
        // Commands queued during the stop were thrown away by FlushDrawCommands, so the browser
        // needs the whole screen again.
        RepaintAll();
        break;
    case Character:
        if (m_InputQueue)
            m_InputQueue->Post(m_InputWindow, Platform::Msg::Char, GetU16(at + 4), 0);
        break;
    default:
        break;
    }
}

void DaemonClient::PostPointer(uint32_t message, uintptr_t wParam, const uint8_t* at)
{
    if (!m_InputQueue)
        return;
    // The sign extension turns 0xFFFF into -1, which clamps to 0 rather than to the right edge.
    int32_t x = static_cast<int16_t>(GetU16(at + 4));
    int32_t y = GetU16(at + 6);
    if (m_Host) {
        x = Clamped(x, m_Host->GetDisplayWidth());
        y = Clamped(y, m_Host->GetDisplayHeight());
    }
    // Packs y into the high and x into the low 16 bits: x 10 and y 20 give 0x0014000A. The mask
    // stops a negative x from overwriting y when there is no host to clamp it.
    const intptr_t lParam = static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) |
                                                  (static_cast<uint32_t>(x) & 0xFFFF));
    m_InputQueue->Post(m_InputWindow, message, wParam, lParam);
}

void DaemonClient::AnswerImage(uint32_t imageId)
{
    if (!m_Connection)
        return;
    std::optional<std::vector<uint8_t>> bytes;
    if (m_Host)
        bytes = m_Host->GetImage(imageId);
    WebMessage answer;
    if (!bytes || bytes->empty()) {
        Append32(answer.data, ImageMissing);
        Append32(answer.data, imageId);
    } else {
        answer.data.reserve(12 + bytes->size() + 3);
        Append32(answer.data, ImageData);
        Append32(answer.data, imageId);
        // The length excludes the padding, so the receiver can tell the two apart: 5 image bytes
        // make a message of 12 + 5 = 17, padded to 20.
        Append32(answer.data, static_cast<uint32_t>(bytes->size()));
        answer.data.insert(answer.data.end(), bytes->begin(), bytes->end());
        Pad4(answer.data);
    }
    m_Connection->Send(std::move(answer));
}

void DaemonClient::AnswerFont(uint32_t fontId)
{
    if (!m_Connection)
        return;
    DaemonClientHostAbs::FontNames names{"Arial.ttf", "Arial"};
    if (m_Host)
        names = m_Host->GetFont(fontId);
    // CutText limits the names to 65535 bytes, so their lengths fit the 16-bit fields. "Arial.ttf"
    // and "Arial" give 12 + 9 + 5 = 26 bytes, padded to 28.
    const std::string file = Lower(CutText(names.fileName));
    const std::string family = Lower(CutText(names.familyName));
    WebMessage answer;
    Append32(answer.data, FontData);
    Append32(answer.data, fontId);
    Append16(answer.data, static_cast<uint16_t>(file.size()));
    Append16(answer.data, static_cast<uint16_t>(family.size()));
    answer.data.insert(answer.data.end(), file.begin(), file.end());
    answer.data.insert(answer.data.end(), family.begin(), family.end());
    Pad4(answer.data);
    m_Connection->Send(std::move(answer));
}

void DaemonClient::UpdateClip()
{
    if (!m_Host)
        return;
    const std::array<float, 4> clip = m_Host->GetClipRect();
    if (clip == m_LastClip)
        return;
    m_LastClip = clip;
    m_Commands.Append(
        std::make_unique<ClipCommand>(RectOfCorners(clip[0], clip[1], clip[2], clip[3])));
}

void DaemonClient::QueueDrawCommand(std::unique_ptr<DrawCommand> command)
{
    // The clip has to enter the queue first, since the browser gets the commands in queue order.
    UpdateClip();
    m_Commands.Append(std::move(command));
}

void DaemonClient::SetFont(int32_t fontId, bool bold, bool italic, int16_t height)
{
    // The font stays selected across packets, so an unchanged selection is not sent again.
    if (fontId == m_LastFontId && bold == m_LastBold && italic == m_LastItalic &&
        height == m_LastFontHeight)
        return;
    m_LastFontId = fontId;
    m_LastBold = bold;
    m_LastItalic = italic;
    m_LastFontHeight = height;
    UpdateClip();
    m_Commands.Append(std::make_unique<FontCommand>(fontId, height));
}

void DaemonClient::BeforeFlush()
{
    if (m_Host)
        m_Host->BeforeFlush();
}

void DaemonClient::FlushDrawCommands()
{
    if (!m_Streaming) {
        m_Commands.Clear();
        return;
    }
    // Without a ready link the commands stay queued for a later flush.
    if (m_Commands.Empty() || !IsConnected())
        return;
    std::optional<WebMessage> packet =
        m_Host ? m_Commands.BuildPacket(m_Host->GetDisplayWidth(), m_Host->GetDisplayHeight())
               : m_Commands.BuildPacket(0, 0);
    // Clearing comes before the check, so a frame whose packet could not be built is not tried
    // again.
    m_Commands.Clear();
    if (!packet)
        return;
    m_Connection->Send(std::move(*packet));
    if (!m_InactivityArmed) {
        // The timer runs from the first packet, not from the connection.
        m_InactivityArmed = true;
        m_Connection->ResetActivity();
        m_Connection->SetInactivityTimeout(m_InactivitySeconds);
    }
}

void DaemonClient::ResetDrawState()
{
    m_LastClip = {};
    // Resetting the id alone is enough, because SetFont skips only when all four remembered values
    // match.
    m_LastFontId = -1;
}

void DaemonClient::RepaintAll()
{
    if (m_Host)
        m_Host->Invalidate(0, 0, static_cast<float>(m_Host->GetScreenWidth()),
                           static_cast<float>(m_Host->GetScreenHeight()));
    ResetDrawState();
    m_Commands.Clear();
}

void DaemonClient::OnLanguageChanged(int32_t language)
{
    // The language is remembered only once a message was queued, so a change made without a
    // connection is still reported by a later call. The message holds just its type, not the
    // language.
    if (!m_Connection || language == m_LastLanguage)
        return;
    WebMessage message;
    Append32(message.data, LanguageChanged);
    m_Connection->Send(std::move(message));
    m_LastLanguage = language;
    m_LastFontId = -1;
}

void DaemonClient::QueueFrameStyles(const std::array<Rnd::FrameStyle, 3>& styles)
{
    // Widths of the normal state and the third bevel width; the colours of states 0 and 1.
    const auto byte = [](float v) {
        // Rounds to the nearest whole number within a byte: 2.5 gives 3, and 300 gives 255.
        return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f));
    };
    QueueDrawCommand(std::make_unique<FrameStyleCommand>(
        std::array<uint8_t, 3>{byte(styles[0].outerWidth), byte(styles[0].bevelWidth),
                               byte(styles[2].bevelWidth)},
        std::array<uint32_t, 6>{styles[0].outerColor, styles[0].topLeftColor,
                                styles[0].bottomRightColor, styles[1].outerColor,
                                styles[1].topLeftColor, styles[1].bottomRightColor}));
}

void DaemonClient::QueueFrame(int32_t state, int16_t x, int16_t y, int16_t width, int16_t height)
{
    QueueDrawCommand(std::make_unique<FrameCommand>(WireRect{x, y, width, height}, state));
}

} // namespace WebInterface
