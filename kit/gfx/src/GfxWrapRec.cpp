/*
 * Stands in for a real renderer by appending a GfxRecord to m_Records for each drawing call
 * instead of producing pixels. Make captures the drawing state at the time of the call, and the
 * callers add what is specific to their kind. The list keeps call order across frames, with a
 * Present record at each refresh, and GetRecords picks out one kind.
 */
#include <kit/GfxWrapRec.h>

#include <kit/FntWrap.h>

CGfxWrapRec::CGfxWrapRec(uint32_t width, uint32_t height)
{
    SetScreenSize(width, height);
}

// Colour, line width, clip and active plane are copied into the record, so later changes to that
// state do not alter what was recorded.
GfxRecord CGfxWrapRec::Make(GfxRecord::Kind kind, eC_Value x1, eC_Value y1, eC_Value x2,
                            eC_Value y2) const
{
    GfxRecord record;
    record.kind = kind;
    record.x1 = x1;
    record.y1 = y1;
    record.x2 = x2;
    record.y2 = y2;
    record.colour = GetForegroundColor();
    record.lineWidth = GetLineWidth();
    record.clip = GetCliprect();
    record.plane = GetActiveBitmapPlane();
    return record;
}

void CGfxWrapRec::Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    m_Records.push_back(Make(GfxRecord::Kind::Line, x1, y1, x2, y2));
}

void CGfxWrapRec::Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    // Corners are stored as passed, neither sorted nor clipped, so x1 may be greater than x2.
    m_Records.push_back(Make(GfxRecord::Kind::Rect, x1, y1, x2, y2));
}

void CGfxWrapRec::FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    GfxRecord record = Make(GfxRecord::Kind::FilledRect, x1, y1, x2, y2);
    record.filled = true;
    m_Records.push_back(record);
}

void CGfxWrapRec::Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled)
{
    GfxRecord record = Make(GfxRecord::Kind::Ellipse, x1, y1, x2, y2);
    record.filled = filled;
    m_Records.push_back(record);
}

bool CGfxWrapRec::RefreshImpl()
{
    // Marks the end of a frame: a line, a refresh and another line give Line, Present, Line.
    m_Records.push_back(Make(GfxRecord::Kind::Present, 0, 0, 0, 0));
    return true;
}

void CGfxWrapRec::RecordText(eC_Value x, eC_Value y, const std::string& text, int32_t font)
{
    // Text has no measured extent here; both corners hold the given position.
    GfxRecord record = Make(GfxRecord::Kind::Text, x, y, x, y);
    record.text = text;
    record.font = font;
    // Without a font wrapper instance, the rotation and pivot keep the values of a fresh record.
    if (const CFntWrap* fonts = CFntWrap::GetInstance()) {
        record.angle = fonts->GetTextRotation();
        record.pivotX = fonts->GetTextPivotX();
        record.pivotY = fonts->GetTextPivotY();
    }
    m_Records.push_back(record);
}

// Returns copies in the order they were recorded, or an empty vector if the kind never occurred.
std::vector<GfxRecord> CGfxWrapRec::GetRecords(GfxRecord::Kind kind) const
{
    std::vector<GfxRecord> out;
    for (const GfxRecord& record : m_Records)
        if (record.kind == kind)
            out.push_back(record);
    return out;
}

void CGfxWrapRec::BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY,
                                 uint32_t srcWidth, uint32_t srcHeight, eC_Value destX,
                                 eC_Value destY, eC_Value destWidth, eC_Value destHeight,
                                 uint8_t alpha, eC_Value angle, eC_Value, eC_Value)
{
    // The destination is stored as corners: destX = 10 with destWidth = 30 gives x2 = 40. The
    // angle is kept, but the rotation centre is not recorded.
    GfxRecord record =
        Make(GfxRecord::Kind::Blit, destX, destY, destX + destWidth, destY + destHeight);
    record.image = id;
    record.srcX = srcX;
    record.srcY = srcY;
    record.srcWidth = srcWidth;
    record.srcHeight = srcHeight;
    record.alpha = alpha;
    record.angle = angle;
    m_Records.push_back(record);
}

void CGfxWrapRec::BlitBitmapPlaneImpl(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha)
{
    GfxRecord record =
        Make(GfxRecord::Kind::PlaneBlit, x, y, x + static_cast<eC_Value>(GetBitmapPlaneWidth(id)),
             y + static_cast<eC_Value>(GetBitmapPlaneHeight(id)));
    // The image field holds the id of the plane being copied, while the plane field set by Make
    // holds the one being drawn to.
    record.image = static_cast<ImageResource_t>(id);
    record.alpha = alpha;
    m_Records.push_back(record);
}
