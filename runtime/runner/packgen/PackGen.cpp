// Build-time generator of the default resource pack: draws the standard button, slider and
// image-error pictures, packs them behind the default font and writes the pack as C++ data.
//
//   halyard_packgen <font file> <output .cpp>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Pixels are computed shape by shape into Picture objects, EncodePng turns each one into PNG
// bytes, and main collects these as named entries with the font first. BuildPack then lays the
// entries out as a directory followed by their data, and WriteSource prints that block as a C++
// array. A failed encoding travels on as an empty byte vector, so main has to check the entries
// before it builds the pack. The steps share no global state; each takes what the one before it
// returned.
struct Rgba
{
    // EncodePng hands these structs to libpng as raw RGBA bytes, so the order must stay r, g, b, a
    // with one byte each and no further members.
    uint8_t r, g, b, a;
};

class Picture
{
public:
    // The pixels start zeroed, which is fully transparent; the drawing functions rely on this when
    // they skip pixels outside a shape.
    Picture(int width, int height) : m_Width(width), m_Height(height), m_Pixels(width * height) {}

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Points outside the picture are ignored.
    void Set(int x, int y, Rgba c)
    {
        if (x >= 0 && y >= 0 && x < m_Width && y < m_Height)
            m_Pixels[y * m_Width + x] = c;
    }
    // Rows run from top to bottom without padding, width times height pixels in all.
    const Rgba* Data() const { return m_Pixels.data(); }

private:
    int m_Width;
    int m_Height;
    std::vector<Rgba> m_Pixels;
};

// Blends all four channels, alpha included: t = 0 gives a, t = 1 gives b. From 245 to 200 at t =
// 0.5 the result is 222.5, rounded to 223. t must stay within 0 to 1, or a channel may leave the
// byte range.
Rgba Mix(Rgba a, Rgba b, double t)
{
    const auto lerp = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (y - x) * t));
    };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// Distance of (x, y) outside a rounded rectangle inset by `inset`; <= 0 inside.
double RoundedDistance(const Picture& p, double x, double y, double radius, double inset)
{
    // These four lines bound the rectangle of the corner centres. For 64 x 32 with radius 6 and
    // inset 0.5 it spans 6.5 to 57.5 by 6.5 to 25.5; the point (0.5, 16.5) is 6 to its left, so
    // its distance is 6 - 6 = 0, right on the edge.
    const double left = inset + radius;
    const double right = p.Width() - inset - radius;
    const double top = inset + radius;
    const double bottom = p.Height() - inset - radius;
    const double dx = std::max({left - x, 0.0, x - right});
    const double dy = std::max({top - y, 0.0, y - bottom});
    return std::sqrt(dx * dx + dy * dy) - radius;
}

struct ButtonLook
{
    Rgba top;
    Rgba bottom;
    Rgba border;
    // In pixels; it must stay well below the corner radius of 6 in DrawButton, which subtracts it
    // to get the inner radius.
    double borderWidth;
};

// A rounded button face with a vertical gradient and a border, edges smoothed by coverage.
Picture DrawButton(const ButtonLook& look)
{
    Picture p(64, 32);
    const double radius = 6.0;
    for (int y = 0; y < p.Height(); ++y) {
        const Rgba fill = Mix(look.top, look.bottom, double(y) / (p.Height() - 1));
        for (int x = 0; x < p.Width(); ++x) {
            // Distances are measured from the pixel's centre, hence the half.
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            const double outer = RoundedDistance(p, cx, cy, radius, 0.5);
            if (outer >= 0.5)
                continue;
            // Coverage falls from 1 to 0 over the one pixel around the edge. The straight sides
            // lie at distance 0 in the outermost pixels, which get 0.5 and so alpha 128.
            const double coverage = std::clamp(0.5 - outer, 0.0, 1.0);
            // Shrinking the radius by as much as the inset grows keeps the corner centres in
            // place, so the border is equally wide around the corners. With a width of 1, the
            // second pixel from the side is half border and half fill, and the third is all fill.
            const double inner =
                RoundedDistance(p, cx, cy, radius - look.borderWidth, 0.5 + look.borderWidth);
            const double inFill = std::clamp(0.5 - inner, 0.0, 1.0);
            Rgba c = Mix(look.border, fill, inFill);
            // Coverage replaces the mixed alpha, so the alpha values in the look have no effect.
            c.a = static_cast<uint8_t>(std::lround(255 * coverage));
            p.Set(x, y, c);
        }
    }
    return p;
}

// A round slider knob with a light upper half.
Picture DrawKnob(Rgba face, Rgba rim)
{
    Picture p(20, 20);
    // Half a pixel less than half the picture, which leaves room for the smoothed edge.
    const double r = 9.5;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const double dx = x + 0.5 - 10.0;
            const double dy = y + 0.5 - 10.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d >= r + 0.5)
                continue;
            const double coverage = std::clamp(r + 0.5 - d, 0.0, 1.0);
            // The rim takes the outer 1.5 pixels of the radius. Inside it dy stays within -8 to 8,
            // so the blend factor runs from about 0.08 to 0.92 and never leaves the range Mix
            // needs.
            Rgba c = d > r - 1.5 ? rim : Mix(Rgba{255, 255, 255, 255}, face, (dy + r) / (2 * r));
            c.a = static_cast<uint8_t>(std::lround(255 * coverage));
            p.Set(x, y, c);
        }
    return p;
}

// A button face whose gradient runs from dark to light, the reverse of the standard button.
Picture DrawSliderTrack()
{
    return DrawButton({{150, 150, 150, 255}, {205, 205, 205, 255}, {110, 110, 110, 255}, 1.0});
}

// The picture shown for an image that could not be loaded: a framed white square with a mark.
Picture DrawLoadError(bool colourDepth)
{
    Picture p(32, 32);
    const Rgba red{200, 30, 30, 255};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool frame = x < 2 || y < 2 || x > 29 || y > 29;
            Rgba c = frame ? red : Rgba{255, 255, 255, 255};
            // The diagonals are three pixels wide; the second one uses 31 because the coordinates
            // run from 0 to 31.
            if (!frame && !colourDepth && (std::abs(x - y) <= 1 || std::abs(x + y - 31) <= 1))
                c = red;
            if (!frame && colourDepth && y >= 8 && y < 24) {
                static const Rgba bands[] = {
                    {220, 40, 40, 255}, {40, 180, 40, 255}, {40, 80, 220, 255}, {0, 0, 0, 255}};
                // The 28 columns inside the frame make four bands of 7: x = 2 to 8 gives band 0, x
                // = 23 to 29 gives band 3.
                c = bands[std::min((x - 2) / 7, 3)];
            }
            p.Set(x, y, c);
        }
    return p;
}

// A square button face of the graph menu with a dark symbol where `mark` says so.
template <typename Mark> Picture DrawMenuButton(Mark mark)
{
    const Rgba top{245, 245, 245, 255}, bottom{200, 200, 200, 255}, rim{128, 128, 128, 255};
    const Rgba symbol{40, 40, 40, 255};
    Picture p(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool edge = x == 0 || y == 0 || x == 31 || y == 31;
            Rgba c = edge ? rim : Mix(top, bottom, y / 31.0);
            // The offsets run from -15.5 to 15.5, so the middle lies between two pixels and
            // mirrored marks come out symmetrical. The edge wins over the mark, and nothing is
            // smoothed here.
            if (!edge && mark(x - 16 + 0.5, y - 16 + 0.5))
                c = symbol;
            p.Set(x, y, c);
        }
    return p;
}

// The symbols, on coordinates from the button's middle (x to the right, y down).
bool PlayMark(double x, double y)
{
    // A triangle pointing right: half height 7 at x = -5, shrinking to 0 at the tip, x = 7.
    return x >= -5 && x <= 7 && std::abs(y) <= (7 - x) * 7.0 / 12;
}
bool PauseMark(double x, double y)
{
    return std::abs(y) <= 7 && ((x >= -6 && x <= -2) || (x >= 2 && x <= 6));
}
bool FileMark(double x, double y)
{
    const bool inside = x >= -6 && x <= 6 && y >= -8 && y <= 8;
    const bool hollow = x > -4 && x < 4 && y > -6 && y < 6;
    return inside && !hollow;
}
bool ClearMark(double x, double y)
{
    return std::abs(x) <= 7 && std::abs(y) <= 7 &&
           (std::abs(x - y) <= 1.5 || std::abs(x + y) <= 1.5);
}
bool ToStartMark(double x, double y)
{
    // A bar on the left, then a triangle with its tip at x = -4 that opens to half height 7 at x =
    // 7.
    return (x >= -7 && x <= -5 && std::abs(y) <= 7) ||
           (x >= -4 && x <= 7 && std::abs(y) <= (x + 4) * 7.0 / 11);
}
bool ToEndMark(double x, double y)
{
    return ToStartMark(-x, y);
}
bool AutoScaleMark(double x, double y)
{
    const double ay = std::abs(y);
    // A shaft two pixels wide with an arrowhead at each end; a head narrows from half width 5 at a
    // height of 3 to a point at 8.
    return (std::abs(x) <= 1 && ay <= 8) || (ay >= 3 && ay <= 8 && std::abs(x) <= 8 - ay);
}

std::vector<uint8_t> EncodePng(const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width());
    image.height = static_cast<png_uint_32>(picture.Height());
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer, libpng only reports the size needed. The row stride of 0 means tightly
    // packed rows, as Picture stores them.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.Data(), 0, nullptr))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.Data(), 0, nullptr))
        return {};
    // The second call sets size to the bytes actually written.
    bytes.resize(size);
    return bytes;
}

// Most significant byte first, whatever the build machine's byte order.
void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

struct Entry
{
    std::string name;
    std::vector<uint8_t> data;
};

size_t PaddedNameSize(const std::string& name)
{
    // A 9-character name takes 12 bytes; an 8-character name also takes 12, as its terminator
    // needs a further group of four.
    return (name.size() / 4 + 1) * 4; // always room for at least one zero byte
}

std::vector<uint8_t> BuildPack(const std::vector<Entry>& entries)
{
    // Four 32-bit words, then for each entry its padded name, data size and data offset. A single
    // entry named Arial.ttf makes 16 + 12 + 8 = 36 bytes.
    size_t headerSize = 16;
    for (const Entry& e : entries)
        headerSize += PaddedNameSize(e.name) + 8;
    size_t total = headerSize;
    for (const Entry& e : entries)
        total += e.data.size();

    std::vector<uint8_t> pack;
    PutBE32(pack, 1);
    PutBE32(pack, static_cast<uint32_t>(headerSize));
    PutBE32(pack, static_cast<uint32_t>(entries.size()));
    PutBE32(pack, static_cast<uint32_t>(total));
    // Offsets count from the start of the pack, so the first entry's data begins right behind the
    // directory.
    size_t offset = headerSize;
    for (const Entry& e : entries) {
        pack.insert(pack.end(), e.name.begin(), e.name.end());
        pack.resize(pack.size() + PaddedNameSize(e.name) - e.name.size(), 0);
        PutBE32(pack, static_cast<uint32_t>(e.data.size()));
        PutBE32(pack, static_cast<uint32_t>(offset));
        offset += e.data.size();
    }
    // The data must follow in the directory's order and without gaps, because the offsets above
    // were summed that way.
    for (const Entry& e : entries)
        pack.insert(pack.end(), e.data.begin(), e.data.end());
    return pack;
}

bool WriteSource(const std::string& path, const std::vector<uint8_t>& pack)
{
    std::ofstream out(path, std::ios::trunc);
    // The extern declarations come first because a const at namespace scope would otherwise be
    // local to the generated source and other sources could not link to it.
    out << "// Generated by halyard_packgen: the default resource pack.\n"
           "#include <cstddef>\n\n"
           "namespace DefaultResources {\n"
           "extern const unsigned char kPack[];\n"
           "extern const std::size_t kPackSize;\n"
           "alignas(4) const unsigned char kPack[] = {\n";
    for (size_t i = 0; i < pack.size(); ++i) {
        // The conversion to unsigned prints a number; a uint8_t would go out as a character.
        out << unsigned(pack[i]) << ',';
        if (i % 32 == 31)
            out << '\n';
    }
    out << "};\nconst std::size_t kPackSize = " << pack.size() << ";\n}\n";
    // A file that could not be opened leaves the stream failed: the writes above do nothing and
    // this returns false.
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: halyard_packgen <font file> <output .cpp>\n");
        return 2;
    }
    std::ifstream fontFile(argv[1], std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> font((std::istreambuf_iterator<char>(fontFile)),
                              std::istreambuf_iterator<char>());
    // An unreadable file and an empty one both end up here.
    if (font.empty()) {
        std::fprintf(stderr, "halyard_packgen: cannot read %s\n", argv[1]);
        return 1;
    }

    const Rgba standardTop{245, 245, 245, 255}, standardBottom{200, 200, 200, 255};
    const Rgba grey{128, 128, 128, 255};
    std::vector<Entry> entries;
    // The font is registered under the name the project data and the kit use for the default.
    entries.push_back({"Arial.ttf", std::move(font)});
    // Differs from the standard button only in its border, which is blue and two pixels wide.
    entries.push_back(
        {"ButtonFocussed.png",
         EncodePng(DrawButton({standardTop, standardBottom, {40, 110, 210, 255}, 2.0}))});
    entries.push_back(
        {"ButtonGrayedout.png",
         EncodePng(
             DrawButton({{222, 222, 222, 255}, {214, 214, 214, 255}, {176, 176, 176, 255}, 1.0}))});
    entries.push_back(
        {"ButtonHighlighted.png",
         EncodePng(
             DrawButton({{235, 244, 255, 255}, {170, 200, 240, 255}, {70, 120, 190, 255}, 1.0}))});
    // The gradient is turned round, darker at the top, so that the face looks pushed in.
    entries.push_back({"ButtonPressed.png",
                       EncodePng(DrawButton(
                           {{160, 160, 160, 255}, {205, 205, 205, 255}, {80, 80, 80, 255}, 1.0}))});
    entries.push_back(
        {"ButtonStandard.png", EncodePng(DrawButton({standardTop, standardBottom, grey, 1.0}))});
    entries.push_back({"ImageLoadErrorColorDepth.png", EncodePng(DrawLoadError(true))});
    entries.push_back({"ImageLoadErrorMemory.png", EncodePng(DrawLoadError(false))});
    entries.push_back({"SliderHighlightedKnob.png",
                       EncodePng(DrawKnob({170, 200, 240, 255}, {70, 120, 190, 255}))});
    entries.push_back({"SliderNormalBG.png", EncodePng(DrawSliderTrack())});
    entries.push_back(
        {"SliderNormalKnob.png", EncodePng(DrawKnob({200, 200, 200, 255}, {100, 100, 100, 255}))});
    entries.push_back(
        {"SliderPressedKnob.png", EncodePng(DrawKnob({140, 140, 140, 255}, {60, 60, 60, 255}))});
    // The graph menu's buttons (system images 14 to 20 when the project has none): start and
    // stop, the archive file, clearing, scrolling to the start and the end, autoscale.
    entries.push_back({"GraphStopped.png", EncodePng(DrawMenuButton(PlayMark))});
    entries.push_back({"GraphRunning.png", EncodePng(DrawMenuButton(PauseMark))});
    entries.push_back({"GraphFile.png", EncodePng(DrawMenuButton(FileMark))});
    entries.push_back({"GraphClear.png", EncodePng(DrawMenuButton(ClearMark))});
    entries.push_back({"GraphToStart.png", EncodePng(DrawMenuButton(ToStartMark))});
    entries.push_back({"GraphToEnd.png", EncodePng(DrawMenuButton(ToEndMark))});
    entries.push_back({"GraphAutoScale.png", EncodePng(DrawMenuButton(AutoScaleMark))});
    // Runs before anything is written, so a failed encoding leaves an existing output file
    // untouched.
    for (const Entry& e : entries)
        if (e.data.empty()) {
            std::fprintf(stderr, "halyard_packgen: could not encode %s\n", e.name.c_str());
            return 1;
        }
    if (!WriteSource(argv[2], BuildPack(entries))) {
        std::fprintf(stderr, "halyard_packgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
