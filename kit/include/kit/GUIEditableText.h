// The kit's editable text: a text with a caret that a point can place and input can edit.
#pragma once

#include <kit/GUIText.h>

class HALYARD_KIT_EXPORT CGUIEditableText : public CGUIText
{
public:
    using CGUIText::CGUIText;

    // The caret position under a point relative to the box's top left, limited to the text.
    // False only when there are no lines (no font wrapper, or never laid out).
    bool HitTest(eC_Value relX, eC_Value relY, size_t& line, size_t& column);
    // Places the caret; line and column are limited to the text.
    void SetCaret(size_t line, size_t column);
    size_t GetCaretLine() const { return m_CaretLine; }
    size_t GetCaretColumn() const { return m_CaretColumn; }
    // Code-point index of the caret in the whole text.
    size_t GetCaretIndex();

    void SetCaretVisible(bool visible);
    bool IsCaretVisible() const { return m_CaretVisible; }

    // Editing at the caret; the caret moves behind what was inserted.
    void InsertAtCaret(const eC_String& text);
    // False when there was nothing to delete.
    bool DeleteBeforeCaret();
    bool DeleteAfterCaret();

    void SetTextString(const eC_String& text) override;
    void DoDraw() override;

private:
    void SetCaretIndex(size_t index);

    size_t m_CaretLine = 0;
    size_t m_CaretColumn = 0;
    bool m_CaretVisible = false;
};
