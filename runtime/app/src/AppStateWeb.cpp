/*
 * Keeps application state with the web daemon instead of on disk, using binary messages sent
 * through a shared client. FetchText sends a request and services the client until OnReply has run
 * or the time is up; StoreText sends the text and does not wait for an answer. A failed fetch sets
 * m_KeepStoredState, which makes the next store send nothing and clear the mark.
 */
#include "app/AppStateWeb.h"

#include "app/DaemonClientAbs.h"

#include <services/LogSetup.h>

#include <platform/Clock.h>

#include <ostream>

namespace {

// Writes the low byte first whatever the byte order of the host: 0x00000102 becomes 02 01 00 00.
void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void PutText(std::vector<uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace

AppStateWeb::AppStateWeb(std::string name, WebInterface::DaemonClientAbs& client)
    : m_Name(std::move(name)), m_Client(client)
{
    SetSaveAtDestruction(false);
}

AppStateWeb::~AppStateWeb()
{
    // The handler installed by FetchText captures this object, so it must be gone before the
    // client can outlive us.
    m_Client.SetReplyHandler(nullptr);
}

void AppStateWeb::OnReply(const std::string& text)
{
    m_ReplyReceived = true;
    m_ReplyText = text;
}

bool AppStateWeb::StoreText()
{
    if (m_KeepStoredState) {
        // The load's reset to defaults after a failed fetch is not sent: the state the daemon
        // keeps may still be good. The session's own changes after it are what the operator sees,
        // so they are saved again instead of being lost for the rest of the run.
        m_KeepStoredState = false;
        HALYARD_LOG(kc::Logger::Log::Warning, "AppState")
            << "Not sending the defaults after a failed fetch; the next change is sent"
            << std::endl;
        return true;
    }
    std::string text;
    if (!WriteIniText(text)) {
        return false;
    }
    WebInterface::DaemonMessage message;
    message.kind = MessageKind;
    // Both lengths come before the bytes they describe. A name of 3 bytes with a text of 10 gives
    // a payload of 12 + 3 + 10 = 25 bytes.
    Put32(message.payload, StoreMessage);
    Put32(message.payload, static_cast<uint32_t>(m_Name.size()));
    Put32(message.payload, static_cast<uint32_t>(text.size()));
    PutText(message.payload, m_Name);
    PutText(message.payload, text);
    m_Client.Send(message);
    return true;
}

bool AppStateWeb::FetchText(std::ostream& text)
{
    WebInterface::DaemonMessage message;
    message.kind = MessageKind;
    Put32(message.payload, FetchMessage);
    Put32(message.payload, static_cast<uint32_t>(m_Name.size()));
    PutText(message.payload, m_Name);
    // The old reply is cleared and the handler set before sending, so that a late answer to an
    // earlier request is dropped and one that arrives during Send is not lost.
    m_ReplyReceived = false;
    m_ReplyText.clear();
    m_Client.SetReplyHandler([this](const std::string& reply) { OnReply(reply); });
    m_Client.Send(message);
    Platform::ClockAbs& clock = Platform::Clock();
    const uint32_t start = clock.TickMs();
    while (!m_ReplyReceived) {
        // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x00000010
        // it still gives 32 ms.
        const uint32_t waited = clock.TickMs() - start;
        if (waited >= m_ResponseTimeoutMs) {
            HALYARD_LOG(kc::Logger::Log::Warning, "AppState")
                << "No application state from the web daemon within " << m_ResponseTimeoutMs
                << " ms" << std::endl;
            m_KeepStoredState = true;
            return false;
        }
        // Only the rest of the time is passed on, so several unrelated wakeups cannot stretch the
        // total wait. After 300 of 1000 ms, 700 remain.
        if (!m_Client.Service(m_ResponseTimeoutMs - waited)) {
            m_KeepStoredState = true;
            return false;
        }
    }
    text << m_ReplyText;
    m_KeepStoredState = false;
    m_ReplyReceived = false;
    m_ReplyText.clear();
    return true;
}
