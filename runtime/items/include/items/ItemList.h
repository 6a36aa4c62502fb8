// The reader of one item list (a screen, pop-up, keyboard or window file): the list head, the
// displayable-text table and the item records, each handed through the item-type switch to its
// reader and built into a control by the control factory.
#pragma once

#include <items/ControlFactory.h>
#include <screens/ItemContainer.h>

#include <array>
#include <cstdint>
#include <string>

namespace Tiller::Utility {
class TextFile;
}

namespace Items {

class RecordReader;

// The list head's fields as the readers use them.
struct ListHeadInfo
{
    uint16_t firstTimeout = 0;
    uint16_t secondTimeout = 0;
    uint32_t listWord = 0;
    bool listFlag = false;
    std::array<int16_t, 4> rect{};
    uint16_t timeoutScreen = 0;
    uint8_t kind = 0;
    std::array<uint16_t, 4> propertyWords{};
    uint32_t textTableOffset = 0;
    uint16_t textCount = 0;
    uint16_t recordCount = 0;
    uint32_t firstRecordOffset = 0;
    uint32_t nameOffset = 0;
    uint16_t nameLength = 0;
};

class ItemList
{
public:
    static constexpr int AnyKind = -1;
    // Groups and sub-screen containers inside each other deeper than this fail the list.
    static constexpr unsigned MaxNesting = 16;

    // fileName names the file in the file-read message.
    ItemList(ItemContainerAbs& target, ControlFactoryAbs& factory, ItemEnvironment environment,
             std::string fileName, int expectedKind = AnyKind);
    ~ItemList();
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    // Lists that fill a keyboard build the keyboard variant of the command item; their head
    // must carry a value kind of 2 or more.
    void SetKeyboard(bool keyboard) { m_Keyboard = keyboard; }

    // The head from the stream's start: the kind check, the container's properties, the
    // displayable-text table and the name. False for a head that is cut short, of another kind
    // than expected, or whose table or name lies outside the file.
    bool ReadHead(Tiller::Utility::TextFile& stream);
    // The head when not read yet, then every record. False as soon as one record fails.
    bool Read(Tiller::Utility::TextFile& stream);
    // Incremental loading: the head when not read yet, then the next record alone, its text
    // items prepared at once. True also when no record is left.
    bool ReadNext(Tiller::Utility::TextFile& stream);
    // At most maxCount records (0: all that remain) from the current item offset, their kit
    // objects under kitParent. False when a record fails or the stream cannot be positioned.
    bool ReadItems(Tiller::Utility::TextFile& stream, CGUICompositeObject* kitParent,
                   uint32_t maxCount, bool prepareNow);

    const ListHeadInfo& GetHead() const { return m_Head; }
    uint16_t GetRemainingCount() const { return m_Remaining; }
    uint32_t GetCurrentOffset() const { return m_CurrentOffset; }

private:
    bool ReadDisplayTexts(Tiller::Utility::TextFile& stream);
    bool ReadName(Tiller::Utility::TextFile& stream);
    // One record: its body through the type's reader, the control, its states, bindings and
    // nested records. False for an unknown type or a record that cannot be read.
    bool CreateItem(RecordReader& reader, CGUICompositeObject* kitParent, ItemSettings& settings);
    bool ReadNested(Tiller::Utility::TextFile& stream, Controls::ControlBase* control,
                    const ItemSettings& settings, CGUICompositeObject* kitParent);
    bool FileSize(Tiller::Utility::TextFile& stream);

    ItemContainerAbs& m_Target;
    ControlFactoryAbs& m_Factory;
    ItemEnvironment m_Environment;
    std::string m_FileName;
    int m_ExpectedKind;
    bool m_Keyboard = false;
    bool m_HeadRead = false;
    ListHeadInfo m_Head;
    uint32_t m_CurrentOffset = 0;
    uint16_t m_Remaining = 0;
    uint64_t m_FileSize = 0;
    unsigned m_Depth = 0;
};

} // namespace Items
