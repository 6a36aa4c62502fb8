// One print job's document: PDF pages drawn with cairo from bands of RGBA pixels, streamed to a
// sink as cairo produces them.
#pragma once

#include <print/TextPage.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Tiller::Print {

class PdfDocument
{
public:
    // False from the sink makes every later call fail.
    using Sink = std::function<bool(const unsigned char* data, std::size_t length)>;

    // Pages of the sheet's size in device pixels at the resolution.
    PdfDocument(Sink sink, int32_t sheetWidth, int32_t sheetHeight, int32_t dpi);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    bool StartPage();
    // Rows top down, 4 bytes per pixel R, G, B, A; drawn scaled into the target rectangle
    // (device pixels on the sheet).
    bool DrawBand(const uint8_t* rgba, int32_t width, int32_t height, int32_t targetX,
                  int32_t targetY, int32_t targetWidth, int32_t targetHeight);
    // The page's texts in black, the page scaled by the factor with its top-left corner at the
    // target (device pixels on the sheet).
    bool DrawTextPage(const TextPage& page, const PrintFont& font, double ascent, int32_t targetX,
                      int32_t targetY, double scale);
    bool EndPage();
    // Writes the rest of the document; false when anything failed on the way.
    bool Finish();
    bool Failed() const;
    std::string GetError() const;
    int32_t GetPageCount() const { return m_Pages; }

private:
    struct Surface;
    FontCacheUse m_CacheUse;
    std::unique_ptr<Surface> m_Surface;
    double m_PointsPerPixel;
    int32_t m_Pages = 0;
    bool m_PageOpen = false;
    bool m_Finished = false;
};

} // namespace Tiller::Print
