// The web-server process's link to its daemon: it connects, waits for the browser's "READY",
// sends each frame's draw packet, answers image and font requests, turns the browser's pointer
// and key events into messages of the runtime window and exchanges the application state. One
// per process, GUI thread only: its network work runs inside Service, which the frame end calls.
#pragma once

#include <hws/DaemonClientHostAbs.h>
#include <hws/DaemonConnection.h>
#include <hws/DrawCommandList.h>

#include <app/DaemonClientAbs.h>
#include <platform/MessageQueue.h>
#include <render/WebGraphicsAdaptor.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace WebInterface {

class DaemonClient final : public DaemonClientAbs, public Rnd::WebDrawCommandSinkAbs
{
public:
    // Browser to process.
    enum BrowserMessage : uint32_t
    {
        ImageRequest = 2,
        PointerMove = 10,
        ButtonDown = 11,
        ButtonUp = 12,
        Repaint = 13,
        FontRequest = 15,
        StopStream = 17,
        ResumeStream = 18,
        Character = 19,
        ClientInfo = 20,
    };
    // Process to browser.
    enum ProcessMessage : uint32_t
    {
        ImageData = 1,
        FontData = 14,
        LanguageChanged = 16,
        ImageMissing = 21,
    };

    static constexpr uint32_t DefaultFrameIntervalMs = 40;
    static constexpr uint32_t StoppedFrameIntervalMs = 500;

    // The process's client, made on first use with the launch credentials of the environment.
    static DaemonClient& Instance();
    static void Destroy();

    explicit DaemonClient(std::optional<H2H::Credentials> credentials);
    ~DaemonClient() override;

    void SetHost(DaemonClientHostAbs* host) { m_Host = host; }

    // Connects to 127.0.0.1:port with the visualisation name as the path. False, with nothing
    // changed, when the library refuses.
    bool Connect(const std::string& visuName, uint16_t port);
    void SetPeerHandler(std::function<void(const std::string&)> handler);
    void SetAppStateHandler(std::function<void(const std::string&)> handler);
    // Services until the browser is ready; false when the link fails first or there is none.
    bool WaitUntilConnected();
    bool IsConnected() const;
    bool Service(uint32_t milliseconds) override;
    void Send(WebMessage message);
    void SetInputWindow(Platform::MessageQueue* queue, Platform::WindowHandle window);
    void SetInactivityTimeout(uint32_t seconds);

    // DaemonClientAbs: the application state's messages.
    void Send(const DaemonMessage& message) override;
    void SetReplyHandler(std::function<void(const std::string&)> handler) override
    {
        SetAppStateHandler(std::move(handler));
    }

    // Drawing.
    void QueueDrawCommand(std::unique_ptr<DrawCommand> command);
    void SetFont(int32_t fontId, bool bold, bool italic, int16_t height);
    void FlushDrawCommands();
    void ResetDrawState();
    void RepaintAll();
    void OnLanguageChanged(int32_t language);
    // Rnd::WebDrawCommandSinkAbs: the adaptor's styled frames.
    void QueueFrameStyles(const std::array<Rnd::FrameStyle, 3>& styles) override;
    void QueueFrame(int32_t state, int16_t x, int16_t y, int16_t width, int16_t height) override;

    uint32_t GetFrameInterval() const { return m_FrameInterval; }
    bool IsStreaming() const { return m_Streaming; }
    // Runs the host's steps before a flush (the kit's drawing, the application state).
    void BeforeFlush();
    const DrawCommandList& GetDrawCommands() const { return m_Commands; }

    // The handling of one message from the daemon (public for the fuzz target).
    void OnDaemonMessage(const WebMessage& message);

private:
    void OnText(const std::string& text);
    void OnBinary(const std::vector<uint8_t>& data);
    void PostPointer(uint32_t message, uintptr_t wParam, const uint8_t* at);
    void AnswerImage(uint32_t imageId);
    void AnswerFont(uint32_t fontId);
    void UpdateClip();
    void OnLinkLost();

    std::optional<H2H::Credentials> m_Credentials;
    std::unique_ptr<DaemonConnection> m_Connection;
    DrawCommandList m_Commands;
    DaemonClientHostAbs* m_Host = nullptr;
    std::function<void(const std::string&)> m_OnPeer;
    std::function<void(const std::string&)> m_OnAppState;
    std::array<float, 4> m_LastClip{};
    int32_t m_LastLanguage = -1;
    int32_t m_LastFontId = -1;
    bool m_LastBold = false;
    bool m_LastItalic = false;
    int16_t m_LastFontHeight = 12;
    uint32_t m_FrameInterval = DefaultFrameIntervalMs;
    uint32_t m_SavedFrameInterval = DefaultFrameIntervalMs;
    bool m_Streaming = true;
    bool m_InactivityArmed = false;
    uint32_t m_InactivitySeconds = 0;
    Platform::MessageQueue* m_InputQueue = nullptr;
    Platform::WindowHandle m_InputWindow = 0;
};

} // namespace WebInterface
