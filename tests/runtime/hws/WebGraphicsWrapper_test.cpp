// The web-server process's drawing: kit and adaptor calls become the draw commands the daemon
// client queues, images are sized from their headers, texts and fonts become their commands.
#include <hws/DaemonClient.h>
#include <hws/WebGraphicsWrapper.h>

#include <render/RenderPrimitiveWeb.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>

#include <support/FakeDaemonClientHost.h>
#include <support/TempDir.h>

#include <kit/GUIText.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace WebInterface;

namespace {

// Keeps the error texts in the order they were posted, so a test can check both the wording and
// that nothing further was reported. Show is ignored.
class RecordingErrors final : public SystemMessage::Observer
{
public:
    std::vector<std::string> texts;
    void OnError(const std::string& text, SystemMessage::Action) override { texts.push_back(text); }
    void Show(int, const std::string&, bool, SystemMessage::Action) override {}
};

// A copy of one queued command. Offsets count from its start, so the first field after the 4-byte
// type is at 4.
struct Command
{
    uint32_t type;
    std::vector<uint8_t> bytes;
    int16_t S16(size_t at) const { return static_cast<int16_t>(GetU16(bytes.data() + at)); }
};

// The client has no credentials and is never connected, so drawn commands stay in its list, where
// the tests read them. It is declared before the sink and the adaptor, which use it and are
// destroyed first.
class WebDrawing : public ::testing::Test
{
protected:
    WebDrawing()
    {
        client.SetHost(&host);
        auto owned = std::make_unique<WebGraphicsWrapper>(client, 800, 480);
        // The adaptor takes over the wrapper below; this plain pointer keeps it reachable and is
        // valid as long as the adaptor lives.
        wrapper = owned.get();
        // The deleter does nothing because the client is a member of the fixture; the default one
        // would delete an object that was not allocated on its own.
        sink = std::shared_ptr<Rnd::WebDrawCommandSinkAbs>(&client, [](auto*) {});
        adaptor = std::make_unique<Rnd::WebGraphicsAdaptor>(std::move(owned), sink);
        // Removes the hub with whatever observers an earlier test left, so the texts recorded here
        // come from this test. It must come before the observer is added.
        SystemMessage::DestroyHub();
        SystemMessage::AddObserver(errors);
    }
    ~WebDrawing() override { SystemMessage::DestroyHub(); }

    // The queued commands, each with its own bytes.
    std::vector<Command> Queued()
    {
        // Reads the list without emptying it. The commands of a whole test therefore add up, and
        // the tests look at the last entry or compare the complete sequence.
        std::vector<Command> out;
        const DrawCommandList& list = client.GetDrawCommands();
        for (size_t i = 0; i < list.Size(); ++i) {
            const DrawCommand& c = list.At(i);
            Command command{c.GetType(), std::vector<uint8_t>(c.GetSize())};
            c.Serialize(command.bytes.data(), 0);
            out.push_back(std::move(command));
        }
        return out;
    }
    std::vector<uint32_t> Types()
    {
        std::vector<uint32_t> types;
        for (const Command& c : Queued())
            types.push_back(c.type);
        return types;
    }

    Halyard::Test::FakeDaemonClientHost host;
    DaemonClient client{std::nullopt};
    WebGraphicsWrapper* wrapper = nullptr;
    std::shared_ptr<Rnd::WebDrawCommandSinkAbs> sink;
    std::unique_ptr<Rnd::WebGraphicsAdaptor> adaptor;
    std::shared_ptr<RecordingErrors> errors = std::make_shared<RecordingErrors>();
};

// Writes just the start of a PNG, the signature and the header chunk, with no picture data. That
// is enough for a reader that takes the size from the header.
void WritePngHeader(const std::string& path, uint32_t width, uint32_t height)
{
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Chunk length 13, its name, 13 data bytes and a 4-byte checksum. The checksum stays zero, so
    // the sizes expected below also show that it is not verified.
    uint8_t chunk[8 + 13 + 4] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the high byte first, so a width of 33 becomes 0 0 0 33.
        chunk[8 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        chunk[12 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    chunk[16] = 8;
    chunk[17] = 6;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(signature), sizeof signature);
    file.write(reinterpret_cast<const char*>(chunk), sizeof chunk);
}

} // namespace

TEST_F(WebDrawing, ALineIsRoundedAndFollowsTheClipThatChanged)
{
    wrapper->SetLineWidth(1.5f);
    // Each end is rounded by itself: 10.4 to 10, 10.5 to 11, 20.6 to 21 and 20.49 to 20. The width
    // 1.5 goes out as 2.
    adaptor->Line(10.4f, 10.5f, 20.6f, 20.49f);
    const auto commands = Queued();
    ASSERT_EQ((std::vector<uint32_t>{4, 5}), Types());
    EXPECT_EQ(800, commands[0].S16(8)) << "the clip rectangle of the graphics adaptor";
    const Command& line = commands[1];
    EXPECT_EQ(
        (std::vector<int16_t>{10, 11, 21, 20, 2}),
        (std::vector<int16_t>{line.S16(4), line.S16(6), line.S16(8), line.S16(10), line.S16(12)}));
    EXPECT_EQ(0, line.S16(14)) << "not dashed";

    adaptor->DashedLine(0, 0, 1, 1);
    EXPECT_EQ(1, Queued().back().S16(14));
    wrapper->SetLineWidth(0);
    const size_t before = Queued().size();
    adaptor->Line(0, 0, 5, 5);
    EXPECT_EQ(before, Queued().size()) << "no line without a line width";
}

TEST_F(WebDrawing, RectanglesWithoutLineWidth)
{
    wrapper->SetLineWidth(0);
    adaptor->Rect(0, 0, 10, 10);
    // Not even a clip is queued, as nothing follows that would need one.
    EXPECT_EQ((std::vector<uint32_t>{}), Types()) << "an outline of width 0 sends nothing";
    // Filling does not depend on the line width, so this is sent although the width is 0.
    adaptor->FilledRect(10, 10, 30.4f, 25.6f);
    const auto commands = Queued();
    ASSERT_EQ((std::vector<uint32_t>{4, 0}), Types());
    const Command& rect = commands[1];
    EXPECT_EQ((std::vector<int16_t>{10, 10, 20, 16}),
              (std::vector<int16_t>{rect.S16(4), rect.S16(6), rect.S16(8), rect.S16(10)}));
    EXPECT_EQ(1, rect.bytes[14]) << "filled";

    // An outline needs a width again, or the rounded rectangle would be dropped like the first
    // one.
    wrapper->SetLineWidth(1);
    adaptor->RoundRect(CGUIRect(0, 0, 50, 20), 4.6f, 3.2f);
    // Copied rather than bound to a reference: Queued returns a temporary that is gone after this
    // statement.
    const Command round = Queued().back();
    EXPECT_EQ(0u, round.type);
    EXPECT_EQ(0, round.bytes[14]);
    EXPECT_EQ(5, round.S16(16));
    EXPECT_EQ(3, round.S16(18));
}

TEST_F(WebDrawing, ColoursCoalesceAndShapesKeepTheirOrder)
{
    adaptor->SetForegroundColor(0xFF112233u);
    // Takes the place of the colour before it, as nothing was drawn in between. The third colour
    // comes after the line and stays separate.
    adaptor->SetForegroundColor(0xFF445566u);
    adaptor->Line(0, 0, 1, 1);
    adaptor->SetForegroundColor(0x80010203u);
    const auto commands = Queued();
    EXPECT_EQ((std::vector<uint32_t>{4, 8, 5, 8}), Types());
    EXPECT_EQ((std::vector<uint8_t>{0x66, 0x55, 0x44, 0xFF}),
              std::vector<uint8_t>(commands[1].bytes.begin() + 4, commands[1].bytes.end()));
    // The alpha byte comes last in the command, at offset 7: 0x80 out of 0x80010203.
    EXPECT_EQ(0x80, commands[3].bytes[7]);
}

TEST_F(WebDrawing, ATriangleStripGoesOutAsItsTriangles)
{
    auto primitive = adaptor->CreatePrimitive();
    // Each vertex after the second closes a triangle with the two before it, so five vertices give
    // 0-1-2, 1-2-3 and 2-3-4, each sent as a filled polygon.
    const std::vector<Rnd::Point> strip = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {20, 5}};
    ASSERT_TRUE(primitive->SetVertices(strip.data(), 5, 5));
    adaptor->DrawPrimitive(*primitive);
    const auto commands = Queued();
    ASSERT_EQ((std::vector<uint32_t>{4, 10, 10, 10}), Types());
    for (size_t t = 0; t < 3; ++t) {
        const Command& triangle = commands[1 + t];
        ASSERT_EQ(3, GetU16(triangle.bytes.data() + 6));
        for (size_t v = 0; v < 3; ++v) {
            float x = 0, y = 0;
            std::memcpy(&x, triangle.bytes.data() + 8 + 8 * v, 4);
            std::memcpy(&y, triangle.bytes.data() + 12 + 8 * v, 4);
            // Triangle t starts at strip vertex t, and its vertices keep the order of the strip.
            EXPECT_EQ(strip[t + v].x, x) << "triangle " << t << " vertex " << v;
            EXPECT_EQ(strip[t + v].y, y) << "triangle " << t << " vertex " << v;
        }
    }
}

TEST_F(WebDrawing, BevelFramesSendTheirStyleOnceThenEachFrame)
{
    adaptor->BevelFrame(CGUIRect(0.4f, 0.5f, 10.6f, 20.49f), 0);
    adaptor->BevelFrame(CGUIRect(0, 0, 5, 5), 1);
    // The style is queued once, ahead of the first frame, and the second frame relies on it.
    EXPECT_EQ((std::vector<uint32_t>{4, 14, 15, 15}), Types());
    // The wire value is one above the state passed in: 0 is sent as 1, and 1 as 2.
    EXPECT_EQ(1, Queued()[2].bytes[12]);
    EXPECT_EQ(2, Queued()[3].bytes[12]);
}

TEST_F(WebDrawing, ImagesAreSizedFromTheirHeaders)
{
    Halyard::Test::TempDir dir;
    ASSERT_TRUE(wrapper->SetNOFImages(16));

    ASSERT_TRUE(wrapper->LoadImg("ButtonStandard.png", 2));
    EXPECT_TRUE(wrapper->ImageExists(2));
    EXPECT_GT(wrapper->GetImgWidth(2), 0u) << "from the built-in pack";
    EXPECT_GT(wrapper->GetImgHeight(2), 0u);

    // A bare name that the built-in pack does not have is reported and leaves the id unused.
    wrapper->LoadImg("NoSuchPicture.png", 1);
    EXPECT_EQ((std::vector<std::string>{"Image NoSuchPicture.png cannot be found"}), errors->texts);
    EXPECT_FALSE(wrapper->ImageExists(1));

    // A path to a missing file is treated differently: the id counts as present, with size 0 x 0,
    // and no error is posted.
    wrapper->LoadImg(dir.File("missing.png"), 7);
    EXPECT_TRUE(wrapper->ImageExists(7));
    EXPECT_EQ(0u, wrapper->GetImgWidth(7));
    EXPECT_EQ(0u, wrapper->GetImgHeight(7));
    EXPECT_EQ(1u, errors->texts.size()) << "a missing project file posts nothing";

    WritePngHeader(dir.File("a.png"), 33, 17);
    WritePngHeader(dir.File("b.png"), 1, 1);
    wrapper->LoadImg(dir.File("a.png"), 5);
    // Loads another picture under the id already in use; its 1 x 1 must not replace 33 x 17.
    wrapper->LoadImg(dir.File("b.png"), 5);
    EXPECT_EQ(33u, wrapper->GetImgWidth(5)) << "the first size of an id is kept";
    EXPECT_EQ(17u, wrapper->GetImgHeight(5));
    EXPECT_EQ(33u * 17u, wrapper->GetImgSize(5));

    // The target is rounded, 10.6 to 11 and 20.4 to 20, and the source rectangle is sent along.
    // The last four arguments have no field: type, target, id and source fill the 24 bytes.
    adaptor->BlitImgExt(5, 1, 2, 30, 15, 10.6f, 20.4f, 33, 17, 128, 45, 0.5f, 0.5f);
    const Command image = Queued().back();
    ASSERT_EQ(3u, image.type);
    EXPECT_EQ((std::vector<int16_t>{11, 20, 33, 17}),
              (std::vector<int16_t>{image.S16(4), image.S16(6), image.S16(8), image.S16(10)}));
    EXPECT_EQ(5u, GetU32(image.bytes.data() + 12));
    EXPECT_EQ((std::vector<int16_t>{1, 2, 30, 15}),
              (std::vector<int16_t>{image.S16(16), image.S16(18), image.S16(20), image.S16(22)}));
}

TEST_F(WebDrawing, TextsAndFonts)
{
    WebFontWrapper font(client, [] { return nullptr; });
    font.Text(3.9f, -2.7f, "abc");
    const Command text = Queued().back();
    ASSERT_EQ(2u, text.type);
    // Unlike the ends of a line, which are rounded, the text position loses its fraction: 3.9
    // gives 3 and -2.7 gives -2.
    EXPECT_EQ(3, text.S16(4)) << "the point is cut toward zero";
    EXPECT_EQ(-2, text.S16(6));

    CGUIText object(nullptr, eC_String(std::string("hello")), 10, 20, 100, 30);
    adaptor->DrawTextObjectRotated(object, 45);
    const auto commands = Queued();
    // Guards the index arithmetic below; the font and the colour must be in place before the box
    // that uses them.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(7u, commands[commands.size() - 3].type) << "the font first";
    EXPECT_EQ(8u, commands[commands.size() - 2].type) << "then the colour";
    const Command& box = commands.back();
    ASSERT_EQ(16u, box.type);
    EXPECT_EQ((std::vector<int16_t>{10, 20, 100, 30}),
              (std::vector<int16_t>{box.S16(4), box.S16(6), box.S16(8), box.S16(10)}));
    EXPECT_EQ(0, box.bytes[14]) << "45 degrees go out as no rotation";
    EXPECT_EQ(1, box.bytes[15]) << "word wrap off";
}

TEST_F(WebDrawing, FontCommandsOnlyWhenTheFontChanges)
{
    client.SetFont(3, false, false, 16);
    // The same font again adds nothing, while the changed height in the next call does.
    client.SetFont(3, false, false, 16);
    client.SetFont(3, false, false, 24);
    EXPECT_EQ((std::vector<uint32_t>{4, 7, 7}), Types());
    EXPECT_EQ(16, Queued()[1].S16(8));
    EXPECT_EQ(24, Queued()[2].S16(8));

    // Forgets which clip and font were sent but leaves the queued commands alone, so the new ones
    // are added behind the old.
    client.ResetDrawState();
    client.SetFont(3, false, false, 24);
    EXPECT_EQ((std::vector<uint32_t>{4, 7, 7, 4, 7}), Types())
        << "after a reset the clip and the font are sent again";

    host.clip = {0, 0, 100, 100};
    adaptor->Line(0, 0, 1, 1);
    // The host's clip is compared when drawing, not announced by a call, so the change is noticed
    // with the line.
    EXPECT_EQ(4u, Queued()[Queued().size() - 2].type) << "a changed clip goes before the line";
}

TEST_F(WebDrawing, FlushWithoutALinkKeepsTheCommandsAndRepaintAllEmptiesThem)
{
    adaptor->Line(0, 0, 1, 1);
    client.FlushDrawCommands();
    // The two commands are the clip and the line. Without a link the flush must not discard them,
    // unlike on a stopped stream.
    EXPECT_EQ(2u, Queued().size()) << "not connected: the commands stay queued";
    EXPECT_FALSE(wrapper->RefreshImpl()) << "no present without the link";
    // The queued commands can go because the whole display is invalidated along with them and will
    // be drawn anew.
    client.RepaintAll();
    EXPECT_TRUE(Queued().empty());
    ASSERT_EQ(1u, host.invalidated.size());
    EXPECT_EQ((std::array<float, 4>{0, 0, 800, 480}), host.invalidated[0]);
}
