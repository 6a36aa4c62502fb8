#include "modbus/AsciiTransport.h"

#include "modbus/AsciiFrame.h"
#include "modbus/Framing.h"

#include <protocols/SerialPortAbs.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kc::Driver::Modbus {

AsciiTransport::AsciiTransport(const SerialSettings& settings,
                               std::unique_ptr<kc::Protocol::Serial::SerialPortAbs> port)
    : SerialTransport(settings, std::move(port))
{}

int AsciiTransport::Transact(const uint8_t* request, int32_t, uint8_t* answer, int32_t byteCount,
                             bool isRead)
{
    RequestImage image{};
    std::copy(request, request + RequestImageSize, image.begin());
    const std::string text = AsciiFrame::EncodeRequest(image, isRead);
    if (const int error =
            Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
        error != 0) {
        return error;
    }
    std::array<uint8_t, MaximumLine + 1> line{};
    if (const int error = ReadUntil(line.data(), MaximumLine, '\n'); error != 0) {
        return error;
    }
    const auto* begin = reinterpret_cast<const char*>(line.data());
    const char* end = std::find(begin, begin + MaximumLine, '\n');
    const std::string received(begin, end == begin + MaximumLine ? end : end + 1);
    AnswerImage decoded{};
    AsciiFrame::DecodeAnswer(received, byteCount, isRead, request[Frame::Function], decoded);
    std::copy(decoded.begin(), decoded.end(), answer);
    return 0;
}

} // namespace kc::Driver::Modbus
