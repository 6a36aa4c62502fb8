#include <print/PageSource.h>

#include <print/GuiBridge.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <tags/PlcAccess.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Tiller::Print {

bool Picture::IsComplete() const
{
    return pixels && width > 0 && height > 0 && stride >= width && rows >= height &&
           pixels->size() >= static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows) * 4;
}

void CopyBand(const Picture& picture, int32_t y, int32_t width, int32_t height, uint8_t* dst)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const int32_t columns = std::clamp(picture.width, 0, width);
    const std::size_t pictureBytes = static_cast<std::size_t>(columns) * 4;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = dst + static_cast<std::size_t>(row) * rowBytes;
        // Row `row` of the band, top down, is picture row y + height - 1 - row from the bottom.
        const int32_t fromTop = picture.height - (y + height - 1 - row) - 1;
        if (fromTop < 0 || fromTop >= picture.height || columns == 0) {
            std::memset(out, 0xFF, rowBytes);
            continue;
        }
        std::memset(out + pictureBytes, 0xFF, rowBytes - pictureBytes);
        const int32_t bufferRow = picture.bottomUpBgra ? picture.rows - 1 - fromTop : fromTop;
        const uint8_t* in = picture.Row(bufferRow);
        // The frame as the driver keeps it has the band's pixel order: its rows are only turned.
        if (picture.bottomUpBgra) {
            std::memcpy(out, in, pictureBytes);
            continue;
        }
        // A pixel at a time as one word, red and blue exchanged: a byte at a time took several
        // times as long for a whole screen. The masks take the bytes of a little-endian word.
        static_assert(std::endian::native == std::endian::little);
        for (int32_t x = 0; x < columns; ++x, in += 4, out += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, in, 4);
            pixel = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
            std::memcpy(out, &pixel, 4);
        }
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
    Picture picture;
    if (!m_Gui.Call([this, &picture] {
            return m_Reader.read && m_Reader.read(picture) && picture.IsComplete();
        }))
        return false;
    m_Picture = std::move(picture);
    width = m_Picture.width;
    height = m_Picture.height;
    return true;
}

bool ScreenPageSource::CopyRect(int32_t y, int32_t width, int32_t height, uint8_t* dst)
{
    if (!m_Picture.pixels || y < 0 || width <= 0 || height <= 0)
        return false;
    CopyBand(m_Picture, y, width, height, dst);
    return true;
}

void ScreenPageSource::Release()
{
    m_Picture = Picture{};
}

bool ReadPlcValues(const GuiBridge& gui, const std::function<bool()>& read)
{
    if (!read)
        return true;
    const Tag::PlcAccess::BoundedReads bounded([&gui] { return gui.IsStopped(); });
    return read() || gui.IsStopped();
}

ReportPageSource::ReportPageSource(GuiBridge& gui, ReportPageSteps steps, uint16_t reportScreenId)
    : m_Gui(gui), m_Steps(std::move(steps)), m_ReportScreenId(reportScreenId)
{}

bool ReportPageSource::NextPage(int32_t& counter, const PrinterDC&)
{
    m_Page = ReportPage{};
    const int32_t page = counter;
    if (!m_Steps.load || !m_Steps.draw ||
        !m_Gui.Call([&] { return m_Steps.load(m_ReportScreenId, page); }))
        return false;
    // Read here, not on the GUI thread: a PLC that answers slowly holds the printout, never the
    // screen. One that is down or silent gives the values held, the read bounded as the GUI's.
    if (!ReadPlcValues(m_Gui, m_Steps.read))
        HALYARD_LOG(kc::Logger::Log::Warning, "DocApi")
            << "Report " << m_ReportScreenId << " page " << page
            << ": not every value could be read from the PLC; the page shows the values held"
            << std::endl;
    ReportPage drawn;
    if (!m_Gui.Call([&] { return m_Steps.draw(drawn) && drawn.picture.IsComplete(); }))
        return false;
    m_Page = std::move(drawn);
    m_Page.printWidthMm = std::max(0, m_Page.printWidthMm);
    ++counter;
    return true;
}

bool ReportPageSource::Prepare(int32_t& width, int32_t& height)
{
    if (!m_Page.picture.pixels)
        return false;
    width = m_Page.picture.width;
    height = m_Page.picture.height;
    return true;
}

bool ReportPageSource::CopyRect(int32_t y, int32_t width, int32_t height, uint8_t* dst)
{
    if (!m_Page.picture.pixels || y < 0 || width <= 0 || height <= 0)
        return false;
    CopyBand(m_Page.picture, y, width, height, dst);
    return true;
}

} // namespace Tiller::Print
