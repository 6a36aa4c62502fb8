// One print job's document: PDF pages drawn with cairo from bands of RGBA pixels, streamed to a
// sink as cairo produces them.
#pragma once

#include <print/TextPage.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct _cairo_surface;

namespace Tiller::Print {

// The pixels of one band of a page as cairo keeps them: rows top down, width pixels each and
// nothing between them, 4 bytes per pixel B, G, R and one unused (cairo's 0x00RRGGBB words on
// this little-endian machine). A page source fills them where they lie: a band drawn goes with
// its page as it is, without a copy or a conversion, so that each band is made anew.
class PdfBand
{
public:
    PdfBand() = default;
    ~PdfBand();
    PdfBand(const PdfBand&) = delete;
    PdfBand& operator=(const PdfBand&) = delete;

    // Pixels of that size in place of the band's; false when there is no memory for them.
    bool Make(int32_t width, int32_t rows);
    // Null without pixels (none made, or drawn since).
    uint8_t* Pixels() const;
    int32_t Width() const { return m_Width; }
    int32_t Rows() const { return m_Rows; }

private:
    friend class PdfDocument;
    void Drop();

    _cairo_surface* m_Surface = nullptr;
    int32_t m_Width = 0;
    int32_t m_Rows = 0;
};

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
    // The band's pixels drawn scaled into the target rectangle (device pixels on the sheet);
    // the page takes them, and the band has none afterwards.
    bool DrawBand(PdfBand& band, int32_t targetX, int32_t targetY, int32_t targetWidth,
                  int32_t targetHeight);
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
