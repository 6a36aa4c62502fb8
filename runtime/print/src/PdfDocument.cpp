/*
 * Builds a PDF through cairo and hands its bytes to the caller's sink. A page is opened with
 * StartPage, filled with pixel bands or drawn text and closed with EndPage; Finish then writes the
 * end of the document. Positions on the sheet arrive in device pixels and are turned into PDF
 * points by one factor. Errors stay in the cairo objects, so a failed step also fails the ones
 * after it.
 */
#include <print/PdfDocument.h>

#include <print/TextPage.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <vector>

namespace Tiller::Print {

namespace {

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length)
{
    auto* sink = static_cast<PdfDocument::Sink*>(closure);
    // A sink that returns false puts the surface into a lasting error state, which Failed reports.
    return (*sink)(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The picture in cairo's form: premultiplied 0xAARRGGBB words. Null when cairo has no memory.
cairo_surface_t* SurfaceOf(const PrintPicture& picture)
{
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(picture.width), static_cast<int>(picture.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error object rather than null, and it is released like a good one.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* in = picture.rgba.data();
    for (uint32_t row = 0; row < picture.height; ++row) {
        // Rows are found by cairo's stride, while the input is read as tightly packed, four bytes
        // a pixel.
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(row) * stride);
        for (uint32_t x = 0; x < picture.width; ++x, in += 4) {
            const uint32_t a = in[3];
            // Adding 127 rounds to nearest: 255 at alpha 128 gives 32767 / 255 = 128.
            const auto premultiplied = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[x] = a << 24 | premultiplied(in[0]) << 16 | premultiplied(in[1]) << 8 |
                     premultiplied(in[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// White rectangle, the picture as large as fits it with its own proportions, centred.
void DrawImageItem(cairo_t* cr, const ImageItem& item)
{
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, item.x, item.y, item.width, item.height);
    cairo_fill(cr);
    const PrintPicture& picture = *item.picture;
    // The smaller ratio fits both sides: a 100x100 picture in a 200x100 item gets scale 1 and 50
    // units free on the left and right.
    const double scale =
        std::min(item.width / picture.width, item.height / static_cast<double>(picture.height));
    // Without a surface the white rectangle is all that is drawn, and the document goes on.
    if (cairo_surface_t* surface = SurfaceOf(picture)) {
        cairo_translate(cr, item.x + (item.width - picture.width * scale) / 2,
                        item.y + (item.height - picture.height * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_rectangle(cr, 0, 0, picture.width, picture.height);
        cairo_fill(cr);
        // The source pattern holds its own reference, so the pixels outlive this call as long as
        // cairo needs them.
        cairo_surface_destroy(surface);
    }
    cairo_restore(cr);
}

} // namespace

PdfBand::~PdfBand()
{
    Drop();
}

// Releases the earlier surface first, so after a failure the band is empty and Pixels returns
// null.
bool PdfBand::Make(int32_t width, int32_t rows)
{
    Drop();
    if (width <= 0 || rows <= 0)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, rows);
    // The page sources write rows of width pixels one after the other.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_stride(surface) != width * 4) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    m_Surface = surface;
    m_Width = width;
    m_Rows = rows;
    return true;
}

uint8_t* PdfBand::Pixels() const
{
    return m_Surface != nullptr ? cairo_image_surface_get_data(m_Surface) : nullptr;
}

void PdfBand::Drop()
{
    if (m_Surface != nullptr)
        cairo_surface_destroy(m_Surface);
    m_Surface = nullptr;
}

// Owns the cairo objects together with the sink they write to. Releasing the PDF surface can still
// call the sink, which is alive then because members are destroyed after the destructor body.
struct PdfDocument::Surface
{
    Sink sink;
    cairo_surface_t* pdf = nullptr;
    cairo_t* cr = nullptr;

    ~Surface()
    {
        if (cr != nullptr)
            cairo_destroy(cr);
        if (pdf != nullptr)
            cairo_surface_destroy(pdf);
    }
};

// A point is 1/72 inch: at 600 dpi the factor is 0.12, and 5100 pixels make 612 points. With no
// dpi a pixel counts as a point.
PdfDocument::PdfDocument(Sink sink, int32_t sheetWidth, int32_t sheetHeight, int32_t dpi)
    : m_Surface(std::make_unique<Surface>()), m_PointsPerPixel(dpi > 0 ? 72.0 / dpi : 1.0)
{
    m_Surface->sink = std::move(sink);
    // Cairo keeps the address of the sink, so the sink is moved to its final place first.
    m_Surface->pdf = cairo_pdf_surface_create_for_stream(&WriteToSink, &m_Surface->sink,
                                                         sheetWidth * m_PointsPerPixel,
                                                         sheetHeight * m_PointsPerPixel);
    m_Surface->cr = cairo_create(m_Surface->pdf);
}

PdfDocument::~PdfDocument()
{
    // A document that was not finished (a cancelled job) is dropped unwritten: the sink must not
    // receive its end any more.
    if (!m_Finished && m_Surface->pdf != nullptr) {
        // Replaced in place, since cairo holds this address. The member is destroyed after this
        // body, so the closing bytes go to the empty sink.
        m_Surface->sink = [](const unsigned char*, std::size_t) { return true; };
    }
}

bool PdfDocument::Failed() const
{
    // Checks both objects, as a drawing error may be recorded in the context alone.
    return cairo_surface_status(m_Surface->pdf) != CAIRO_STATUS_SUCCESS ||
           cairo_status(m_Surface->cr) != CAIRO_STATUS_SUCCESS;
}

std::string PdfDocument::GetError() const
{
    cairo_status_t status = cairo_surface_status(m_Surface->pdf);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_status(m_Surface->cr);
    return cairo_status_to_string(status);
}

bool PdfDocument::StartPage()
{
    if (Failed() || m_Finished)
        return false;
    // Only the flag changes: cairo already has a blank page, at first from the constructor and
    // later from cairo_show_page.
    m_PageOpen = true;
    return true;
}

// Draws the band stretched over the target and then empties it, so the caller must Make it again
// before the next one. An empty target succeeds and leaves the band as it was.
bool PdfDocument::DrawBand(PdfBand& band, int32_t targetX, int32_t targetY, int32_t targetWidth,
                           int32_t targetHeight)
{
    if (!m_PageOpen || Failed() || band.Pixels() == nullptr)
        return false;
    if (targetWidth <= 0 || targetHeight <= 0)
        return true;
    // The pixels were written behind cairo's back, so it has to be told before it reads them.
    cairo_surface_mark_dirty(band.m_Surface);
    cairo_t* cr = m_Surface->cr;
    cairo_save(cr);
    cairo_translate(cr, targetX * m_PointsPerPixel, targetY * m_PointsPerPixel);
    cairo_scale(cr, targetWidth * m_PointsPerPixel / band.Width(),
                targetHeight * m_PointsPerPixel / band.Rows());
    cairo_set_source_surface(cr, band.m_Surface, 0, 0);
    // The filter belongs to the source just set, so it must follow that call. Nearest keeps pixel
    // edges hard and blends nothing in at the seams between bands.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, band.Width(), band.Rows());
    cairo_fill(cr);
    cairo_restore(cr);
    // The page holds the band until it is written: cairo takes over the pixels of a surface let
    // go after its drawing, where it would copy those of one still held once they were written.
    band.Drop();
    return !Failed();
}

bool PdfDocument::DrawTextPage(const TextPage& page, const PrintFont& font, double ascent,
                               int32_t targetX, int32_t targetY, double scale)
{
    if (!m_PageOpen || Failed())
        return false;
    cairo_t* cr = m_Surface->cr;
    cairo_save(cr);
    cairo_translate(cr, targetX * m_PointsPerPixel, targetY * m_PointsPerPixel);
    // From here on coordinates are in page units; the clip below cuts off what runs over the page,
    // until the restore lifts it.
    cairo_scale(cr, scale * m_PointsPerPixel, scale * m_PointsPerPixel);
    cairo_rectangle(cr, 0, 0, page.Width(), page.Height());
    cairo_clip(cr);
    for (const ImageItem& image : page.Images())
        DrawImageItem(cr, image);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, font.family.c_str(),
                           font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size > 0 ? font.size : 24.0);
    for (const TextItem& item : page.Items()) {
        double x = item.x;
        // Text is shifted by the spare room: width 300 with an estimate of 100 moves centred text
        // by 100 and right-aligned text by 200. Text estimated wider than its item starts at the
        // left edge.
        if (item.width > item.estimatedWidth) {
            if (item.alignment == Align::Centre)
                x += (item.width - item.estimatedWidth) / 2;
            else if (item.alignment == Align::Right)
                x += item.width - item.estimatedWidth;
        }
        std::size_t start = 0;
        for (int line = 0;; ++line) {
            const std::size_t end =
                item.lineCount < 2 ? std::string::npos : item.text.find('\n', start);
            const std::string piece =
                item.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Cairo places text by its baseline, hence the ascent added to the top of the item.
            cairo_move_to(cr, x, item.y + ascent + line * item.lineHeight);
            cairo_show_text(cr, piece.c_str());
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    cairo_restore(cr);
    return !Failed();
}

bool PdfDocument::EndPage()
{
    if (!m_PageOpen)
        return false;
    // The page closes even if cairo fails below, and only pages that went through are counted.
    m_PageOpen = false;
    cairo_show_page(m_Surface->cr);
    if (Failed())
        return false;
    ++m_Pages;
    return true;
}

bool PdfDocument::Finish()
{
    if (m_Finished)
        return !Failed();
    // Set first so that a second call just reports the status, StartPage refuses and the
    // destructor leaves the sink alone.
    m_Finished = true;
    // Writes what is left to the sink, so a write error may first show in the result here.
    cairo_surface_finish(m_Surface->pdf);
    return !Failed();
}

} // namespace Tiller::Print
