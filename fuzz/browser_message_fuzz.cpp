// Fuzzes the web-server process's handling of the browser's messages: nothing may crash, and
// every pointer message it posts lies inside the display.
#include <hws/DaemonClient.h>

#include <platform/MessageQueue.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

class Host final : public WebInterface::DaemonClientHostAbs
{
public:
    std::array<float, 4> GetClipRect() override { return {0, 0, 320, 240}; }
    uint32_t GetScreenWidth() override { return 320; }
    uint32_t GetScreenHeight() override { return 240; }
    uint32_t GetDisplayWidth() override { return 320; }
    uint32_t GetDisplayHeight() override { return 240; }
    void Invalidate(float, float, float, float) override {}
    std::optional<std::vector<uint8_t>> GetImage(uint32_t) override { return std::nullopt; }
    FontNames GetFont(uint32_t) override { return {"Arial.ttf", "Arial"}; }
    void BeforeFlush() override {}
    void ShutDownGui() override {}
};

} // namespace

// The first byte chooses text (odd) or binary (even); the rest is the message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    Host host;
    Platform::MessageQueue queue;
    WebInterface::DaemonClient client(std::nullopt);
    client.SetHost(&host);
    client.SetInputWindow(&queue, 1);
    WebInterface::WebMessage message;
    message.kind =
        (data[0] & 1) ? WebInterface::WebMessage::Text : WebInterface::WebMessage::Binary;
    message.data.assign(data + 1, data + size);
    client.OnDaemonMessage(message);
    Platform::Message posted;
    while (queue.Peek(posted, 0, 0, 0, Platform::PeekMode::Remove)) {
        if (posted.message >= Platform::Msg::MouseFirst &&
            posted.message <= Platform::Msg::MouseLast) {
            const int x = Platform::PointParamX(posted.lParam);
            const int y = Platform::PointParamY(posted.lParam);
            Check(x >= 0 && x < 320 && y >= 0 && y < 240);
        }
    }
    return 0;
}
