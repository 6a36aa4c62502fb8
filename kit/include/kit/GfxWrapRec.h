// A graphics wrapper for tests: it records every drawing call with the state it ran under and
// draws nothing. Texts drawn through CFntWrapFreeTypeRec land in the same record list.
#pragma once

#include <kitgfx/export.h>

#include <kit/GfxWrap.h>

#include <string>
#include <vector>

struct GfxRecord
{
    enum class Kind
    {
        Line,
        Rect,
        FilledRect,
        Ellipse,
        Blit,
        Text,
        Present,
        PlaneBlit, // image: the plane drawn
    };
    Kind kind = Kind::Line;
    // Line end points or rectangle corners; for a blit the destination; for a text x1/y1.
    eC_Value x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0; // foreground colour word when the call ran
    eC_Value lineWidth = 0;
    CGUIRect clip;      // clip rectangle when the call ran (the screen when none was set)
    uint32_t plane = 0; // the bitmap plane drawn into (0: the screen)
    bool filled = false;
    // Blits: image, source rectangle (pixels), alpha and angle.
    ImageResource_t image = DUMMY_IMAGE;
    uint32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    uint8_t alpha = 255;
    eC_Value angle = 0;
    // Texts: the text and the selected font; a turned text carries its angle (above) and pivot.
    std::string text;
    int32_t font = 0;
    eC_Value pivotX = 0, pivotY = 0;
};

class KIT_GFX_EXPORT CGfxWrapRec : public CGfxWrap
{
public:
    explicit CGfxWrapRec(uint32_t width = 800, uint32_t height = 480);

    void Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled) override;
    using CGfxWrap::FilledRect;
    bool RefreshImpl() override;

    // With the installed font wrapper's text rotation.
    void RecordText(eC_Value x, eC_Value y, const std::string& text, int32_t font);

    const std::vector<GfxRecord>& GetRecords() const { return m_Records; }
    // The records of one kind, in call order.
    std::vector<GfxRecord> GetRecords(GfxRecord::Kind kind) const;
    void ClearRecords() { m_Records.clear(); }

protected:
    void BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                        uint32_t srcHeight, eC_Value destX, eC_Value destY, eC_Value destWidth,
                        eC_Value destHeight, uint8_t alpha, eC_Value angle, eC_Value rotCenterX,
                        eC_Value rotCenterY) override;
    void BlitBitmapPlaneImpl(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha) override;

private:
    GfxRecord Make(GfxRecord::Kind kind, eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) const;

    std::vector<GfxRecord> m_Records;
};
