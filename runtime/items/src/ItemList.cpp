/*
 * Turns a stream holding a screen's item list into controls of m_Target. ReadHead takes the fixed
 * head, the display texts and the name; Read and ReadNext call it first unless it has already
 * succeeded, then pass to ReadItems. That walks the records, and CreateItem builds a control from
 * each and hands over to ReadNested, which calls ReadItems again for children. All nesting levels
 * share m_CurrentOffset and m_Remaining, because the children's records follow their parent's in
 * the same sequence. A false result ends the walk at every level.
 */
#include <items/ItemList.h>

#include "BodyReaders.h"
#include "RecordReader.h"

#include <items/Appearance.h>

#include <app/SystemKeyTexts.h>
#include <controls/Slider.h>
#include <controls/SubScreenContainer.h>
#include <controls/TextElement.h>
#include <runner/RunnerGUI.h>
#include <screens/ScreenFileLayout.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>
#include <tags/DisplayTextTokens.h>
#include <tags/ValueManager.h>

#include <memory>
#include <span>

namespace Items {

namespace {

namespace Head = ScreenFile::ListHead;
namespace Record = ScreenFile::Record;
namespace DisplayText = ScreenFile::DisplayText;

// A short read counts as a failure: if 10 of 12 bytes arrive, the result is false, and callers do
// not parse a half-filled buffer.
bool ReadWhole(Tiller::Utility::TextFile& stream, void* destination, size_t size)
{
    size_t count = 0;
    return stream.Read(destination, size, &count) && count == size;
}

// Compares size with what is left after offset instead of adding the two, since a sum could wrap.
// In a file of 100 bytes, offset 90 takes size 10 but not 11. The first test must come first, or
// the subtraction could go below zero.
bool Inside(uint64_t fileSize, uint64_t offset, uint64_t size)
{
    return offset <= fileSize && size <= fileSize - offset;
}

// The environment's own lookup wins when it is set. Otherwise the runner is asked, and with no
// runner the text is empty.
std::string LookUpDisplayText(const ItemEnvironment& environment, uint32_t id)
{
    if (environment.displayText)
        return environment.displayText(id);
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner ? runner->GetText(id) : std::string();
}

// Keys of the keyboard function range show a caption when their first text has none.
void LabelCommandItem(Controls::ControlBase& control, const CommandItemSettings& item)
{
    // Only functions whose value above the low byte is 4 pass, that is 1024 to 1279; 1192 and 1194
    // below lie in that range.
    if ((item.function >> 8) != 4)
        return;
    Controls::TextElement* text = nullptr;
    for (size_t i = 0; i < control.GetElementCount() && text == nullptr; ++i)
        if (Controls::Element* element = control.GetElement(i); element && element->IsText())
            text = dynamic_cast<Controls::TextElement*>(element);
    if (text == nullptr || text->HasText())
        return;
    // These two functions are captioned with the item's own first parameter, as number or as text,
    // and leave before the system key lookup.
    if (item.function == 1192 || item.function == 1194) {
        text->SetText(item.firstIsNumber ? std::to_string(item.first) : item.firstText);
        return;
    }
    if (SystemKeyTexts::IsSystemKeyCode(item.function, item.first) && text->GetText().empty()) {
        std::string caption;
        text->SetText(SystemKeyTexts::GetText(caption, item.function, item.first));
    }
}

} // namespace

// Target and factory are held by reference and must outlive the list. Nothing is read here; the
// stream comes with each call.
ItemList::ItemList(ItemContainerAbs& target, ControlFactoryAbs& factory,
                   ItemEnvironment environment, std::string fileName, int expectedKind)
    : m_Target(target), m_Factory(factory), m_Environment(std::move(environment)),
      m_FileName(std::move(fileName)), m_ExpectedKind(expectedKind)
{}

ItemList::~ItemList() = default;

// Refreshes m_FileSize, the bound for offsets and lengths taken from the file. ReadHead and each
// ReadItems call ask for it again.
bool ItemList::FileSize(Tiller::Utility::TextFile& stream)
{
    return stream.GetContentSize(m_FileSize);
}

// The head is parsed into a local value and stored in m_Head only after the kind checks, so a list
// of the wrong kind leaves m_Head and m_Target as they were. m_HeadRead is set last: if the
// display texts or the name fail, the next Read starts again with the head.
bool ItemList::ReadHead(Tiller::Utility::TextFile& stream)
{
    uint8_t b[Head::Size];
    if (!FileSize(stream) || !stream.Seek(0) || !ReadWhole(stream, b, sizeof b))
        return false;
    ListHeadInfo head;
    head.firstTimeout = Get16(b + Head::FirstTimeout);
    head.secondTimeout = Get16(b + Head::SecondTimeout);
    head.listWord = Get32(b + Head::ListWord);
    head.listFlag = (b[Head::ListFlag] & 0x01) != 0;
    // Both arrays hold four 16-bit values side by side. Rectangle values are signed, so the bytes
    // FF FF give -1, while the same bytes in a property word give 65535.
    for (size_t i = 0; i < 4; ++i) {
        head.rect[i] = static_cast<int16_t>(Get16(b + Head::Rect + 2 * i));
        head.propertyWords[i] = Get16(b + Head::PropertyWords + 2 * i);
    }
    head.timeoutScreen = Get16(b + Head::TimeoutScreen);
    head.kind = b[Head::Kind];
    head.textTableOffset = Get32(b + Head::TextTableOffset);
    head.textCount = Get16(b + Head::TextCount);
    head.recordCount = Get16(b + Head::RecordCount);
    head.firstRecordOffset = Get32(b + Head::FirstRecordOffset);
    head.nameOffset = Get32(b + Head::NameOffset);
    head.nameLength = Get16(b + Head::NameLength);
    // With AnyKind as the expected kind this comparison is left out, but the keyboard test below
    // still applies.
    if (m_ExpectedKind != AnyKind && head.kind != m_ExpectedKind) {
        // The file is there and readable; say why it is not taken.
        SystemMessage::PostError(
            m_FileName + ": " +
            ScreenFile::WrongListKind(head.kind, static_cast<unsigned>(m_ExpectedKind)));
        return false;
    }
    // A keyboard's list carries its value kind, 2 and up.
    if (m_Keyboard && head.kind < ScreenFile::ListKind::FirstKeyboard) {
        SystemMessage::PostError(
            m_FileName + ": " +
            ScreenFile::WrongListKind(head.kind, ScreenFile::ListKind::FirstKeyboard, true));
        return false;
    }
    // ReadDisplayTexts and ReadName take their offsets and counts from m_Head, so it has to be set
    // before they run.
    m_Head = head;

    // The target numbers its property words from 1 and the array from 0: word 1 is
    // propertyWords[0], and word 4 is propertyWords[3], set further down.
    for (int i = 1; i <= 3; ++i)
        m_Target.SetPropertyWord(i, head.propertyWords[i - 1]);
    m_Target.SetListWord(head.listWord);
    m_Target.SetFirstTimeout(head.firstTimeout);
    m_Target.SetSecondTimeout(head.secondTimeout);
    m_Target.SetTimeoutScreen(head.timeoutScreen);
    m_Target.SetPropertyWord(4, head.propertyWords[3]);
    m_Target.SetListFlag(head.listFlag);
    m_Remaining = head.recordCount;
    // Zero means that no record has been read yet; ReadItems then replaces it with the head's
    // firstRecordOffset.
    m_CurrentOffset = 0;
    if (!ReadDisplayTexts(stream) || !ReadName(stream))
        return false;
    m_HeadRead = true;
    return true;
}

// Each table entry is followed by its own references, so entries differ in length and can only be
// found by reading them in order. The local offset follows the stream position so that every step
// can be checked against the file size.
bool ItemList::ReadDisplayTexts(Tiller::Utility::TextFile& stream)
{
    uint64_t offset = m_Head.textTableOffset;
    if (m_Head.textCount == 0)
        return true;
    if (!stream.Seek(static_cast<uint32_t>(offset)))
        return false;
    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    for (uint16_t index = 0; index < m_Head.textCount; ++index) {
        uint8_t entry[DisplayText::EntrySize];
        if (!Inside(m_FileSize, offset, sizeof entry) || !ReadWhole(stream, entry, sizeof entry))
            return false;
        offset += sizeof entry;
        const uint8_t count = entry[DisplayText::ReferenceCount];
        // The whole block of references is checked before the first one is read; the count is a
        // single byte, so there are at most 255.
        if (!Inside(m_FileSize, offset, uint64_t{count} * DisplayText::ReferenceSize))
            return false;
        std::vector<std::shared_ptr<Tag::DisplayableValue>> values;
        values.reserve(count);
        for (uint8_t r = 0; r < count; ++r) {
            uint8_t reference[DisplayText::ReferenceSize];
            if (!ReadWhole(stream, reference, sizeof reference))
                return false;
            offset += sizeof reference;
            // A tag that is not found still adds an entry, one without a value, so the references
            // after it keep their positions in values.
            Tag::Value* value = pool->Find(Get32(reference + DisplayText::Tag));
            const uint8_t mode = reference[DisplayText::Mode] & 0x03;
            // Only the low two bits count: 0 gives kind 0, 1 gives 5, and both 2 and 3 give 4. A
            // mode byte of 0x06, for example, is mode 2 and so kind 4.
            const uint8_t kind = mode == 0 ? 0 : mode == 1 ? 5 : 4;
            values.push_back(std::make_shared<Tag::DisplayableValue>(
                value ? Tag::Value::OwnedPtr::Borrow(value) : Tag::Value::OwnedPtr(), kind,
                m_Environment.formats, Get16(reference + DisplayText::Parameter)));
        }
        m_Target.AddDisplayText(
            index,
            Tag::TokenizeDisplayText(
                LookUpDisplayText(m_Environment, Get32(entry + DisplayText::TextId)), values));
    }
    return true;
}

// An empty name needs no seek or read and is still passed on, but its offset must lie within the
// file like any other.
bool ItemList::ReadName(Tiller::Utility::TextFile& stream)
{
    if (!Inside(m_FileSize, m_Head.nameOffset, m_Head.nameLength))
        return false;
    std::string name(m_Head.nameLength, '\0');
    if (!name.empty() &&
        (!stream.Seek(m_Head.nameOffset) || !ReadWhole(stream, name.data(), name.size())))
        return false;
    m_Target.SetName(name);
    return true;
}

// Reads all records that remain. The 0 stands for no limit of its own, and a further call after
// the last record finds m_Remaining at 0 and returns true without creating anything.
bool ItemList::Read(Tiller::Utility::TextFile& stream)
{
    if (!m_HeadRead && !ReadHead(stream))
        return false;
    return ReadItems(stream, m_Target.GetKitObject(), 0, false);
}

// Reads one record together with its nested ones, marked prepareNow. It also returns true when no
// record is left, so the result does not tell the caller that the list has ended.
bool ItemList::ReadNext(Tiller::Utility::TextFile& stream)
{
    if (!m_HeadRead && !ReadHead(stream))
        return false;
    return ReadItems(stream, m_Target.GetKitObject(), 1, true);
}

// Takes up to maxCount records at this level, or all that remain when maxCount is 0. m_Remaining
// also counts nested records: with 5 records of which the first is a group of 2 children, 2 remain
// once the group is done.
bool ItemList::ReadItems(Tiller::Utility::TextFile& stream, CGUICompositeObject* kitParent,
                         uint32_t maxCount, bool prepareNow)
{
    if (!FileSize(stream))
        return false;
    uint32_t n = maxCount != 0 ? maxCount : m_Head.recordCount;
    if (m_CurrentOffset == 0)
        m_CurrentOffset = m_Head.firstRecordOffset;
    while (m_Remaining > 0 && n > 0) {
        // Counted before CreateItem runs, because that may enter this function again for children,
        // which must find this record already taken.
        --m_Remaining;
        --n;
        // Kept in 64 bits so that adding the record's length below cannot wrap.
        const uint64_t start = m_CurrentOffset;
        uint8_t bytes[Record::HeadSize];
        if (!Inside(m_FileSize, start, sizeof bytes) || !stream.Seek(m_CurrentOffset) ||
            !ReadWhole(stream, bytes, sizeof bytes))
            return false;
        // The length counts 16-bit words from the start of the record head: 20 words at offset 100
        // end at 140.
        const uint32_t words = Get32(bytes + Record::LengthWord);
        const uint64_t end = start + uint64_t{words} * 2;
        // A record shorter than its head's fields, or one that runs past the file, cannot be
        // skipped by: the next record would be found nowhere.
        if (words < Record::MinimumLengthWords || end > m_FileSize)
            return false;
        // Moved on before the item is created, since a nested ReadItems call starts here. The seek
        // at the top of the loop makes the next record independent of how much of this one was
        // read.
        m_CurrentOffset = static_cast<uint32_t>(end);

        ItemSettings settings;
        settings.head =
            Controls::ItemHead::Parse(std::span<const uint8_t, Record::HeadSize>(bytes));
        settings.prepareNow = prepareNow;
        RecordReader reader(stream, start + Record::HeadSize, end, m_FileSize);
        if (!CreateItem(reader, kitParent, settings))
            return false;
    }
    return true;
}

// The steps follow the stream: body first, then the state appearances, then the nested records. In
// between the control is created, initialised, finished and registered. True means that the list
// can go on, even if no control was made.
bool ItemList::CreateItem(RecordReader& reader, CGUICompositeObject* kitParent,
                          ItemSettings& settings)
{
    // A sub-screen container takes a page by its item type when the page is added, so its pages
    // are made apart and added once their head is applied.
    auto* pages = dynamic_cast<Controls::SubScreenContainer*>(kitParent);
    CGUICompositeObject* buildParent = pages != nullptr ? nullptr : kitParent;
    Controls::ControlBase* control = nullptr;
    try {
        switch (ReadBody(reader, settings, {m_Keyboard, &m_Environment})) {
        case BodyResult::UnknownType:
            HALYARD_LOG(kc::Logger::Log::Error, "SerializedItems")
                << "unknown item type " << settings.head.itemType << std::endl;
            return false;
        case BodyResult::Failed:
            return false;
        case BodyResult::Read:
            break;
        }
        // A skipped item makes no control but counts as read, so the caller goes on with the next
        // record.
        if (settings.skip)
            return true;
        control = m_Factory.Create(settings, {buildParent, &m_Target, &m_Environment});
    } catch (const std::exception&) {
        // Nothing above the list read expects an exception in the middle of a screen change.
        SystemMessage::PostFileReadError(m_FileName);
        return false;
    }
    // A factory that gives no control for an item is not an error; the list goes on.
    if (control == nullptr)
        return true;
    // Until it is added, a page belongs to no kit parent: a failed read deletes it here.
    std::unique_ptr<CGUIObject> page(pages != nullptr ? control->GetOwner() : nullptr);
    // A slider's state appearances are its knob's.
    Controls::ControlBase* looks = control;
    uint32_t states = settings.stateCount;
    if (auto* slider = dynamic_cast<Controls::Slider*>(control)) {
        looks = &slider->GetKnob();
        // A slider record that ends with its settings gives the knob no look: what follows is
        // the next record, not a state of this knob.
        if (reader.Position() >= reader.RecordEnd())
            states = 0;
    }
    // The states follow the body in the stream, so this depends on ReadBody having left the reader
    // right behind it.
    if (!ReadStates(reader, *looks, states, settings.head.knobByte))
        return false;
    control->InitFromItem(settings.dropActionKinds, settings.head.control, m_Environment.geometry);
    // Finish comes before LabelCommandItem, so that a text already set by then is kept and only an
    // empty one gets a caption.
    m_Factory.Finish(*control, settings, {buildParent, &m_Target, &m_Environment});
    if (const auto* item = std::get_if<CommandItemSettings>(&settings.details))
        LabelCommandItem(*control, *item);
    control->ApplyItemHead(settings.head);
    if (page)
        pages->AddObject(page.release());
    // Registered with its head applied and before its children are read, so a parent reaches
    // m_Target ahead of them. A command item marked as keyboard variant is registered a second
    // time under its function.
    m_Target.RegisterControl(settings.head.itemType, control);
    if (const auto* item = std::get_if<CommandItemSettings>(&settings.details);
        item != nullptr && item->keyboardVariant)
        m_Target.RegisterKeyboardItem(item->function, *control, item->first, item->second);
    if (const Tag::ValueFormatter* binding = control->GetBinding(); binding && binding->GetValue())
        m_Target.NoteBoundValue(binding->GetValue());
    return ReadNested(reader.Stream(), control, settings, kitParent);
}

// A group's children are read in one call, a container's pages one call each: childCount 3 gives
// one call for 3 records, pageCount 3 gives three calls for 1. A group without children must give
// count 0, because a perRead of 0 would make ReadItems take all the remaining records.
bool ItemList::ReadNested(Tiller::Utility::TextFile& stream, Controls::ControlBase* control,
                          const ItemSettings& settings, CGUICompositeObject* kitParent)
{
    uint32_t count = 0;
    uint32_t perRead = 0;
    if (const auto* group = std::get_if<GroupSettings>(&settings.details)) {
        count = group->childCount != 0 ? 1 : 0;
        perRead = group->childCount;
    } else if (const auto* container = std::get_if<SubScreenSettings>(&settings.details)) {
        count = container->pageCount;
        perRead = 1;
    }
    if (count == 0)
        return true;
    // The nesting depth comes from the file, so this bounds the recursion through ReadItems and
    // CreateItem. Controls without children have returned before and do not count.
    if (m_Depth >= MaxNesting)
        return false;
    // A control without a kit object for children has them placed in its own parent.
    CGUICompositeObject* children = ChildKitObject(control);
    ++m_Depth;
    bool read = true;
    // The loop ends through read and not by a return, so that m_Depth is lowered again after a
    // failure too.
    for (uint32_t i = 0; i < count && read; ++i)
        read = ReadItems(stream, children ? children : kitParent, perRead, settings.prepareNow);
    --m_Depth;
    return read;
}

} // namespace Items
