#include <print/PageSource.h>

#include <print/GuiBridge.h>

#include <services/SystemMessages.h>

#include <algorithm>
#include <cstring>

namespace Tiller::Print {

void CopyBand(const std::vector<uint8_t>& pixels, int32_t pictureWidth, int32_t pictureHeight,
              int32_t y, int32_t width, int32_t height, uint8_t* dst)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const int32_t columns = std::clamp(pictureWidth, 0, width);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = dst + static_cast<std::size_t>(row) * rowBytes;
        // Row `row` of the band, top down, is picture row y + height - 1 - row from the bottom.
        const int32_t fromTop = pictureHeight - (y + height - 1 - row) - 1;
        std::memset(out, 0xFF, rowBytes);
        if (fromTop < 0 || fromTop >= pictureHeight || columns == 0)
            continue;
        std::memcpy(out, &pixels[static_cast<std::size_t>(fromTop) * pictureWidth * 4],
                    static_cast<std::size_t>(columns) * 4);
    }
}

ScreenPageSource::ScreenPageSource(GuiBridge& gui, ScreenReader reader)
    : m_Gui(gui), m_Reader(std::move(reader))
{}

bool ScreenPageSource::NextPage(int32_t& counter, const PrinterDC&)
{
    if (counter > 0)
        return false;
    if (!m_Gui.Call([this] { return m_Reader.hasScreen && m_Reader.hasScreen(); })) {
        if (!m_Gui.IsStopped())
            m_Gui.Post(
                [] { SystemMessage::PostError("Print screen failed! Screen is not available."); });
        return false;
    }
    ++counter;
    return true;
}

bool ScreenPageSource::Prepare(int32_t& width, int32_t& height)
{
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    const bool read = m_Gui.Call([this, &pixels, &w, &h] {
        return m_Reader.read && m_Reader.read(pixels, w, h) && w > 0 && h > 0 &&
               pixels.size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    });
    if (!read)
        return false;
    m_Pixels = std::move(pixels);
    m_Width = width = w;
    m_Height = height = h;
    return true;
}

bool ScreenPageSource::CopyRect(int32_t y, int32_t width, int32_t height, uint8_t* dst)
{
    if (m_Pixels.empty() || y < 0 || width <= 0 || height <= 0)
        return false;
    CopyBand(m_Pixels, m_Width, m_Height, y, width, height, dst);
    return true;
}

void ScreenPageSource::Release()
{
    m_Pixels.clear();
    m_Pixels.shrink_to_fit();
}

ReportPageSource::ReportPageSource(GuiBridge& gui, ReportPageRenderer render,
                                   uint16_t reportScreenId)
    : m_Gui(gui), m_Render(std::move(render)), m_ReportScreenId(reportScreenId)
{}

bool ReportPageSource::NextPage(int32_t& counter, const PrinterDC&)
{
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    const int32_t page = counter;
    const bool read = m_Gui.Call([&] {
        return m_Render && m_Render(m_ReportScreenId, page, pixels, w, h) && w > 0 && h > 0 &&
               pixels.size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    });
    if (!read)
        return false;
    m_Pixels = std::move(pixels);
    m_Width = w;
    m_Height = h;
    ++counter;
    return true;
}

bool ReportPageSource::Prepare(int32_t& width, int32_t& height)
{
    if (m_Pixels.empty())
        return false;
    width = m_Width;
    height = m_Height;
    return true;
}

bool ReportPageSource::CopyRect(int32_t y, int32_t width, int32_t height, uint8_t* dst)
{
    if (m_Pixels.empty() || y < 0 || width <= 0 || height <= 0)
        return false;
    CopyBand(m_Pixels, m_Width, m_Height, y, width, height, dst);
    return true;
}

} // namespace Tiller::Print
