// A graphics adaptor that draws nothing and writes down what was drawn, each call with the
// foreground colour and line width in force: "FilledRect 0,0,10,10 ff112233 w1".
#pragma once

#include <render/GraphicsFacade.h>
#include <render/NullGraphicsAdaptor.h>
#include <render/RenderPrimitive.h>

#include <kit/GUIText.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

// A primitive that keeps its arc and translation; SetArc fails while the adaptor says so.
class RecordingPrimitive final : public Rnd::RenderPrimitive
{
public:
    // The counter belongs to the adaptor and is shared by all its primitives, so the adaptor must
    // outlive them.
    explicit RecordingPrimitive(int* arcFailures) : m_ArcFailures(arcFailures) {}
    bool SetVertices(const Rnd::Point*, uint16_t, int) override { return true; }
    bool Reserve(uint16_t) override { return true; }
    bool SetArc(const CGUIRect& r, int16_t, bool, float, float start, float end, float) override
    {
        // Each refusal uses up one failure. With the counter at 2, the next two calls fail, on
        // whichever primitive they come, and the third succeeds. A refused call leaves the earlier
        // arc in place.
        if (*m_ArcFailures > 0) {
            --*m_ArcFailures;
            return false;
        }
        // The corners come first, then the start and end angles; the other arguments are not kept.
        // DrawPrimitive prints the six numbers in this order.
        arc = {r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2(), start, end};
        return true;
    }
    void SetTranslation(Rnd::Point offset) override { translation = offset; }
    void SetRotation(const float[4]) override {}
    void SetTransform(const float[4], Rnd::Point) override {}
    void SetAntialiasing(bool) override {}
    void SetNativeLines(bool) override {}
    bool GetNativeLines() const override { return false; }
    void SetLineWidth(float) override {}
    void GetType(int& type) const override { type = 2; }
    bool GetTransformedVertices(const Rnd::Point*&) const override { return false; }
    uint16_t GetVertexCount() const override { return 0; }
    bool IsFilled() const override { return false; }
    void Draw() override {}
    bool GetVertexBuffer(Rnd::Point*&) override { return false; }
    void Commit() override { ++commits; }
    void SetType(int) override {}

    std::vector<float> arc;
    Rnd::Point translation;
    int commits = 0;

private:
    int* m_ArcFailures;
};

// Keeps the drawing state in public fields and turns each drawing call into one line of text.
// Calls without colours of their own go through Record, which adds the current colour and line
// width; calls that bring their colours write them out themselves. The log only grows here, so a
// test that wants a fresh start clears it.
class RecordingGraphicsAdaptor : public Rnd::NullGraphicsAdaptor
{
public:
    RecordingGraphicsAdaptor() : Rnd::NullGraphicsAdaptor(false) {}

    std::vector<std::string> calls;
    uint32_t colour = 0;
    float lineWidth = 1;
    float frameThickness = 0;
    bool antialiasing = false;
    // Only stored and given back: drawing outside the clip is recorded like any other.
    CGUIRect clip{0, 0, 1000, 1000};
    // Width and height by image id, filled in by the test. Asking for an unknown id adds an entry
    // of 0 by 0.
    std::map<ImageResource_t, std::pair<uint32_t, uint32_t>> imageSizes;
    int arcFailures = 0;

    void Line(float x1, float y1, float x2, float y2) override
    {
        Record("Line " + Coords({x1, y1, x2, y2}));
    }
    void Rect(float x1, float y1, float x2, float y2) override
    {
        Record("Rect " + Coords({x1, y1, x2, y2}));
    }
    void FilledRect(float x1, float y1, float x2, float y2) override
    {
        Record("FilledRect " + Coords({x1, y1, x2, y2}));
    }
    void LineSegments(const Rnd::Point* points, uint32_t count) override
    {
        // Only the first two points are written after the count, so a non-zero count needs at
        // least two points. Later points cannot be checked from the log.
        std::string text = "LineSegments " + std::to_string(count);
        if (count > 0)
            text += " " + Coords({points[0].x, points[0].y, points[1].x, points[1].y});
        Record(text);
    }
    void Polygon(const CGUIRect&, const Rnd::Point* points, uint32_t count, float width,
                 uint32_t fill, uint32_t border) override
    {
        std::string text = "Polygon " + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i)
            text += " " + Coords({points[i].x, points[i].y});
        // Width and colours come from the arguments, so this bypasses Record; the current colour
        // and line width would be misleading here.
        text += " fill " + Hex(fill) + " border " + Hex(border) + " w" + Num(width);
        calls.push_back(text);
    }
    void Polyline(const CGUIRect&, const Rnd::Point* points, uint32_t count) override
    {
        std::string text = "Polyline " + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i)
            text += " " + Coords({points[i].x, points[i].y});
        Record(text);
    }
    void RoundRect(const CGUIRect& r, float rx, float ry) override
    {
        Record("RoundRect " + Coords({r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2(), rx, ry}));
    }
    void FilledRoundRect(const CGUIRect& r, float rx, float ry, uint32_t fill,
                         uint32_t border) override
    {
        // The colours are arguments but the width is not, so the current line width is written.
        calls.push_back("FilledRoundRect " +
                        Coords({r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2(), rx, ry}) + " fill " +
                        Hex(fill) + " border " + Hex(border) + " w" + Num(lineWidth));
    }
    void Ellipse(float x1, float y1, float x2, float y2, bool filled) override
    {
        Record(std::string(filled ? "FilledEllipse " : "Ellipse ") + Coords({x1, y1, x2, y2}));
    }
    void Arc(float x1, float y1, float x2, float y2, bool filled, float start, float end) override
    {
        Record(std::string(filled ? "Pie " : "Arc ") + Coords({x1, y1, x2, y2, start, end}));
    }
    void FilledEllipse(const CGUIRect& r, float width, uint32_t fill, uint32_t border) override
    {
        // Named apart from the "FilledEllipse" line of the other overload, which carries the
        // current colour instead of fill and border.
        calls.push_back("FilledEllipseRect " +
                        Coords({r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2()}) + " fill " +
                        Hex(fill) + " border " + Hex(border) + " w" + Num(width));
    }
    void BevelFrame(const CGUIRect& r, int32_t state) override
    {
        calls.push_back("BevelFrame " + Coords({r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2()}) +
                        " state " + std::to_string(state));
    }
    std::unique_ptr<Rnd::RenderPrimitive> CreatePrimitive() override
    {
        return std::make_unique<RecordingPrimitive>(&arcFailures);
    }
    void DrawPrimitive(Rnd::RenderPrimitive& primitive) override
    {
        // The cast is unchecked: only primitives made by CreatePrimitive may be passed in.
        auto& p = static_cast<RecordingPrimitive&>(primitive);
        std::string text = "Primitive";
        // A primitive whose SetArc has not yet succeeded has no numbers here, and the text goes
        // straight on to "at" and the translation.
        for (float v : p.arc)
            text += " " + Num(v);
        Record(text + " at " + Coords({p.translation.x, p.translation.y}));
    }
    // State 0 has no frame, whatever frameThickness says; other states all get the same thickness.
    float GetFrameThickness(int32_t state) override { return state == 0 ? 0 : frameThickness; }
    void DrawTextObject(CGUIText& text) override
    {
        // The colour is the text object's own standard colour, not the foreground colour in force.
        calls.push_back("Text '" + text.GetText().ToUtf8() + "' " +
                        Hex(text.GetTextColors().standard));
    }
    void DrawTextObjectRotated(CGUIText& text, int32_t angle) override
    {
        calls.push_back("TextRotated " + std::to_string(angle) + " '" + text.GetText().ToUtf8() +
                        "' " + Hex(text.GetTextColors().standard));
    }
    float SetLineWidth(float width) override
    {
        // The old width is returned so that a caller can restore it: from 1, SetLineWidth(3) gives
        // 1, and SetLineWidth(1) then gives 3.
        const float previous = lineWidth;
        lineWidth = width;
        return previous;
    }
    float GetLineWidth() override { return lineWidth; }
    void SetAntialiasing(bool on) override { antialiasing = on; }
    uint32_t GetImgWidth(ImageResource_t id) override { return imageSizes[id].first; }
    uint32_t GetImgHeight(ImageResource_t id) override { return imageSizes[id].second; }
    void BlitImgExt(ImageResource_t id, uint32_t sx, uint32_t sy, uint32_t sw, uint32_t sh,
                    float dx, float dy, float dw, float dh, uint8_t alpha, float, float,
                    float) override
    {
        // Source rectangle first, then target, each as position and size rather than two corners.
        // The alpha is printed as a number, as in "alpha 255"; the last three arguments are not
        // recorded.
        calls.push_back("Image " + std::to_string(id) + " " +
                        Coords({float(sx), float(sy), float(sw), float(sh)}) + " to " +
                        Coords({dx, dy, dw, dh}) + " alpha " + std::to_string(alpha));
    }
    void SetCliprect(const CGUIRect& rect) override { clip = rect; }
    void GetCliprect(CGUIRect& rect) override { rect = clip; }
    bool GetAntialiasing() override { return antialiasing; }
    void SetForegroundColor(uint32_t argb) override { colour = argb; }

    // Calls that start with the prefix.
    std::vector<std::string> Matching(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // The match is anchored at the start, so "Rect" does not find "FilledRect" lines. A prefix
        // can still catch longer names: "FilledEllipse" also finds "FilledEllipseRect", and a
        // trailing space keeps them apart.
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    static std::string Hex(uint32_t value)
    {
        char buffer[16];
        // Padded to eight digits, so 0xff gives "000000ff" and a missing alpha stays visible.
        std::snprintf(buffer, sizeof buffer, "%08x", value);
        return buffer;
    }
    static std::string Num(float value)
    {
        char buffer[32];
        // Whole numbers print without a fraction, so 10 gives "10" and 0.5 gives "0.5". Six
        // significant digits remain: 1234567 becomes "1.23457e+06", and values that differ only
        // beyond that look equal.
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        return buffer;
    }
    static std::string Coords(std::initializer_list<float> values)
    {
        std::string text;
        // The comma goes before each value but the first: {0, 0, 10, 10} gives "0,0,10,10", and an
        // empty list gives an empty text.
        for (float value : values)
            text += (text.empty() ? "" : ",") + Num(value);
        return text;
    }

private:
    void Record(const std::string& text)
    {
        // The state is read at the time of the call, so a later change of colour or width does not
        // alter lines already written.
        calls.push_back(text + " " + Hex(colour) + " w" + Num(lineWidth));
    }
};

// Installs a recording adaptor in the graphics facade while it lives.
class ScopedRecordingGraphics
{
public:
    // The same adaptor is given to the facade and kept here, so a test reads through the member
    // what code under test drew through the facade.
    ScopedRecordingGraphics() : adaptor(std::make_shared<RecordingGraphicsAdaptor>())
    {
        Rnd::GraphicsFacade::Init(adaptor);
    }
    // Exit acts on the one facade, so these objects should not overlap in time. The member is
    // destroyed after this body, so the adaptor still exists during Exit.
    ~ScopedRecordingGraphics() { Rnd::GraphicsFacade::Exit(); }
    // A copy would call Exit a second time when it goes.
    ScopedRecordingGraphics(const ScopedRecordingGraphics&) = delete;
    ScopedRecordingGraphics& operator=(const ScopedRecordingGraphics&) = delete;

    std::shared_ptr<RecordingGraphicsAdaptor> adaptor;
};

} // namespace Halyard::Test
