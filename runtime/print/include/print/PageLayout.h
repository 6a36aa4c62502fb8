// The arithmetic of a printed page: the device context's geometry with its own margins, the one
// scale of a job, the bands a page is sent in and the files of a report's pages.
#pragma once

#include <cstdint>
#include <string>

namespace Tiller::Print {

// What the printer reports, in its device pixels.
struct PageGeometry
{
    int32_t printableWidth = 0;
    int32_t printableHeight = 0;
    int32_t physicalWidth = 0;
    int32_t physicalHeight = 0;
    // Position of the printable area on the sheet.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t dpi = 0;
};

// The area a job prints into, in device pixels. The offsets are the position of the printed
// area inside the printable area.
struct PrinterDC
{
    int32_t printableWidth = 0;
    int32_t printableHeight = 0;
    int32_t pixelsPerMm = 0;
    int32_t dpiY = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t restX = 0;
    int32_t restY = 0;
};

// A printer that reports almost no margin (below 5 pixels) gets one of its own: 10 % of the
// width stay free, half of them on the left, and as much at the top and the bottom.
PrinterDC MakePrinterDC(const PageGeometry& geometry);

struct ScaledSize
{
    float scale = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
};

// The largest size that fits the printable area with the page's aspect ratio; a page that states
// its print width in millimetres (above 0) is never printed wider.
ScaledSize ComputeScale(const PrinterDC& dc, int32_t pageWidth, int32_t pageHeight,
                        int32_t pageWidthMm);

// The bands of a page, rows counted from the bottom as OpenGL counts them: the first band is the
// top one, the last starts at row 0 and holds the remainder.
class BandIterator
{
public:
    BandIterator(int32_t total, int32_t band) : m_Total(total), m_Band(band) {}

    void First(int32_t& y, int32_t& h) const
    {
        y = m_Total - m_Band;
        h = m_Band;
    }
    void Next(int32_t& y, int32_t& h) const
    {
        if (y < m_Band) {
            y = 0;
            h = m_Total % m_Band;
        } else {
            y -= m_Band;
        }
    }

private:
    int32_t m_Total;
    int32_t m_Band;
};

// A band holds at most this many pixels (1 MB at 32 bits).
inline constexpr int32_t MaxBandPixels = 262144;
// The rows of one band of a page of that width and height.
int32_t BandRows(int32_t width, int32_t height);

// The screen file of page n of a report: page 0 is the file itself; for a later page "%" and the
// page number go before the first "." of the file name (A.mgf, A%1.mgf, A%2.mgf ...), or after
// a name that has none (A, A%1, ...), so that every page has a file of its own.
std::string ReportPagePath(const std::string& path, int32_t page);

} // namespace Tiller::Print
