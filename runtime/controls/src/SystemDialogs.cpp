/*
 * Shows the serial-port dialog and the about box as modal windows on the kit's root object. The
 * open functions only post a command; the dialog is built when that command runs, and a request
 * while one is open brings the existing one to the front. Closing is posted in the same way, so a
 * dialog outlives the button action that closes it. Weak handles, both in the two globals and in
 * the button callbacks, turn to null once a dialog is gone. Texts are kept in coordinates relative
 * to the dialog and shifted to its absolute place on each draw.
 */
#include <controls/SystemDialogs.h>

#include <controls/Dialogs.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>

#include <app/Runtime.h>
#include <render/GraphicsFacade.h>
#include <runner/RunnerGUI.h>
#include <services/LogSetup.h>
#include <services/RuntimeAbs.h>
#include <services/SerialConfiguration.h>
#include <services/VersionText.h>
#include <tags/Value.h>

#include <kit/GUI.h>

#include <algorithm>
#include <cmath>

namespace Controls {

namespace {

// The top byte of each colour is the alpha, fully opaque here.
constexpr uint32_t WindowColour = 0xFFD8D8D8u;
constexpr uint32_t TitleColour = 0xFF203050u;
constexpr uint32_t FrameColour = 0xFF606060u;
constexpr uint32_t ButtonColour = 0xFFC0C0C0u;
// The height calculation and the placing of the controls both build on these sizes and have to
// stay in step.
constexpr float Margin = 10;
constexpr float ButtonWidth = 80;
constexpr float ButtonHeight = 30;
constexpr float StepWidth = 30;

// One dialog of each kind at a time.
CGUIObjectHandle g_ComPortDialog;
CGUIObjectHandle g_AboutDialog;

// Item heads hold 16-bit whole numbers, so fractions are cut off: 230.5 becomes 230.
ItemHead HeadOf(float x1, float y1, float x2, float y2)
{
    return ItemHead::FromRect(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                              static_cast<int16_t>(x2), static_cast<int16_t>(y2), 0, 0);
}

// Without a runner there is no project font to ask for, and the kit's default is used.
FontResource_t DialogFont()
{
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr ? static_cast<FontResource_t>(runner->GetFont(FontSpec{}))
                             : FNT_DEFAULT;
}

float LineHeight()
{
    return Rnd::GraphicsFacade::Fnt().GetLineHeight(DialogFont());
}

// The unique_ptr is released at the end; the dialogs keep the plain pointer and do not delete the
// button themselves.
Button* MakeButton(CGUICompositeObject* parent, const std::string& text, float x, float y,
                   float width, float height, std::function<void()> action)
{
    TextButtonSpec spec;
    spec.text = text;
    spec.fontSize = 12;
    spec.background = ButtonColour;
    return CreateTextButton(parent, nullptr, HeadOf(x, y, x + width, y + height),
                            std::make_unique<CallbackAction>(std::move(action)), spec)
        .release();
}

// Modal over everything else: its own input root, the last child of the parent.
void MakeModal(CGUIObject* dialog, CGUICompositeObject* parent)
{
    if (parent != nullptr)
        parent->AddObject(dialog);
    if (CGUI* root = CGUI::Instance())
        root->AddInputRoot(dialog);
}

// A dialog cannot delete itself inside its button's action: it goes in the command pass.
void CloseLater(CGUIObject* dialog)
{
    // Captures a weak handle, not the pointer: if the dialog is gone by the time the command runs,
    // or closing was requested twice, the later command finds null and stops.
    const CGUIObjectHandle handle(dialog);
    PostCommand(std::make_shared<CallbackCommand>(
        [handle] {
            CGUIObject* object = handle.Get();
            if (object == nullptr)
                return;
            // The dialog leaves the input roots and its parent before it is deleted, so that
            // neither keeps a pointer to freed memory.
            if (CGUI* root = CGUI::Instance())
                root->RemoveInputRoot(object);
            if (CGUICompositeObject* parent = object->GetParent())
                parent->RemoveObject(object);
            delete object;
        },
        0));
}

// The frame comes last so that background and title bar do not cover it. A title height of 0 gives
// a dialog without a visible title bar.
void DrawDialogFrame(const CGUIRect& rect, float titleHeight)
{
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    Graphics::DrawRectangle(gfx, rect, WindowColour, 1.0f);
    Graphics::DrawRectangle(
        gfx, CGUIRect(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY1() + titleHeight),
        TitleColour, 1.0f);
    Graphics::DrawRectangleAlt(gfx, rect, FrameColour, 1.0f);
}

// Our own picture: a sailing boat on a dark blue sea under a lighter sky.
void DrawAboutPicture(const CGUIRect& r)
{
    // Each point is a fraction of the rectangle, so the picture scales with it. At 120 by 120 the
    // horizon lies at 84 and the hull reaches from 79.2 to 96, across the waterline; it must
    // therefore be drawn after sky and sea.
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    const float w = r.GetWidth();
    const float h = r.GetHeight();
    const float x = r.GetX1();
    const float y = r.GetY1();
    gfx.DrawFilledRect(x, y, r.GetX2(), y + h * 0.7f, 0xFF8CB4E0u, 1.0f);
    gfx.DrawFilledRect(x, y + h * 0.7f, r.GetX2(), r.GetY2(), 0xFF1E3C78u, 1.0f);
    const Rnd::Point mainSail[] = {{x + w * 0.50f, y + h * 0.10f},
                                   {x + w * 0.50f, y + h * 0.62f},
                                   {x + w * 0.18f, y + h * 0.62f}};
    const Rnd::Point foreSail[] = {{x + w * 0.54f, y + h * 0.18f},
                                   {x + w * 0.80f, y + h * 0.62f},
                                   {x + w * 0.54f, y + h * 0.62f}};
    const Rnd::Point hull[] = {{x + w * 0.12f, y + h * 0.66f},
                               {x + w * 0.88f, y + h * 0.66f},
                               {x + w * 0.76f, y + h * 0.80f},
                               {x + w * 0.24f, y + h * 0.80f}};
    gfx.DrawPolygon(r, mainSail, 3, 1.0f, 0xFFF4F4F0u, 0xFFF4F4F0u);
    gfx.DrawPolygon(r, foreSail, 3, 1.0f, 0xFFE8E0C8u, 0xFFE8E0C8u);
    gfx.DrawPolygon(r, hull, 4, 1.0f, 0xFF603820u, 0xFF603820u);
}

// A dialog of 460 by 420 in a parent of 800 by 480 is placed at 170, 30. One larger than its
// parent starts at 0 and not at a negative position, and without a parent the result is 0, 0.
CGUIRect CentredOn(CGUICompositeObject* parent, float width, float height)
{
    const float pw = parent != nullptr ? parent->GetWidth() : width;
    const float ph = parent != nullptr ? parent->GetHeight() : height;
    const float x = std::max(0.0f, std::floor((pw - width) / 2));
    const float y = std::max(0.0f, std::floor((ph - height) / 2));
    return CGUIRect::FromSize(x, y, width, height);
}

constexpr unsigned Slots = WndExtras::ComPortDialogModel::Slots;

// Divides the height left over by title, notice, buttons, margins and a free border of 20 among
// the rows. A parent 480 high leaves 480 - 20 - 90 - 40 = 330 for all slots. The lower limit of 10
// wins on very low displays, where the dialog may then be higher than its parent.
float ComPortRowHeight(CGUICompositeObject* parent)
{
    const float available = parent != nullptr ? parent->GetHeight() : 480;
    return std::clamp(std::floor((available - 20 - 3 * ButtonHeight - 4 * Margin) / Slots), 10.0f,
                      30.0f);
}

// Title, slot rows, notice and button row plus four margins, the same order in which the
// constructor stacks them.
float ComPortDialogHeight(CGUICompositeObject* parent)
{
    return ButtonHeight + Slots * ComPortRowHeight(parent) + ButtonHeight + ButtonHeight +
           4 * Margin;
}

// Keeps 20 of the parent's width free but does not go below 200: a wanted 460 stays 460 in a
// parent of 800, becomes 300 in one of 320 and 200 in one of 150.
float DialogWidth(CGUICompositeObject* parent, float wanted)
{
    const float available = parent != nullptr ? parent->GetWidth() : wanted;
    return std::max(200.0f, std::min(wanted, available - 20));
}

} // namespace

void DialogLabel::Draw(const CGUIRect& dialog) const
{
    Rnd::TextRenderer& fonts = Rnd::GraphicsFacade::Fnt();
    const FontResource_t font = DialogFont();
    float width = 0;
    float height = 0;
    // A text wider than its box (a long device name) is cut and ends in "...".
    std::string shown = text;
    fonts.GetTextExtent(shown, width, height, font);
    // Drops one character per pass from the end and measures again with the dots included. If even
    // the dots alone are too wide, the loop ends at keep 0 and they are drawn anyway.
    for (size_t keep = text.size(); width > box.GetWidth() && keep > 0;) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back over them means
        // that a character of several bytes is dropped whole and never cut in half.
        do
            --keep;
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80);
        shown = text.substr(0, keep) + "...";
        fonts.GetTextExtent(shown, width, height, font);
    }
    // Rounded down to whole units so that the text does not start between pixels.
    const float x = centred ? std::floor(box.GetX1() + (box.GetWidth() - width) / 2) : box.GetX1();
    const float y = std::floor(box.GetY1() + (box.GetHeight() - height) / 2);
    fonts.Text(dialog.GetX1() + x, dialog.GetY1() + y, shown, font, colour);
}

// --- Serial-port dialog ---------------------------------------------------------------------

ComPortDialog::ComPortDialog(CGUICompositeObject* parent,
                             std::unique_ptr<Tiller::Utility::SerialConfiguration> mapping,
                             std::vector<Platform::SerialPortInfo> ports, bool listed,
                             const Labels& labels)
    : CompositeControl(nullptr, nullptr,
                       CentredOn(parent, DialogWidth(parent, 460), ComPortDialogHeight(parent))),
      m_Model(*mapping, std::move(ports), listed), m_Mapping(std::move(mapping))
{
    // The initialisers above read *mapping for m_Model and then move it into m_Mapping. Members
    // are initialised in the order of their declaration, so m_Model has to stay declared before
    // m_Mapping.
    SetPassThrough(false);
    // The labels must be in the model before the loop below copies them into the texts that are
    // drawn.
    for (unsigned slot = 0; slot < Slots; ++slot)
        m_Model.SetLabel(slot, labels[slot]);

    const float width = GetWidth();
    const float row = ComPortRowHeight(parent);
    m_TitleHeight = ButtonHeight;
    m_Title = {Title, CGUIRect::FromSize(Margin, 0, width - 2 * Margin, m_TitleHeight), false,
               0xFFFFFFFFu};

    // Each row holds label, "<", choice and ">". At a width of 460 the label takes 184, the choice
    // starts at 224 and is 196 wide, and the right button ends at 450, one margin before the edge.
    const float labelWidth = std::floor(width * 0.40f);
    const float choiceX = Margin + labelWidth + StepWidth;
    const float choiceWidth = width - choiceX - StepWidth - Margin;
    // The callbacks keep this handle instead of a plain pointer, so a press that arrives after the
    // dialog is gone does nothing.
    const CGUIObjectHandle self(this);
    for (unsigned slot = 0; slot < Slots; ++slot) {
        const float y = m_TitleHeight + Margin + static_cast<float>(slot) * row;
        m_LabelTexts[slot] = {m_Model.Label(slot), CGUIRect::FromSize(Margin, y, labelWidth, row)};
        m_ChoiceTexts[slot] = {m_Model.Selection(slot),
                               CGUIRect::FromSize(choiceX, y, choiceWidth, row), true};
        for (const int direction : {-1, 1}) {
            const float x = direction < 0 ? Margin + labelWidth : choiceX + choiceWidth;
            // Index 0 steps back and 1 forward, as GetStepButton expects. The button is 2 lower
            // than the row, which leaves a gap between neighbouring rows.
            m_Steps[slot][direction > 0 ? 1 : 0] =
                MakeButton(this, direction < 0 ? "<" : ">", x, y + 1, StepWidth, row - 2,
                           [self, slot, direction] {
                               if (auto* dialog = self.GetAs<ComPortDialog>())
                                   dialog->Step(slot, direction);
                           });
        }
    }
    const float noticeY = m_TitleHeight + Margin + Slots * row + Margin;
    m_NoticeText = {Notice, CGUIRect::FromSize(Margin, noticeY, width - 2 * Margin, ButtonHeight),
                    true};
    // Measured from the bottom edge; with the height from ComPortDialogHeight this falls exactly
    // one margin below the notice.
    const float buttonsY = GetHeight() - Margin - ButtonHeight;
    m_Ok = MakeButton(this, "OK", width / 2 - Margin - ButtonWidth, buttonsY, ButtonWidth,
                      ButtonHeight, [self] {
                          if (auto* dialog = self.GetAs<ComPortDialog>())
                              dialog->Accept();
                      });
    m_Cancel =
        MakeButton(this, "Cancel", width / 2 + Margin, buttonsY, ButtonWidth, ButtonHeight, [self] {
            if (auto* dialog = self.GetAs<ComPortDialog>())
                dialog->Close();
        });
    MakeModal(this, parent);
}

ComPortDialog::~ComPortDialog() = default;

// A slot out of range gives null, just as the two text getters below give an empty string.
Button* ComPortDialog::GetStepButton(unsigned slot, bool forward) const
{
    return slot < Slots ? m_Steps[slot][forward ? 1 : 0] : nullptr;
}

std::string ComPortDialog::GetShownChoice(unsigned slot) const
{
    return slot < Slots ? m_ChoiceTexts[slot].text : std::string();
}

std::string ComPortDialog::GetShownLabel(unsigned slot) const
{
    return slot < Slots ? m_LabelTexts[slot].text : std::string();
}

// Moves the slot's choice by one, wrapping at both ends. An empty list of choices or an unknown
// slot changes nothing.
void ComPortDialog::Step(unsigned slot, int direction)
{
    const std::vector<std::string>& choices = m_Model.Choices();
    if (slot >= Slots || choices.empty())
        return;
    const auto current = std::find(choices.begin(), choices.end(), m_Model.Selection(slot));
    const auto count = static_cast<long>(choices.size());
    // A selection that is not in the list counts as the last entry, so a step forward leads to the
    // first choice.
    long index = current != choices.end() ? current - choices.begin() : count - 1;
    // The remainder of a negative number is negative in C++, hence the added count: with four
    // choices, 0 - 1 gives -1, then 3, while 3 + 1 gives 0.
    index = ((index + direction) % count + count) % count;
    m_Model.Choose(slot, choices[static_cast<size_t>(index)]);
    // Read back from the model, so the text shows what the model holds after Choose.
    m_ChoiceTexts[slot].text = m_Model.Selection(slot);
    InvalidateArea();
}

void ComPortDialog::Accept()
{
    // Null once the dialog is closing, so a second OK before the command pass saves nothing more.
    // Apply has to come before Save, which writes out the changed mapping.
    if (m_Mapping) {
        m_Model.Apply(*m_Mapping);
        m_Mapping->Save();
    }
    Close();
}

void ComPortDialog::Close()
{
    // Nothing written after OK is written again, and Cancel writes nothing.
    m_Mapping.reset();
    // The object stays alive until the posted command runs, so the caller may still return through
    // it.
    CloseLater(this);
}

bool ComPortDialog::DoDraw()
{
    const CGUIRect rect = GetAbsRect();
    DrawDialogFrame(rect, m_TitleHeight);
    m_Title.Draw(rect);
    for (unsigned slot = 0; slot < Slots; ++slot) {
        m_LabelTexts[slot].Draw(rect);
        m_ChoiceTexts[slot].Draw(rect);
    }
    m_NoticeText.Draw(rect);
    return true;
}

// Takes the slot labels from consecutive system values starting at 48. A slot whose value is
// missing or fails keeps an empty string.
ComPortDialog::Labels ComPortLabelsOf(const Runtime& runtime)
{
    ComPortDialog::Labels labels;
    for (unsigned slot = 0; slot < Slots; ++slot) {
        // The try block lies inside the loop, so a failing value costs only its own slot the
        // label.
        try {
            if (Tag::Value* value = runtime.GetSystemValue(48 + slot)) {
                // Refreshed first, so that the text is the present value and not an earlier one.
                value->Update();
                labels[slot] = value->ToText();
            }
        } catch (const std::exception&) {
            // A project without that system value keeps the default label.
        }
    }
    return labels;
}

// --- About box ------------------------------------------------------------------------------

AboutDialog::AboutDialog(CGUICompositeObject* parent)
    : CompositeControl(nullptr, nullptr, CentredOn(parent, DialogWidth(parent, 420), 230))
{
    SetPassThrough(false);
    const float width = GetWidth();
    const float height = GetHeight();
    // At least 18, so that the lines stay apart with a very small font.
    const float line = std::max(LineHeight(), 18.0f);
    m_Picture = CGUIRect::FromSize(Margin, Margin, 120, 120);
    const float textX = m_Picture.GetX2() + Margin;
    const float textWidth = width - textX - Margin;
    const char* const lines[] = {Tiller::Utility::RuntimeVersion, NoticeText, ProductText};
    // m_Lines must not have more elements than the array above. The lines are one and a half line
    // heights apart: at 18 they start at 10, 37 and 64.
    for (size_t i = 0; i < m_Lines.size(); ++i)
        m_Lines[i] = {lines[i],
                      CGUIRect::FromSize(textX, Margin + static_cast<float>(i) * line * 1.5f,
                                         textWidth, line)};
    const CGUIObjectHandle self(this);
    m_Ok = MakeButton(this, "OK", (width - ButtonWidth) / 2, height - Margin - ButtonHeight,
                      ButtonWidth, ButtonHeight, [self] {
                          // There is nothing to save, so the box is closed directly through the
                          // handle, without a method of its own.
                          if (CGUIObject* dialog = self.Get())
                              CloseLater(dialog);
                      });
    MakeModal(this, parent);
}

AboutDialog::~AboutDialog() = default;

std::vector<std::string> AboutDialog::GetLines() const
{
    std::vector<std::string> lines;
    for (const DialogLabel& label : m_Lines)
        lines.push_back(label.text);
    return lines;
}

bool AboutDialog::DoDraw()
{
    const CGUIRect rect = GetAbsRect();
    DrawDialogFrame(rect, 0);
    // The picture's box is relative to the dialog and is shifted here, as DrawAboutPicture expects
    // absolute coordinates.
    DrawAboutPicture(CGUIRect::FromSize(rect.GetX1() + m_Picture.GetX1(),
                                        rect.GetY1() + m_Picture.GetY1(), m_Picture.GetWidth(),
                                        m_Picture.GetHeight()));
    for (const DialogLabel& label : m_Lines)
        label.Draw(rect);
    return true;
}

// --- Opening --------------------------------------------------------------------------------

namespace {

// The dialogs hang directly on the root object; null means that there is no display to show them
// on.
CGUICompositeObject* DialogParent()
{
    return CGUI::Instance();
}

// Removing and adding again makes the dialog the last child, above its siblings; this relies on
// RemoveObject not deleting it.
void BringToFront(CGUIObject* dialog)
{
    CGUICompositeObject* parent = dialog->GetParent();
    if (parent != nullptr) {
        parent->RemoveObject(dialog);
        parent->AddObject(dialog);
    }
    if (CGUI* root = CGUI::Instance())
        root->AddInputRoot(dialog);
    dialog->InvalidateArea();
}

} // namespace

// Reads the labels at once, in the call itself, and leaves the rest to the posted command of the
// other overload.
bool OpenComPortDialog(Runtime* runtime)
{
    if (runtime == nullptr) {
        HALYARD_LOG(kc::Logger::Log::Warning, "Window")
            << "The serial-port dialog needs the runtime" << std::endl;
        return false;
    }
    return OpenComPortDialog(&runtime->GetServiceView(), ComPortLabelsOf(*runtime));
}

// The labels and the lister are copied into the command, but runtime stays a plain pointer and has
// to be valid until the command has run. The result comes from PostCommand; a dialog that then
// cannot open is only reported in the log.
bool OpenComPortDialog(const RuntimeAbs* runtime, const ComPortDialog::Labels& labels,
                       SerialPortLister ports)
{
    return PostCommand(std::make_shared<CallbackCommand>(
        [runtime, labels, ports] {
            // Checked when the command runs and not when it is posted, so two quick requests still
            // give a single dialog.
            if (CGUIObject* open = g_ComPortDialog.Get()) {
                BringToFront(open);
                return;
            }
            CGUICompositeObject* parent = DialogParent();
            if (parent == nullptr || runtime == nullptr) {
                HALYARD_LOG(kc::Logger::Log::Warning, "Window")
                    << "The serial-port dialog cannot open without a display" << std::endl;
                return;
            }
            auto mapping = std::make_unique<Tiller::Utility::SerialConfiguration>(*runtime);
            std::vector<Platform::SerialPortInfo> list;
            // A lister passed by the caller replaces the platform's own listing. Its result goes
            // to the dialog together with the list.
            const bool listed = ports ? ports(list) : Platform::ListSerialPorts(list);
            // The constructor adds the dialog to the parent, and the global keeps only a weak
            // handle to it. CloseLater deletes it in the end.
            g_ComPortDialog = CGUIObjectHandle(
                new ComPortDialog(parent, std::move(mapping), std::move(list), listed, labels));
        },
        0));
}

// Works like the serial-port dialog, but without a display the text goes to the log, so the
// version can still be read there.
bool OpenAboutDialog()
{
    return PostCommand(std::make_shared<CallbackCommand>(
        [] {
            if (CGUIObject* open = g_AboutDialog.Get()) {
                BringToFront(open);
                return;
            }
            CGUICompositeObject* parent = DialogParent();
            if (parent == nullptr) {
                HALYARD_LOG(kc::Logger::Log::Info, "Window")
                    << AboutDialog::ProductText << " " << Tiller::Utility::RuntimeVersion
                    << AboutDialog::NoticeText << std::endl;
                return;
            }
            g_AboutDialog = CGUIObjectHandle(new AboutDialog(parent));
        },
        0));
}

// Null while no dialog is open, which includes the time between a request and the run of its
// command.
ComPortDialog* GetOpenComPortDialog()
{
    return g_ComPortDialog.GetAs<ComPortDialog>();
}

AboutDialog* GetOpenAboutDialog()
{
    return g_AboutDialog.GetAs<AboutDialog>();
}

} // namespace Controls
