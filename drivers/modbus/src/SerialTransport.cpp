#include "modbus/SerialTransport.h"

#include "modbus/ErrorIds.h"
#include "modbus/Framing.h"

#include <error/Manager.h>

#include <platform/Clock.h>

#include <protocols/WinSerial.h>

#include <algorithm>
#include <stdexcept>

namespace kc::Driver::Modbus {

namespace {

char ParityLetter(uint8_t parity)
{
    return parity == 1 ? 'O' : parity == 2 ? 'N' : 'E';
}

unsigned StopBitsTimesTen(const SerialSettings& settings)
{
    if (settings.StopBits == 1) {
        return 10;
    }
    if (settings.StopBits == 2) {
        return 20;
    }
    return settings.Parity == 2 ? 20 : 10;
}

} // namespace

SerialTransport::SerialTransport(const SerialSettings& settings,
                                 std::unique_ptr<kc::Protocol::Serial::SerialPortAbs> port)
    : TransportAbs(settings.AddressOffset, settings.Twisted),
      m_Port(port ? std::move(port) : std::make_unique<kc::Protocol::Serial::WinSerial>()),
      m_Retries(settings.Retries), m_WriteIntermission(settings.WriteRequestIntermission)
{
    if (m_Port->Open(0, settings.Com, 0, false)) {
        m_Port->Configure(static_cast<unsigned>(settings.Baudrate), settings.BitMode == 7 ? 7 : 8,
                          ParityLetter(settings.Parity), StopBitsTimesTen(settings), 0, 0, 0, 0, 0,
                          static_cast<unsigned>(std::max(0, settings.ReadTimeout)));
    }
}

SerialTransport::~SerialTransport()
{
    if (m_Interrupt) {
        Stop()->RemoveInterrupt(*m_Interrupt);
    }
    m_Port->Close();
}

void SerialTransport::SetStopSignal(std::shared_ptr<StopSignal> stop)
{
    if (m_Interrupt) {
        Stop()->RemoveInterrupt(*m_Interrupt);
        m_Interrupt.reset();
    }
    TransportAbs::SetStopSignal(std::move(stop));
    if (Stop()) {
        kc::Protocol::Serial::SerialPortAbs* port = m_Port.get();
        m_Interrupt = Stop()->AddInterrupt([port] { port->Interrupt(); });
        // A stop that came before is seen by the next wait.
        if (Stop()->IsStopped()) {
            port->Interrupt();
        }
    }
}

bool SerialTransport::IsConnected() const
{
    return m_Port->IsModemReady();
}

int SerialTransport::RequestSized(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t&, bool)
{
    return Raise<E_NOT_SUPPORTED_ERROR>();
}

int SerialTransport::Request(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                             int32_t& byteCount, bool isRead)
{
    if (!IsConnected() || IsStopped()) {
        return Raise<E_NOT_CONNECTED>();
    }
    std::string failures;
    // A stop ends the retries: each attempt can wait a whole read time-out.
    for (int32_t attempt = 1; attempt <= m_Retries && !IsStopped(); ++attempt) {
        if (!isRead && m_WriteIntermission > 0 &&
            !Pause(static_cast<uint32_t>(m_WriteIntermission))) {
            break;
        }
        // Bytes of an earlier, late answer must not be read as this one.
        m_Port->Purge();
        std::fill(answer, answer + AnswerImageSize, 0);
        const int error = Transact(request, requestLength, answer, byteCount, isRead);
        if (error == 0) {
            return 0;
        }
        const auto message = kc::Error::Manager::Instance().GetAndPopErrorMessage(error);
        failures += (failures.empty() ? "" : ", ") + (message ? message->GetMessageW() : "");
        m_Port->Purge();
    }
    return Raise<E_SERIAL_REQUEST_FAILED>(failures);
}

int SerialTransport::Write(const uint8_t* data, int32_t length)
{
    switch (m_Port->Write(data, static_cast<unsigned>(length))) {
    case 0:
        return 0;
    case 1:
        return Raise<E_SERIAL_WRITE_TIMEOUT>();
    case 2:
        return Raise<E_SERIAL_WRITE>();
    default:
        throw std::logic_error("ProcessWriteResult: internal error");
    }
}

namespace {

int ReadResult(int result)
{
    switch (result) {
    case 0:
        return 0;
    case 1:
        return Raise<E_SERIAL_READ_TIMEOUT>();
    case 2:
        return Raise<E_SERIAL_READ>();
    default:
        throw std::logic_error("ProcessReadResult: internal error");
    }
}

} // namespace

int SerialTransport::Read(uint8_t* buffer, int32_t length)
{
    return ReadResult(m_Port->Read(buffer, static_cast<unsigned>(length)));
}

int SerialTransport::ReadUntil(uint8_t* buffer, int32_t maximum, char terminator)
{
    return ReadResult(m_Port->ReadUntil(buffer, static_cast<unsigned>(maximum), terminator, 1));
}

} // namespace kc::Driver::Modbus
