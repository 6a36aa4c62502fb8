#include <services/TextFile.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Tiller::Utility::TextFile;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// UTF-16LE bytes of an ASCII text.
std::string Wide(const std::string& ascii)
{
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

class TextFileTest : public testing::Test
{
protected:
    std::string Make(const std::string& bytes)
    {
        WriteAll(m_Path, bytes);
        return m_Path;
    }

    std::vector<std::string> Lines(const std::string& bytes)
    {
        TextFile file;
        EXPECT_TRUE(file.Open(Make(bytes), TextFile::ModeRead));
        std::vector<std::string> lines;
        for (std::string line; file.ReadLine(line);) {
            lines.push_back(line);
        }
        return lines;
    }

    Halyard::Test::TempDir m_Dir;
    std::string m_Path = m_Dir.File("text.txt");
};

struct MarkCase
{
    const char* name;
    std::string bytes;
    bool opens;
    TextFile::Encoding encoding;
    uint32_t markLength;
};

std::ostream& operator<<(std::ostream& out, const MarkCase& c)
{
    return out << c.name;
}

class TextFileMark : public TextFileTest, public testing::WithParamInterface<MarkCase>
{
};

TEST_P(TextFileMark, DetectsTheMarkAndCountsPositionsAfterIt)
{
    const MarkCase& c = GetParam();
    TextFile file;
    ASSERT_EQ(file.Open(Make(c.bytes), TextFile::ModeRead), c.opens);
    if (!c.opens) {
        std::string line;
        EXPECT_FALSE(file.ReadLine(line));
        return;
    }
    EXPECT_EQ(file.GetEncoding(), c.encoding);
    EXPECT_EQ(file.GetBomLength(), c.markLength);
    uint64_t size = 0;
    ASSERT_TRUE(file.GetContentSize(size));
    EXPECT_EQ(size, c.bytes.size() - c.markLength);
    if (size > 0) {
        char first = 0;
        ASSERT_TRUE(file.Seek(0));
        ASSERT_TRUE(file.Read(&first, 1));
        EXPECT_EQ(first, c.bytes[c.markLength]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Marks, TextFileMark,
    testing::Values(MarkCase{"Utf8", "\xEF\xBB\xBFxyz", true, TextFile::Utf8WithMark, 3},
                    MarkCase{"Utf16LeEmpty", "\xFF\xFE", true, TextFile::Utf16LE, 2},
                    MarkCase{"Utf16Le",
                             "\xFF\xFE"
                             "A\0",
                             true, TextFile::Utf16LE, 2},
                    MarkCase{"Utf16BeRefused", "\xFE\xFF\0A", false, TextFile::Utf16BE, 2},
                    MarkCase{"NoMark", "plain", true, TextFile::NoMark, 0},
                    MarkCase{"HalfAMark", "\xEF\xBB", true, TextFile::NoMark, 0}),
    [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

TEST_F(TextFileTest, OnlyCrLfEndsALine)
{
    EXPECT_EQ(Lines("a\r\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Lines("one\ntwo\rthree\r\n\r\nlast\r\n"),
              (std::vector<std::string>{"one\ntwo\rthree", "", "last"}));
    EXPECT_EQ(Lines(""), std::vector<std::string>{});
}

TEST_F(TextFileTest, CrLfSplitAcrossBlocksGivesOneLine)
{
    // The byte block is 8192 bytes: the CR is its last byte, the LF the next block's first.
    const std::string first(8191, 'x');
    EXPECT_EQ(Lines(first + "\r\nnext\r\n"), (std::vector<std::string>{first, "next"}));
    // A line longer than a block is joined from both.
    const std::string longer(10000, 'y');
    EXPECT_EQ(Lines(longer + "\r\nz"), (std::vector<std::string>{longer, "z"}));
}

TEST_F(TextFileTest, CrLfSplitAcrossUtf16Blocks)
{
    // Blocks of 8192 units start after the mark, so the CR is the first block's last unit.
    const std::string first(8191, 'w');
    EXPECT_EQ(Lines("\xFF\xFE" + Wide(first + "\r\nend")),
              (std::vector<std::string>{first, "end"}));
}

TEST_F(TextFileTest, Utf16LinesComeBackAsUtf8)
{
    // "Grüße" and a character outside the basic plane (a surrogate pair).
    const std::string bytes = std::string("\xFF\xFE", 2) +
                              std::string("G\0r\0\xFC\0\xDF\0"
                                          "e\0\r\0\n\0",
                                          14) +
                              std::string("\x3D\xD8\x00\xDE", 4);
    EXPECT_EQ(Lines(bytes), (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F"
                                                      "e",
                                                      "\xF0\x9F\x98\x80"}));
}

TEST_F(TextFileTest, ReadUntilConsumesTheDelimiterAndFailsAtTheEnd)
{
    for (const std::string& bytes : {std::string("x;;y"), "\xFF\xFE" + Wide("x;;y")}) {
        TextFile file;
        ASSERT_TRUE(file.Open(Make(bytes), TextFile::ModeRead));
        std::string part;
        EXPECT_TRUE(file.ReadUntil(part, ';'));
        EXPECT_EQ(part, "x");
        EXPECT_TRUE(file.ReadUntil(part, ';'));
        EXPECT_EQ(part, "");
        EXPECT_FALSE(file.ReadUntil(part, ';'));
        EXPECT_EQ(part, "y");
    }
}

TEST_F(TextFileTest, ShortReadIsReportedAndLeavesTheRestUntouched)
{
    TextFile file;
    ASSERT_TRUE(file.Open(Make(std::string(100, 'r')), TextFile::ModeRead));
    std::vector<char> buffer(200, '\x55');
    size_t count = 0;
    EXPECT_FALSE(file.Read(buffer.data(), buffer.size(), &count));
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 100), std::string(100, 'r'));
    EXPECT_EQ(std::string(buffer.begin() + 100, buffer.end()), std::string(100, '\x55'));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_TRUE(file.ReadBytes(buffer.data(), 10, &count));
    EXPECT_EQ(count, 0u);
}

TEST_F(TextFileTest, ReadsAcrossBlocksAndSeeksAnywhere)
{
    std::string bytes(20000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    TextFile file;
    ASSERT_TRUE(file.Open(Make(bytes), TextFile::ModeRead));
    std::string chunk(9000, '\0');
    ASSERT_TRUE(file.Read(chunk.data(), chunk.size()));
    EXPECT_EQ(chunk, bytes.substr(0, 9000));
    ASSERT_TRUE(file.Read(chunk.data(), chunk.size()));
    EXPECT_EQ(chunk, bytes.substr(9000, 9000));
    for (uint32_t at : {19999u, 3u, 8191u, 8192u, 12345u}) {
        char byte = 0;
        ASSERT_TRUE(file.Seek(at)) << at;
        ASSERT_TRUE(file.Read(&byte, 1)) << at;
        EXPECT_EQ(byte, bytes[at]) << at;
    }
    ASSERT_TRUE(file.Seek(100));
    ASSERT_TRUE(file.SeekRelative(-50));
    char byte = 0;
    ASSERT_TRUE(file.Read(&byte, 1));
    EXPECT_EQ(byte, bytes[50]);
    EXPECT_FALSE(file.Seek(20000));
    EXPECT_FALSE(file.Seek(30000));
}

TEST_F(TextFileTest, SeekInsideTheBlockIsServedFromTheBuffer)
{
    TextFile file;
    ASSERT_TRUE(file.Open(Make("0123456789"), TextFile::ModeRead));
    char byte = 0;
    ASSERT_TRUE(file.Read(&byte, 1));
    // Change the file behind the reader's back: what is buffered shows the old bytes.
    const int fd = open(m_Path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "ABCDEFGHIJ", 10, 0), 10);
    close(fd);
    ASSERT_TRUE(file.Seek(5));
    ASSERT_TRUE(file.Read(&byte, 1));
    EXPECT_EQ(byte, '5');
    // A seek to the block's first byte loads the block again.
    ASSERT_TRUE(file.Seek(0));
    ASSERT_TRUE(file.Read(&byte, 1));
    EXPECT_EQ(byte, 'A');
}

TEST_F(TextFileTest, ReadCountTakesFixedWidthRecords)
{
    TextFile file;
    ASSERT_TRUE(file.Open(Make("\xFF\xFE" + Wide("ab") + std::string("\0\0", 2) + Wide("cd")),
                          TextFile::ModeRead));
    std::string record;
    ASSERT_TRUE(file.Seek(2));
    ASSERT_TRUE(file.ReadCount(record, 2));
    EXPECT_EQ(record, std::string("b\0", 2));
    ASSERT_TRUE(file.ReadCount(record, 10));
    EXPECT_EQ(record, std::string("b\0cd", 4));
}

TEST_F(TextFileTest, CreatesWithTheRequestedMark)
{
    struct Case
    {
        TextFile::Encoding encoding;
        std::string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {TextFile::NoMark, "ab", "ab"},
        {TextFile::Utf8WithMark, "\xC3\xA9", "\xEF\xBB\xBF\xC3\xA9"},
        // A, e acute, euro sign, G clef (a surrogate pair): little-endian units after FF FE.
        {TextFile::Utf16LE, "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E",
         std::string("\xFF\xFE"
                     "A\0\xE9\0\xAC\x20\x34\xD8\x1E\xDD",
                     12)},
    };
    for (const Case& c : cases) {
        {
            TextFile file;
            ASSERT_TRUE(file.Open(m_Path, TextFile::ModeCreate, c.encoding));
            ASSERT_TRUE(file.WriteString(c.text));
        }
        EXPECT_EQ(ReadAll(m_Path), c.bytes);
    }
}

TEST_F(TextFileTest, WritesMoreThanTheBufferAndAppends)
{
    std::string big(40000, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    {
        TextFile file;
        ASSERT_TRUE(file.Open(m_Path, TextFile::ModeCreate, TextFile::NoMark));
        ASSERT_TRUE(file.Write(big.data(), big.size()));
        uint64_t size = 0;
        ASSERT_TRUE(file.GetSize(size));
        EXPECT_EQ(size, big.size());
    }
    {
        TextFile file;
        ASSERT_TRUE(file.Open(m_Path, TextFile::ModeWrite | TextFile::ModeAppend));
        ASSERT_TRUE(file.WriteString("\r\nend"));
        EXPECT_FALSE(file.WriteText("x", 0));
        std::string line;
        EXPECT_FALSE(file.ReadLine(line)) << "reading needs the read mode";
    }
    EXPECT_EQ(ReadAll(m_Path), big + "\r\nend");
}

TEST_F(TextFileTest, SyncWritesPendingOutputAndNeedsAnOpenFile)
{
    TextFile file;
    EXPECT_FALSE(file.Sync()) << "nothing open";
    ASSERT_TRUE(file.Open(m_Path, TextFile::ModeCreate, TextFile::Utf16LE));
    ASSERT_TRUE(file.WriteString("line\r\n"));
    EXPECT_EQ(ReadAll(m_Path), "\xFF\xFE") << "still buffered";
    EXPECT_TRUE(file.HasPendingOutput());
    EXPECT_TRUE(file.Sync());
    EXPECT_FALSE(file.HasPendingOutput());
    EXPECT_EQ(ReadAll(m_Path), "\xFF\xFE" + Wide("line\r\n"));
    EXPECT_TRUE(file.Sync()) << "nothing pending is no failure";
    file.CloseHandle();
    EXPECT_FALSE(file.Sync());
}

TEST_F(TextFileTest, WritersExcludeOthersAndReadersShare)
{
    Make("shared");
    TextFile reader;
    ASSERT_TRUE(reader.Open(m_Path, TextFile::ModeRead));
    TextFile secondReader;
    EXPECT_TRUE(secondReader.Open(m_Path, TextFile::ModeRead));
    TextFile writer;
    EXPECT_FALSE(writer.Open(m_Path, TextFile::ModeCreate));
    EXPECT_EQ(ReadAll(m_Path), "shared") << "a refused create must not empty the file";
    reader.CloseHandle();
    secondReader.CloseHandle();
    ASSERT_TRUE(writer.Open(m_Path, TextFile::ModeWrite));
    TextFile blocked;
    EXPECT_FALSE(blocked.Open(m_Path, TextFile::ModeRead));
}

TEST_F(TextFileTest, AClosedOrFailedFileRefusesEverything)
{
    TextFile file;
    EXPECT_FALSE(file.Open(m_Dir.File("missing"), TextFile::ModeRead));
    std::string line;
    char byte = 0;
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_FALSE(file.Read(&byte, 1));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Seek(0));
    EXPECT_FALSE(file.Open(m_Dir.Path().string(), TextFile::ModeRead)) << "a directory is no file";
}

} // namespace
