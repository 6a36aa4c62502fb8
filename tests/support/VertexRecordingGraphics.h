// A recording adaptor whose primitives keep their vertices, type, matrix and translation, and
// refuse vertices while told to; every primitive drawn is written down as "Primitive <n> type
// <t> at x,y <colour> w<width>".
#pragma once

#include "support/RecordingGraphicsAdaptor.h"

#include <render/GraphicsFacade.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

// Replaces the graphics adaptor by one whose primitives store what they are given instead of
// drawing it. The adaptor creates each primitive, hands its ownership to the caller and keeps a
// plain pointer for the test to look through. Uploads can be made to fail through a counter that
// the adaptor shares with its primitives. The scoped class at the end installs the adaptor in the
// graphics facade and takes it out again.
class VertexPrimitive final : public Rnd::RenderPrimitive
{
public:
    explicit VertexPrimitive(int* refusals) : m_Refusals(refusals) {}
    bool SetVertices(const Rnd::Point* points, uint16_t count, int kind) override
    {
        // The counter is common to all primitives of the adaptor: with refusals at 2, the next two
        // uploads fail, whichever primitives they go to. A refused upload leaves the earlier
        // vertices, type and upload count as they were.
        if (*m_Refusals > 0) {
            --*m_Refusals;
            return false;
        }
        vertices.assign(points, points + count);
        type = kind;
        ++uploads;
        return true;
    }
    bool Reserve(uint16_t) override { return true; }
    bool SetArc(const CGUIRect& r, int16_t, bool filled, float, float start, float end,
                float) override
    {
        // Keeps the rectangle's corners followed by the start and end values; the other numbers
        // are dropped.
        arc = {r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2(), start, end};
        pie = filled;
        return true;
    }
    void SetTranslation(Rnd::Point offset) override
    {
        // Each of the three setters replaces matrix and translation together. A translation resets
        // the matrix to identity, and a rotation resets the offset, so neither adds to an earlier
        // call.
        matrix = {1, 0, 0, 1};
        translation = offset;
    }
    void SetRotation(const float m[4]) override { SetTransform(m, {}); }
    void SetTransform(const float m[4], Rnd::Point offset) override
    {
        matrix = {m[0], m[1], m[2], m[3]};
        translation = offset;
    }
    void SetAntialiasing(bool) override {}
    void SetNativeLines(bool) override {}
    bool GetNativeLines() const override { return false; }
    void SetLineWidth(float width) override { lineWidth = width; }
    void GetType(int& kind) const override { kind = type; }
    bool GetTransformedVertices(const Rnd::Point*&) const override { return false; }
    uint16_t GetVertexCount() const override { return static_cast<uint16_t>(vertices.size()); }
    bool IsFilled() const override { return pie; }
    // Leaves no record; a draw is written down only when it goes through the adaptor's
    // DrawPrimitive.
    void Draw() override {}
    bool GetVertexBuffer(Rnd::Point*&) override { return false; }
    void Commit() override {}
    void SetType(int kind) override { type = kind; }

    std::vector<Rnd::Point> vertices;
    std::vector<float> arc;
    std::array<float, 4> matrix{1, 0, 0, 1};
    Rnd::Point translation;
    float lineWidth = 1;
    int type = -1;
    int uploads = 0;
    bool pie = false;

private:
    // Points into the adaptor, which therefore has to outlive any primitive that still receives
    // vertices.
    int* m_Refusals;
};

class VertexRecordingAdaptor final : public RecordingGraphicsAdaptor
{
public:
    int refusals = 0;
    // Every text measured; each character is 7 pixels wide, every text 10 high.
    std::vector<std::string> measured;

    void GetTextExtent(const std::string& text, float& width, float& height) override
    {
        measured.push_back(text);
        // size() counts bytes: "abc" is 21 wide, and a letter that takes two bytes in UTF-8 is 14.
        width = 7.0f * static_cast<float>(text.size());
        height = 10;
    }
    // An entry may be used only while the caller keeps that primitive alive; nothing removes it
    // afterwards.
    std::vector<VertexPrimitive*> primitives; // every one made, in order (owned by the callers)

    std::unique_ptr<Rnd::RenderPrimitive> CreatePrimitive() override
    {
        auto primitive = std::make_unique<VertexPrimitive>(&refusals);
        primitives.push_back(primitive.get());
        return primitive;
    }
    void DrawPrimitive(Rnd::RenderPrimitive& primitive) override
    {
        // Valid because CreatePrimitive makes no other type; a primitive from elsewhere must not
        // be passed in.
        auto& p = static_cast<VertexPrimitive&>(primitive);
        // Colour and line width are the adaptor's current ones, not the primitive's own lineWidth.
        // Four vertices of type 5 give a line that begins "Primitive 4 type 5 at".
        calls.push_back("Primitive " + std::to_string(p.vertices.size()) + " type " +
                        std::to_string(p.type) + " at " +
                        Coords({p.translation.x, p.translation.y}) + " " + Hex(colour) + " w" +
                        Num(lineWidth));
    }
};

class ScopedVertexGraphics
{
public:
    ScopedVertexGraphics() : adaptor(std::make_shared<VertexRecordingAdaptor>())
    {
        Rnd::GraphicsFacade::Init(adaptor);
    }
    ~ScopedVertexGraphics() { Rnd::GraphicsFacade::Exit(); }
    ScopedVertexGraphics(const ScopedVertexGraphics&) = delete;
    ScopedVertexGraphics& operator=(const ScopedVertexGraphics&) = delete;

    std::shared_ptr<VertexRecordingAdaptor> adaptor;
};

} // namespace Halyard::Test
