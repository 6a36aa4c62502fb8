// Screen files written with the screen-file writer and read back through the item list into a
// fake container; a factory that keeps the settings each record was decoded into.
#pragma once

#include "runtime/controls/ControlFixture.h"
#include "support/FakeItemContainer.h"
#include "support/TempDir.h"

#include "SampleScreens.h"
#include "ScreenWriter.h"

#include <items/ControlFactory.h>
#include <items/ItemList.h>
#include <screens/ScreenFileLayout.h>
#include <services/TextFile.h>

#include <fstream>
#include <memory>

namespace Halyard::Test {

// The real factory, keeping a copy of every settings record it was handed.
class RecordingFactory final : public Items::ControlFactoryAbs
{
public:
    Controls::ControlBase* Create(const Items::ItemSettings& settings,
                                  const Items::BuildContext& context) override
    {
        seen.push_back(settings);
        return inner.Create(settings, context);
    }
    void Finish(Controls::ControlBase& control, const Items::ItemSettings& settings,
                const Items::BuildContext& context) override
    {
        inner.Finish(control, settings, context);
    }
    template <class T> const T& Details(size_t index) const
    {
        return std::get<T>(seen.at(index).details);
    }

    Items::ControlFactory inner;
    std::vector<Items::ItemSettings> seen;
};

class ItemsTest : public ControlTest
{
protected:
    static constexpr uint32_t Tag0 = FirstTag;

    void TearDown() override
    {
        container.reset();
        ControlTest::TearDown();
    }

    // Writes the bytes and reads them as a screen list; the result of the list read.
    bool ReadBytes(const std::vector<uint8_t>& bytes, int expectedKind = Items::ItemList::AnyKind,
                   bool keyboard = false)
    {
        const std::string path = dir.File("screen.mgf");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        container = std::make_unique<FakeItemContainer>();
        Tiller::Utility::TextFile file;
        EXPECT_TRUE(file.Open(path, Tiller::Utility::TextFile::ModeRead));
        list = std::make_unique<Items::ItemList>(*container, factory, environment, "screen.mgf",
                                                 expectedKind);
        list->SetKeyboard(keyboard);
        return list->Read(file);
    }
    bool ReadScreen(const MgfTools::ScreenDescription& screen,
                    int expectedKind = Items::ItemList::AnyKind, bool keyboard = false)
    {
        return ReadBytes(MgfTools::EncodeScreen(screen), expectedKind, keyboard);
    }
    bool ReadItems(std::vector<MgfTools::ItemRecord> items, bool keyboard = false)
    {
        MgfTools::ScreenDescription screen;
        screen.items = std::move(items);
        if (keyboard)
            screen.head.kind = 2; // a keyboard's value kind
        return ReadScreen(screen, Items::ItemList::AnyKind, keyboard);
    }
    size_t Registered() const { return container ? container->registered.size() : 0; }

    TempDir dir;
    RecordingFactory factory;
    Items::ItemEnvironment environment;
    std::unique_ptr<FakeItemContainer> container;
    std::unique_ptr<Items::ItemList> list;
};

} // namespace Halyard::Test
