// A screen of 1000 items (lines, rectangles, texts, bit buttons bound to a tag) read from its
// file into a container, controls built, beside a reference run that reads the same file and
// walks its records by their length words. Prints items per second of both and the ratio.
#include "Aims.h"
#include "support/FakeItemContainer.h"

#include <SampleScreens.h>
#include <ScreenJson.h>

#include <items/ControlFactory.h>
#include <items/ItemList.h>

#include <services/TextFile.h>
#include <tags/NumericValue.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr size_t ItemCount = 1000;
// Both loops run this often, so each time covers 20 x 1000 = 20,000 items.
constexpr int Rounds = 20;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("screen_load_bench", argc, argv);
    auto* pool = Tag::ValueManager::Instance();
    // The value must exist before the controls are built, as the bit buttons are bound to a tag.
    pool->AddBucket(0, 1);
    pool->SetValue(0, Tag::Value::Create<int32_t>(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / "screen_load_bench.mgf").string();
    std::string error;
    if (!MgfTools::WriteScreenFile(MgfTools::ManyItemsScreen(ItemCount, 0), path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // Opening the file, building the controls and destroying them all fall into this time, since
    // the objects live for one round.
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < Rounds; ++round) {
        // A new container each round keeps the count checked below to this round's items. It is
        // declared before the list that refers to it, so the list is destroyed first.
        Halyard::Test::FakeItemContainer container;
        Items::ControlFactory factory;
        Items::ItemList list(container, factory, {}, "screen_load_bench.mgf");
        Tiller::Utility::TextFile file;
        // The order matters: the list reads only from a file that was opened, and the count is
        // looked at only after a successful read. The count also catches a read that reports
        // success with items missing.
        if (!file.Open(path, Tiller::Utility::TextFile::ModeRead) || !list.Read(file) ||
            container.registered.size() != ItemCount) {
            std::fprintf(stderr, "the screen was not read\n");
            return 1;
        }
    }
    const double read = Seconds(std::chrono::steady_clock::now() - start);

    // The reference opens and reads the file in every round too, so the two times differ by what
    // is done with the bytes, not by leaving out the file access.
    const auto walkStart = std::chrono::steady_clock::now();
    for (int round = 0; round < Rounds; ++round) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // Decoded into plain records; no factory or container takes part, so no controls are built
        // here.
        MgfTools::ScreenDescription screen;
        if (!MgfTools::DecodeScreen(bytes, screen, error) || screen.items.size() != ItemCount) {
            std::fprintf(stderr, "reference: %s\n", error.c_str());
            return 1;
        }
    }
    const double walk = Seconds(std::chrono::steady_clock::now() - walkStart);

    // With 0.5 s for reading and 0.05 s for walking, the 20,000 items give 40,000 and 400,000
    // items/s and a ratio of 10.
    const double total = static_cast<double>(ItemCount) * Rounds;
    std::printf("screen of %zu items read into controls: %.0f items/s\n", ItemCount, total / read);
    std::printf("reference, records walked only:        %.0f items/s\n", total / walk);
    std::printf("ratio (read / reference time):          %.2f\n", read / walk);
    std::filesystem::remove(path);
    // Time per item, the inverse of the printed rates: 0.5 s over 20,000 items is 25 us.
    aims.Shown("read into controls", read / total * 1e6, walk / total * 1e6, "us an item");
    return aims.Exit();
}
