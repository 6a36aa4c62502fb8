#include "modbus/AsciiFrame.h"

namespace kc::Driver::Modbus::AsciiFrame {

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

void AppendHex(std::string& text, uint8_t byte)
{
    text += Digits[byte >> 4];
    text += Digits[byte & 0x0F];
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

class LineReader
{
public:
    explicit LineReader(const std::string& line) : m_Line(line) {}

    bool SkipToColon()
    {
        while (m_Position < m_Line.size() &&
               (m_Line[m_Position] == ' ' || m_Line[m_Position] == '\t')) {
            ++m_Position;
        }
        return m_Position < m_Line.size() && m_Line[m_Position++] == ':';
    }
    bool Byte(uint8_t& value)
    {
        if (m_Line.size() - m_Position < 2) {
            return false;
        }
        const int high = DigitValue(m_Line[m_Position]);
        const int low = DigitValue(m_Line[m_Position + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        value = static_cast<uint8_t>(high * 16 + low);
        m_Position += 2;
        return true;
    }
    bool Bytes(AnswerImage& image, std::size_t at, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (!Byte(image[at + i])) {
                return false;
            }
        }
        return true;
    }
    bool AtLineEnd() const { return m_Line.compare(m_Position, std::string::npos, "\r\n") == 0; }

private:
    const std::string& m_Line;
    std::size_t m_Position = 0;
};

} // namespace

std::string EncodeRequest(const RequestImage& request, bool isRead)
{
    std::string text = ":";
    for (std::size_t i = Frame::Unit; i <= Frame::WriteByteCount; ++i) {
        AppendHex(text, request[i]);
    }
    if (!isRead) {
        const std::size_t n = request[Frame::WriteByteCount];
        for (std::size_t i = 0; i < n; ++i) {
            AppendHex(text, request[Frame::WriteData + i]);
        }
        AppendHex(text, request[Frame::AsciiWriteLrc]);
    }
    return text + "\r\n";
}

bool DecodeAnswer(const std::string& line, int expectedBytes, bool isRead, uint8_t requestFunction,
                  AnswerImage& answer)
{
    AnswerImage decoded{};
    LineReader reader(line);
    if (!reader.SkipToColon() || !reader.Bytes(decoded, Frame::Unit, 2)) {
        return false;
    }
    bool complete = false;
    if (decoded[Frame::Function] == (requestFunction | Frame::ExceptionBit)) {
        complete = reader.Bytes(decoded, Frame::ByteCount, 2);
    } else if (!isRead) {
        complete = reader.Bytes(decoded, 8, 5);
    } else if (reader.Bytes(decoded, Frame::ByteCount, 1)) {
        complete = decoded[Frame::ByteCount] != expectedBytes ||
                   (reader.Bytes(decoded, Frame::ReadData, decoded[Frame::ByteCount]) &&
                    reader.Bytes(decoded, Frame::AsciiReadAnswerLrc, 1));
    }
    if (!complete) {
        return false;
    }
    // A read answer of another byte count stops after the count: the client reports it.
    const bool stoppedEarly = isRead && decoded[Frame::Function] == requestFunction &&
                              decoded[Frame::ByteCount] != expectedBytes;
    if (!stoppedEarly && !reader.AtLineEnd()) {
        return false;
    }
    std::copy(decoded.begin() + Frame::Unit, decoded.end(), answer.begin() + Frame::Unit);
    return true;
}

} // namespace kc::Driver::Modbus::AsciiFrame
