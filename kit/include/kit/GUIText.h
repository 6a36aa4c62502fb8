// The kit's text: a string laid out in a box at a position relative to its parent object (or an
// anchor object), with font, state colours, alignment and word wrap; measured and drawn through
// the installed font wrapper.
#pragma once

#include <kit/FntWrap.h>
#include <kit/GUIObject.h>
#include <kit/eC_String.h>

#include <cstdint>
#include <vector>

class HALYARD_KIT_EXPORT CGUIText
{
public:
    // 0 left/top, 1 centred, 2 right/bottom.
    enum Alignment : int32_t
    {
        ALIGN_START = 0,
        ALIGN_CENTER = 1,
        ALIGN_END = 2
    };

    struct Colors
    {
        uint32_t standard = 0xFF000000u;
        uint32_t highlighted = 0xFF000000u; // the parent has the focus
        uint32_t grayedOut = 0xFF808080u;   // the parent takes no input
        uint32_t pressed = 0xFF000000u;     // the parent is the pressed object

        bool operator==(const Colors&) const = default;
    };

    // One laid-out line: its text and the code-point index where it starts in the whole text.
    struct Line
    {
        eC_String text;
        size_t start = 0;
        eC_Value width = 0;
    };

    CGUIText() = default;
    CGUIText(CGUIObject* parent, const eC_String& text, eC_Value relX, eC_Value relY,
             eC_Value width, eC_Value height, FontResource_t font = FNT_DEFAULT);
    CGUIText(const CGUIText& other) = default;
    CGUIText& operator=(const CGUIText& other) = default;
    virtual ~CGUIText() = default;

    virtual void SetTextString(const eC_String& text);
    const eC_String& GetText() const { return m_Text; }

    virtual void SetFont(FontResource_t font);
    FontResource_t GetFont() const { return m_Font; }

    virtual void SetTextColors(const Colors& colors);
    // For drawing code that sets the colours it draws with right away: asks for no redraw.
    void UseTextColors(const Colors& colors) { m_Colors = colors; }
    const Colors& GetTextColors() const { return m_Colors; }
    // The colour for the parent's current state.
    uint32_t GetCurrentColor() const;

    void SetAligned(int32_t horizontal, int32_t vertical);
    int32_t GetHorizontalAlignment() const { return m_HorizontalAlignment; }
    int32_t GetVerticalAlignment() const { return m_VerticalAlignment; }

    // Explicit line ends always break; word wrap also breaks at blanks (and inside a word that is
    // wider than the box).
    virtual void SetWordWrap(bool wordWrap);
    bool GetWordWrap() const { return m_WordWrap; }

    // The box, relative to the parent (or the anchor). Negative sizes become 0.
    virtual void SetWidth(eC_Value width);
    virtual void SetHeight(eC_Value height);
    eC_Value GetWidth() const { return m_Width; }
    eC_Value GetHeight() const { return m_Height; }
    virtual void SetRelXPos(eC_Value x);
    virtual void SetRelYPos(eC_Value y);
    eC_Value GetRelXPos() const { return m_RelX; }
    eC_Value GetRelYPos() const { return m_RelY; }

    void SetParent(CGUIObject* parent);
    CGUIObject* GetParent() const { return m_Parent.Get(); }
    // With the flag set, the text is placed relative to the anchor object instead of the parent.
    void SetAnchorObject(CGUIObject* anchor) { m_Anchor = anchor; }
    void SetUseAnchorObject(bool use) { m_UseAnchor = use; }
    // Absolute top left of the box; (relX, relY) when there is no parent.
    eC_Value GetAbsXPos() const;
    eC_Value GetAbsYPos() const;

    // Lines are re-broken on the next PrepareLines only while marked; every setter that changes
    // the layout marks the text.
    void MarkForLayout(bool mark = true) { m_NeedsLayout = mark; }
    bool IsMarkedForLayout() const { return m_NeedsLayout; }
    virtual void PrepareLines();
    const std::vector<Line>& GetLines() const { return m_Lines; }
    // Height of one line in the text's font (0 without a font wrapper).
    eC_Value GetLineHeight() const;

    // Width of the widest line and the height of all lines, after preparing them.
    virtual void GetTextExtent(eC_Value& width, eC_Value& height);

    // Draws the lines inside the box in the state colour through the installed wrappers.
    virtual void DoDraw();
    // Draws the text turned by `angle` degrees counter-clockwise about the centre of the
    // reference area (the parent's rectangle; the text's own box without a parent). For a
    // quarter turn the text is laid out as if in the reference area with width and height
    // exchanged (the same insets), so that the turned lines fill the area as upright ones
    // would; other angles keep the layout. A multiple of 360 is DoDraw.
    virtual void DoDrawRotated(int32_t angle);

    // Limits drawing to the area (absolute, cut to the clip in force) until EndClip, which
    // puts the clip back as it was. A second BeginClip replaces the area and keeps the clip
    // remembered from the first; EndClip without BeginClip does nothing.
    void BeginClip(const CGUIRect& area);
    void EndClip();

protected:
    // Top of the first line inside the box and the left of a line, after alignment.
    eC_Value LinesTop() const;
    eC_Value LineLeft(const Line& line) const;
    void InvalidateParent() const;
    // The width of text in the text's font.
    eC_Value Measure(const std::string& text) const;

private:
    void BreakParagraph(const eC_String& paragraph, size_t start);
    // Draws the prepared lines with the top left of the box at (left, top).
    void DrawLines(eC_Value left, eC_Value top);

    eC_String m_Text;
    FontResource_t m_Font = FNT_DEFAULT;
    Colors m_Colors;
    int32_t m_HorizontalAlignment = ALIGN_START;
    int32_t m_VerticalAlignment = ALIGN_START;
    bool m_WordWrap = false;
    eC_Value m_RelX = 0;
    eC_Value m_RelY = 0;
    eC_Value m_Width = 0;
    eC_Value m_Height = 0;
    CGUIObjectHandle m_Parent;
    CGUIObjectHandle m_Anchor;
    bool m_UseAnchor = false;
    bool m_NeedsLayout = true;
    std::vector<Line> m_Lines;
    bool m_ClipActive = false;
    CGUIRect m_SavedClip;
};
