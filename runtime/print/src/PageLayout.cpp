/*
 * Does the arithmetic of a print job: margins, page scale, band height and the file name of a
 * report page. The functions keep no state.
 */
#include <print/PageLayout.h>

#include <algorithm>
#include <limits>

namespace Tiller::Print {

PrinterDC MakePrinterDC(const PageGeometry& geometry)
{
    PrinterDC dc;
    dc.printableWidth = geometry.printableWidth;
    dc.printableHeight = geometry.printableHeight;
    dc.dpiY = geometry.dpi;
    dc.pixelsPerMm = geometry.dpi * 10 / 254;
    dc.offsetX = geometry.offsetX;
    dc.offsetY = geometry.offsetY;
    // An offset under 5 pixels counts as no margin, so a tenth of the width is taken: 4800 becomes
    // 4320 with offset 240.
    if (dc.offsetX < 5) {
        const int32_t free = geometry.printableWidth / 10;
        dc.printableWidth = geometry.printableWidth - free;
        dc.offsetX = free / 2;
    } else {
        dc.offsetX = 0;
    }
    // Runs after the horizontal step because it borrows that result: offset 240 takes 480 from the
    // height, offset 0 takes nothing.
    if (dc.offsetY < 5) {
        dc.offsetY = dc.offsetX;
        dc.printableHeight -= 2 * dc.offsetY;
    } else {
        dc.offsetY = 0;
    }
    dc.restX = geometry.physicalWidth - dc.offsetX - dc.printableWidth;
    dc.restY = geometry.physicalHeight - dc.offsetY - dc.printableHeight;
    return dc;
}

ScaledSize ComputeScale(const PrinterDC& dc, int32_t pageWidth, int32_t pageHeight,
                        int32_t pageWidthMm)
{
    ScaledSize size;
    if (pageWidth <= 0 || pageHeight <= 0)
        return size;
    const float s1 = pageWidthMm > 0 ? static_cast<float>(dc.pixelsPerMm * pageWidthMm) /
                                           static_cast<float>(pageWidth)
                                     : std::numeric_limits<float>::max();
    const float s2 = static_cast<float>(dc.printableWidth) / static_cast<float>(pageWidth);
    const float s3 = static_cast<float>(dc.printableHeight) / static_cast<float>(pageHeight);
    // The tightest limit wins. A 1000x1500 page on 4320x6000 printable pixels gets min(4.32, 4) =
    // 4 if the width in mm allows it.
    size.scale = std::min({s1, s2, s3});
    size.width = static_cast<int32_t>(static_cast<float>(pageWidth) * size.scale);
    size.height = static_cast<int32_t>(static_cast<float>(pageHeight) * size.scale);
    return size;
}

int32_t BandRows(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // A row wider than MaxBandPixels divides to 0, so the floor of 1 keeps bands from being empty.
    return std::max<int32_t>(1, std::min(height, MaxBandPixels / width));
}

std::string ReportPagePath(const std::string& path, int32_t page)
{
    if (page <= 0)
        return path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The search starts after the last slash and takes the first dot: "d.x/a.b.pdf" with page 2
    // gives "d.x/a%2.b.pdf".
    const std::size_t dot = path.find('.', nameStart);
    const std::string mark = "%" + std::to_string(page);
    if (dot == std::string::npos)
        return path + mark;
    return path.substr(0, dot) + mark + path.substr(dot);
}

} // namespace Tiller::Print
