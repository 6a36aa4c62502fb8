// The kit graphics and font wrappers of the web-server process: every drawing call becomes a web
// draw command on the daemon client, and images are never decoded (the browser draws them; only
// their size is read from the file header).
#pragma once

#include <render/WebGraphicsAdaptor.h>

#include <runner/ResourcePack.h>

#include <kit/FntWrapFreeType.h>

#include <cstdint>
#include <functional>
#include <vector>

class FontTable;

namespace WebInterface {

class DaemonClient;

class WebGraphicsWrapper final : public Rnd::WebGraphicsWrapperAbs
{
public:
    // Installs itself as the kit's graphics wrapper until destroyed.
    WebGraphicsWrapper(DaemonClient& client, uint32_t screenWidth, uint32_t screenHeight);
    ~WebGraphicsWrapper() override;

    uint32_t GetScreenWidth() const override { return m_ScreenWidth; }
    uint32_t GetScreenHeight() const override { return m_ScreenHeight; }
    uint32_t GetPhysicalScreenWidth() const override { return m_ScreenWidth; }
    uint32_t GetPhysicalScreenHeight() const override { return m_ScreenHeight; }
    uint32_t GetVirtualScreenWidth() const override { return m_ScreenWidth; }
    uint32_t GetVirtualScreenHeight() const override { return m_ScreenHeight; }

    void Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled) override;
    void SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override;

    void WebLine(float x1, float y1, float x2, float y2, bool dashed) override;
    void PointList(const Rnd::Point* points, uint32_t count, int32_t kind,
                   uint32_t colour) override;
    void WebRoundRect(const CGUIRect& rect, float radiusX, float radiusY, bool filled) override;
    void WebArc(float x1, float y1, float x2, float y2, bool filled, float startAngle,
                float endAngle) override;
    void DrawTextObject(CGUIText& text, int32_t angle) override;

    // The frame end: at most one packet per frame interval (a frame due in 10 ms or more is
    // dropped, a nearer one waited for); nothing while the link is not ready.
    bool RefreshImpl() override;

    bool SetNOFImages(uint32_t count) override;
    bool ImageExists(ImageResource_t id) const override;
    uint64_t GetImgSize(ImageResource_t id) const override;

protected:
    void BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                        uint32_t srcHeight, eC_Value destX, eC_Value destY, eC_Value destWidth,
                        eC_Value destHeight, uint8_t alpha, eC_Value angle, eC_Value rotCenterX,
                        eC_Value rotCenterY) override;
    bool LoadImgImpl(const std::string& name, ImageResource_t id) override;
    uint32_t GetImgWidthImpl(ImageResource_t id) const override;
    uint32_t GetImgHeightImpl(ImageResource_t id) const override;
    void UnloadImgImpl(ImageResource_t) override {}

private:
    struct ImageSize
    {
        int32_t id;
        int32_t width;
        int32_t height;
    };
    const ImageSize* FindImage(ImageResource_t id) const;
    void RecordSize(ImageResource_t id, bool readable, int width, int height);
    int16_t LineWidth16() const;

    DaemonClient& m_Client;
    uint32_t m_ScreenWidth;
    uint32_t m_ScreenHeight;
    std::vector<ImageSize> m_Images; // sorted by id
    uint32_t m_LastPresent = 0;
    bool m_Presented = false;
    ResourcePack m_Pack;
};

// Texts become text commands; selecting a font queues a font command with the project font.
class WebFontWrapper final : public CFntWrapFreeType
{
public:
    // fonts: the runner GUI's font table while one exists.
    WebFontWrapper(DaemonClient& client, std::function<FontTable*()> fonts);
    ~WebFontWrapper() override;

    void Text(eC_Value x, eC_Value y, const std::string& text) override;
    void SetFont(FontResource_t id) override;

protected:
    void DrawGlyph(const GlyphBitmap&, int32_t, int32_t) override {}

private:
    DaemonClient& m_Client;
    std::function<FontTable*()> m_Fonts;
};

} // namespace WebInterface
