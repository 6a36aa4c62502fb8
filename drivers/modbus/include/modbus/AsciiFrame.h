// The text form of Modbus ASCII frames: ':' then two hexadecimal digits per byte, then CR LF.
#pragma once

#include <modbus/Framing.h>

#include <string>

namespace kc::Driver::Modbus::AsciiFrame {

// Request bytes 6 to 11, then for a read the LRC (byte 12), for a write the byte count, the data
// and the LRC (byte 269); uppercase digits.
std::string EncodeRequest(const RequestImage& request, bool isRead);

// Decodes one answer line into the answer image (bytes 6 on) when the whole frame is well-formed:
// ':' after optional blanks, the fields in pairs of hexadecimal digits, CR LF. A read answer
// carries its data and LRC only when its byte count is the expected one; an answer whose
// function code is the request's with bit 7 set is an exception answer (code and LRC). A line
// that is not a whole frame leaves the answer image untouched and gives false.
bool DecodeAnswer(const std::string& line, int expectedBytes, bool isRead, uint8_t requestFunction,
                  AnswerImage& answer);

} // namespace kc::Driver::Modbus::AsciiFrame
