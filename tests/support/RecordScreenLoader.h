// A screen loader over screen files in one folder ("<id>.mgf", keyboards "<id>_<kind>.mgf"):
// reads the list head, then one item record per step, and builds a standard screen with one
// passive object control per record. It stands in for the item list readers in tests of the
// resource manager; it counts how often each file was opened.
#pragma once

#include <resources/ScreenLoader.h>
#include <screens/ScreenFileLayout.h>
#include <screens/StandardScreen.h>

#include <controls/ObjectControl.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Halyard::Test {

// Turns a screen file's bytes into a screen in small steps. Start loads the whole file into memory
// and resets the cursor; the first ReadNext parses the list head and creates the screen, and each
// later one turns one record into a control. The step that reads the last record also returns Done
// and moves the screen to a slot that Take empties. A failing step closes the load and drops the
// half-built screen.
class RecordScreenLoader final : public Resource::ScreenLoaderAbs
{
public:
    explicit RecordScreenLoader(std::string folder) : m_Folder(std::move(folder)) {}

    static std::string NameOf(uint16_t id, uint8_t kind)
    {
        // Kind 255 is the plain screen: id 12 gives "12.mgf", while id 12 with kind 3 gives
        // "12_3.mgf".
        return kind == 255 ? std::to_string(id) + ".mgf"
                           : std::to_string(id) + "_" + std::to_string(kind) + ".mgf";
    }
    std::string GetFileName(uint16_t id, uint8_t kind) const override
    {
        return m_Folder + "/" + NameOf(id, kind);
    }

    bool Start(uint16_t id, uint8_t kind) override
    {
        Close();
        // Counted before the open, so an attempt on a missing file counts too.
        ++starts[{id, kind}];
        std::ifstream in(GetFileName(id, kind), std::ios::binary);
        if (!in)
            return false;
        m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m_Id = id;
        m_Kind = kind;
        m_InProgress = true;
        m_Next = 0;
        // -1 marks the head as unread; zero could not, because a list may hold no records.
        m_Remaining = -1;
        return true;
    }
    Step ReadNext() override
    {
        if (!m_InProgress)
            return Step::Failed;
        if (m_Remaining < 0)
            return ReadHead();
        if (m_Remaining == 0)
            return Finish();
        namespace R = ScreenFile::Record;
        if (m_Next + 4 > m_Bytes.size())
            return Fail();
        // The length is stored in 16-bit words: a value of 20 means 40 bytes. It must cover at
        // least the record head and may not run past the end of the file. m_Next is within the
        // file here, so the subtraction cannot wrap.
        const size_t length = size_t{U32(m_Next + R::LengthWord)} * 2;
        if (length < R::HeadSize || length > m_Bytes.size() - m_Next)
            return Fail();
        const Controls::ItemHead head =
            Controls::ItemHead::Parse(std::span<const uint8_t, Controls::ItemHead::Size>(
                m_Bytes.data() + m_Next, Controls::ItemHead::Size));
        auto* control = new Controls::ObjectControl(m_Screen.get(), m_Screen.get());
        // The type is set first because the registration reads it back from the control.
        control->SetItemType(head.itemType);
        m_Screen->RegisterControl(control->GetItemType(), control);
        m_Next += length;
        --m_Remaining;
        ++records;
        return m_Remaining == 0 ? Finish() : Step::More;
    }
    // Empties the slot, so a second call gives null until another load finishes. Close leaves the
    // slot alone, so a finished screen survives it.
    std::unique_ptr<Screens::ScreenBase> Take() override { return std::move(m_Done); }
    void Close() override
    {
        m_InProgress = false;
        m_Screen.reset();
    }
    bool InProgress() const override { return m_InProgress; }
    uint16_t GetId() const override { return m_Id; }
    uint8_t GetKind() const override { return m_Kind; }

    std::map<std::pair<uint16_t, uint8_t>, int> starts;
    int records = 0;

private:
    // Low byte first: 0x34 followed by 0x12 gives 0x1234. The caller makes sure that both bytes
    // exist.
    uint16_t U16(size_t at) const { return uint16_t(m_Bytes[at] | (m_Bytes[at + 1] << 8)); }
    uint32_t U32(size_t at) const { return U16(at) | (uint32_t{U16(at + 2)} << 16); }
    Step Fail()
    {
        Close();
        return Step::Failed;
    }
    Step ReadHead()
    {
        namespace H = ScreenFile::ListHead;
        if (m_Bytes.size() < H::Size)
            return Fail();
        // Coordinates are signed: 0xFFFF becomes -1, not 65535.
        const auto i16 = [this](size_t at) { return float(int16_t(U16(at))); };
        const CGUIRect rect(i16(H::Rect), i16(H::Rect + 2), i16(H::Rect + 4), i16(H::Rect + 6));
        m_Screen = std::make_unique<Screens::StandardScreen>(nullptr, nullptr, rect, m_Id,
                                                             m_Kind == 255 ? 0 : 33, nullptr);
        m_Remaining = U16(H::RecordCount);
        m_Next = U32(H::FirstRecordOffset);
        if (m_Next > m_Bytes.size())
            return Fail();
        return m_Remaining == 0 ? Finish() : Step::More;
    }
    Step Finish()
    {
        m_InProgress = false;
        m_Done = std::move(m_Screen);
        return Step::Done;
    }

    std::string m_Folder;
    std::vector<uint8_t> m_Bytes;
    std::unique_ptr<Screens::ScreenBase> m_Screen;
    std::unique_ptr<Screens::ScreenBase> m_Done;
    size_t m_Next = 0;
    int m_Remaining = -1;
    uint16_t m_Id = 0;
    uint8_t m_Kind = 0;
    bool m_InProgress = false;
};

} // namespace Halyard::Test
