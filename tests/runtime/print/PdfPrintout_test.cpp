// Printouts into the PDF file printer, read back with poppler's tools: the printer list without a
// reachable spooler, the screen print's page and where its colours land, the files a job leaves
// and the pages of a document that a failing page ends early.
#include "PrintTestSupport.h"

#include <support/ClosedPort.h>
#include <support/FileSizeLimit.h>
#include <support/LogCapture.h>
#include <support/TempDir.h>

#include <print/PrintJob.h>

#include <services/DateTime.h>
#include <services/LogSetup.h>

#include <gtest/gtest.h>

#include <services/AtomicFile.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace {

using Halyard::Test::FakePrintHost;
using Halyard::Test::PumpUntil;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A binary PPM of pdftoppm.
struct Raster
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

Raster ReadPpm(const fs::path& path)
{
    Raster raster;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> raster.width >> raster.height >> maximum;
    in.get();
    raster.rgb.resize(static_cast<std::size_t>(raster.width) * raster.height * 3);
    in.read(reinterpret_cast<char*>(raster.rgb.data()),
            static_cast<std::streamsize>(raster.rgb.size()));
    if (magic != "P6" || !in)
        raster = {};
    return raster;
}

class PdfPrintoutTest : public ::testing::Test
{
protected:
    PdfPrintoutTest()
    {
        // No spooler: the printer lists only its file printer.
        setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(ClosedPortOnce())).c_str(), 1);
        fs::create_directory(Folder());
    }
    ~PdfPrintoutTest() override { unsetenv("CUPS_SERVER"); }

    static int ClosedPortOnce()
    {
        static const int port = Halyard::Test::ClosedPort();
        return port;
    }
    fs::path Folder() const { return temp.Path() / "pdf"; }
    std::unique_ptr<Tiller::Print::PrinterService> MakePrinter()
    {
        return std::make_unique<Tiller::Print::PrinterService>(
            host, Tiller::Print::CreateSystemDestinations(Folder().string()));
    }

    Halyard::Test::TempDir temp;
    Halyard::Test::SystemMessageRecorder messages;
    FakePrintHost host;
};

TEST_F(PdfPrintoutTest, WithoutASpoolerOnlyThePdfFilePrinterIsListedAndItOpens)
{
    host.stored = "Office";
    auto printer = MakePrinter();
    EXPECT_TRUE(printer->OpenDefaultPrinter());
    ASSERT_EQ(printer->GetInstalledPrinters(), Strings{"Halyard PDF"});
    // The stored printer has gone and the spooler names no default: the file printer is it.
    EXPECT_EQ(printer->GetPrinterName(), "Halyard PDF");
    EXPECT_EQ(host.Text(136), "Halyard PDF< " + Folder().string() + "/ >");
}

TEST_F(PdfPrintoutTest, ASilentSpoolerEndsTheListWithinItsTimeOut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(ntohs(address.sin_port))).c_str(), 1);
    auto destinations = Tiller::Print::CreateSystemDestinations(Folder().string(), 500);
    std::vector<Tiller::Print::PrinterInfo> printers;
    std::string systemDefault;
    const auto start = std::chrono::steady_clock::now();
    // A worker of its own: the calling thread's spooler settings were read already.
    std::thread([&] { destinations->List(printers, systemDefault); }).join();
    // Accepted but never answered: the list ends, bounded by the time-out, not by the server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ::close(listener);
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].printerName, "Halyard PDF");
}

// The screen as read back top down in R, G, B, A, and as a driver keeps its frame (bottom up in
// B, G, R, A, turned on the job's worker): the same page.
TEST_F(PdfPrintoutTest, AScreenPrintShowsTheScreenInsideTheMarginsOfOnePage)
{
    for (const bool bottomUpBgra : {false, true}) {
        SCOPED_TRACE(bottomUpBgra ? "bottom up, B, G, R, A" : "top down, R, G, B, A");
        host.bottomUpBgra = bottomUpBgra;
        for (const auto& file : FilesIn(Folder()))
            fs::remove(file);
        auto printer = MakePrinter();
        ASSERT_TRUE(printer->OpenDefaultPrinter());
        ASSERT_TRUE(printer->SelectPrinter("Halyard PDF"));
        ASSERT_TRUE(printer->PrintScreen());
        ASSERT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
        EXPECT_TRUE(messages.Texts().empty());

        const auto files = FilesIn(Folder());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                     std::regex(R"(Print_\d{8}-\d{6}_\d+\.pdf)")))
            << files[0];
        ASSERT_EQ(Halyard::Test::PdfPages(files[0].string()), 1);

        ASSERT_TRUE(Halyard::Test::RunTool({"pdftoppm", "-r", "300", "-singlefile",
                                            files[0].string(), (temp.Path() / "page").string()}));
        const Raster page = ReadPpm(temp.Path() / "page.ppm");
        ASSERT_EQ(page.width, 2480);
        // A4 at 300 dpi without margins of its own: 124 pixels stay free on each side, and the
        // 200 x 100 screen is scaled to the printable width, 2232 x 1116.
        const int left = 124, top = 124, w = 2232, h = 1116;
        struct Probe
        {
            int x, y;
            uint32_t colour;
        };
        const Probe probes[] = {
            {left + w / 4, top + h / 4, 0xFF0000},
            {left + 3 * w / 4, top + h / 4, 0x00FF00},
            {left + w / 4, top + 3 * h / 4, 0x0000FF},
            {left + 3 * w / 4, top + 3 * h / 4, 0x000000},
            {left / 2, top + h / 2, 0xFFFFFF},
            {left + w + left / 2, top + h / 2, 0xFFFFFF},
            {left + w / 2, top / 2, 0xFFFFFF},
            {left + w / 2, top + h + 50, 0xFFFFFF},
            {left + 3, top + 3, 0xFF0000},
            {left + w - 4, top + h - 4, 0x000000},
        };
        for (const Probe& probe : probes)
            EXPECT_EQ(page.At(probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
        fs::remove(temp.Path() / "page.ppm");
    }
}

// Prints the screen into the folder to the job's end; false when the printer would not start.
bool PrintScreenInto(const fs::path& folder, FakePrintHost& host)
{
    Tiller::Print::PrinterService printer(host,
                                          Tiller::Print::CreateSystemDestinations(folder.string()));
    return printer.OpenDefaultPrinter() && printer.SelectPrinter("Halyard PDF") &&
           printer.PrintScreen() && PumpUntil([&] { return !printer.IsPrinting(); });
}

TEST_F(PdfPrintoutTest, AMissingFolderIsMadeWithItsParentsAndTheFileArrives)
{
    const fs::path folder = Folder() / "line 3" / "prints";
    ASSERT_TRUE(PrintScreenInto(folder, host));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
    const auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Halyard::Test::PdfPages(files[0].string()), 1);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const fs::path& made : {folder, folder.parent_path()})
        EXPECT_EQ(static_cast<mode_t>(fs::status(made).permissions()), 0750 & ~mask) << made;
}

// A folder that cannot be made or written is named, once, in place of "Printer not ready !".
TEST_F(PdfPrintoutTest, AFolderThatCannotBeMadeIsNamedOnTheBanner)
{
    fs::remove(Folder());
    std::ofstream(Folder()) << "a file where the folder should be";
    for (const fs::path& folder : {Folder(), Folder() / "below"}) {
        SCOPED_TRACE(folder);
        messages.Clear();
        ASSERT_TRUE(PrintScreenInto(folder, host));
        EXPECT_EQ(messages.Texts(),
                  Strings{"Can't create or write to file '" + folder.string() + "' !"});
        EXPECT_EQ(host.Text(128), "0");
    }
}

using Halyard::Test::FileSizeLimit;

TEST_F(PdfPrintoutTest, AFullDiskGivesNotEnoughDiskspaceAndLeavesNoFile)
{
    {
        const FileSizeLimit full(512);
        ASSERT_TRUE(PrintScreenInto(Folder(), host));
    }
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].number, 21);
    EXPECT_TRUE(std::regex_match(messages.Texts()[0],
                                 std::regex(R"(Not enough Diskspace available \([1-9]\d* kB\))")))
        << messages.Texts()[0];
    EXPECT_TRUE(FilesIn(Folder()).empty());
    EXPECT_EQ(host.Text(128), "0");
}

// Names that something holds (planted links, files left behind) are passed by for the next
// ones and never written through. The temporary names carry a random part and cannot be planted
// at; the file names can.
TEST_F(PdfPrintoutTest, TakenNamesArePassedByAndNeverWrittenThrough)
{
    const fs::path victim = temp.Path() / "victim";
    std::ofstream(victim) << "precious";
    // The stamp may turn to the next second before the job takes its name, so both are planted.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> planted;
    for (const std::time_t when : {now, now + 1}) {
        std::tm local{};
        localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string name = std::string("Print_") + stamp + "_";
        planted.push_back(Folder() / (name + "1.pdf"));
        planted.push_back(Folder() / (name + "2.pdf"));
    }
    for (const fs::path& link : planted)
        fs::create_symlink(victim, link);
    ASSERT_TRUE(PrintScreenInto(Folder(), host));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
    std::vector<fs::path> printed;
    for (const fs::path& file : FilesIn(Folder())) {
        if (!fs::is_symlink(file))
            printed.push_back(file);
    }
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(printed[0].filename().string(), std::regex(R"(Print_\d{8}-\d{6}_3\.pdf)")))
        << printed[0];
    EXPECT_EQ(Halyard::Test::PdfPages(printed[0].string()), 1);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

std::string PdfText(const fs::path& file, int first, int last)
{
    const auto text = Halyard::Test::RunTool({"pdftotext", "-layout", "-f", std::to_string(first),
                                              "-l", std::to_string(last), file.string(), "-"});
    return text ? *text : std::string();
}

// The line of the text that holds the needle; empty when none does.
std::string LineWith(const std::string& text, const std::string& needle)
{
    const std::size_t at = text.find(needle);
    if (at == std::string::npos)
        return {};
    const std::size_t start = text.rfind('\n', at);
    const std::size_t end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end == std::string::npos ? std::string::npos : end - start - 1);
}

class HistoryPrintoutTest : public PdfPrintoutTest
{
protected:
    fs::path PrintHistory()
    {
        auto printer = MakePrinter();
        EXPECT_TRUE(printer->OpenDefaultPrinter());
        EXPECT_TRUE(printer->SelectPrinter("Halyard PDF"));
        EXPECT_TRUE(printer->PrintHistory());
        EXPECT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
        const auto files = FilesIn(Folder());
        return files.size() == 1 ? files[0] : fs::path();
    }
    static uint32_t Time(uint8_t second, uint8_t day)
    {
        return Tiller::Utility::DateTime(second, 4, 3, day, 1, 2026).ToTimestamp();
    }
};

TEST_F(HistoryPrintoutTest, AWidePageHasOneLinePerRecordWithElevenDigitNumbers)
{
    host.history = {{'K', 42, Time(5, 2), "Pump overload"}, {'G', 7, Time(6, 3), "Valve shut"}};
    host.averageMessageLength = 10;
    const fs::path file = PrintHistory();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(Halyard::Test::PdfPages(file.string()), 1);
    const std::string text = PdfText(file, 1, 1);
    EXPECT_NE(text.find("*****"), std::string::npos) << text;
    EXPECT_NE(LineWith(text, "History").find("Plant"), std::string::npos) << text;
    const std::string first = LineWith(text, "00000000042");
    EXPECT_NE(first.find("02.01.26 03:04:05"), std::string::npos) << text;
    EXPECT_NE(first.find("Pump overload"), std::string::npos) << text;
    EXPECT_NE(first.find('K'), std::string::npos) << text;
    EXPECT_NE(LineWith(text, "00000000007").find("Valve shut"), std::string::npos) << text;
}

TEST_F(HistoryPrintoutTest, LongMessagesGetALineOfTheirOwn)
{
    host.history = {{'K', 42, Time(5, 2), "Pump overload"}};
    host.averageMessageLength = 200;
    const fs::path file = PrintHistory();
    ASSERT_FALSE(file.empty());
    const std::string text = PdfText(file, 1, 1);
    const std::string numberLine = LineWith(text, "00000000042");
    ASSERT_FALSE(numberLine.empty()) << text;
    EXPECT_EQ(numberLine.find("Pump overload"), std::string::npos) << text;
    EXPECT_NE(text.find("Pump overload", text.find("00000000042")), std::string::npos) << text;
}

TEST_F(HistoryPrintoutTest, ALongHistoryGoesOnOverPagesWithTheHeaderOnlyOnTheFirst)
{
    for (uint32_t i = 0; i < 100; ++i)
        host.history.push_back({'K', i + 1, Time(static_cast<uint8_t>(i % 60), 2),
                                "Message " + std::to_string(i + 1)});
    const fs::path file = PrintHistory();
    ASSERT_FALSE(file.empty());
    const int pages = Halyard::Test::PdfPages(file.string());
    EXPECT_GT(pages, 1);
    const std::string all = PdfText(file, 1, pages);
    for (uint32_t number : {1u, 50u, 100u})
        EXPECT_NE(all.find(Tiller::Print::ElevenDigits(number)), std::string::npos) << number;
    const std::string later = PdfText(file, 2, pages);
    EXPECT_EQ(later.find("History"), std::string::npos);
    EXPECT_EQ(later.find("*****"), std::string::npos);
    // Every record once.
    std::size_t count = 0;
    for (std::size_t at = all.find("Message "); at != std::string::npos;
         at = all.find("Message ", at + 1))
        ++count;
    EXPECT_EQ(count, 100u);
}

TEST_F(HistoryPrintoutTest, AnEmptyHistoryPrintsNothingAndSaysSo)
{
    const fs::path file = PrintHistory();
    EXPECT_TRUE(file.empty());
    EXPECT_TRUE(FilesIn(Folder()).empty());
    EXPECT_EQ(messages.Texts(), Strings{"nothing to print"});
    EXPECT_EQ(host.Text(128), "0");
}

class ParameterListPrintoutTest : public PdfPrintoutTest
{
protected:
    fs::path PrintList(bool withHeader)
    {
        auto printer = MakePrinter();
        EXPECT_TRUE(printer->OpenDefaultPrinter());
        EXPECT_TRUE(printer->PrintParameterList(withHeader, 12));
        EXPECT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
        const auto files = FilesIn(Folder());
        return files.size() == 1 ? files[0] : fs::path();
    }
};

TEST_F(ParameterListPrintoutTest, TheHeaderIsOnTheFirstPageOnlyAndWithoutItNone)
{
    host.tableId = 12;
    for (uint32_t i = 0; i < 120; ++i)
        host.parameters.push_back({i != 5, i + 1, "Setting " + std::to_string(i + 1),
                                   std::to_string(i * 3), "bar", nullptr});
    host.tableLayout.showLabel = true;
    for (const bool withHeader : {true, false}) {
        SCOPED_TRACE(withHeader);
        const fs::path file = PrintList(withHeader);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(messages.Texts().empty());
        const int pages = Halyard::Test::PdfPages(file.string());
        ASSERT_GT(pages, 1);
        const std::string first = PdfText(file, 1, 1);
        const std::string later = PdfText(file, 2, pages);
        EXPECT_EQ(first.find("*****") != std::string::npos, withHeader) << first;
        EXPECT_EQ(LineWith(first, "Settings").find("Plant") != std::string::npos, withHeader);
        EXPECT_EQ(later.find("*****"), std::string::npos);
        const std::string all = PdfText(file, 1, pages);
        const std::string row = LineWith(all, "Setting 42");
        EXPECT_NE(row.find("0042"), std::string::npos) << row;
        EXPECT_NE(row.find("123 bar"), std::string::npos) << row;
        // The entry whose visibility conditions do not hold is left out.
        EXPECT_EQ(all.find("Setting 6 "), std::string::npos);
        EXPECT_EQ(LineWith(all, "Setting 6\n"), "");
        fs::remove(file);
    }
}

// The entries' values are read once, on the job's worker, and taken into the rows before the
// first page: the printout shows them, not the values of the copy. A read that fails leaves the
// values held, prints all the same and says so once in the log.
TEST_F(ParameterListPrintoutTest, TheValuesAreReadOnceOnTheWorkerBeforeTheFirstPage)
{
    host.tableId = 12;
    for (uint32_t i = 0; i < 3; ++i)
        host.parameters.push_back({true, i + 1, "Setting " + std::to_string(i + 1),
                                   "old" + std::to_string(i), "", nullptr});
    host.parameterValuesRead = {{1, "fresh1"}};
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable);
        Halyard::Test::LogCapture capture;
        OpenLogOutput(capture.FileName());
        host.parameterReadThreads.clear();
        host.parameterValuesReadable = readable;
        const fs::path file = PrintList(false);
        ASSERT_FALSE(file.empty());
        const std::string text = PdfText(file, 1, 1);
        EXPECT_NE(LineWith(text, "Setting 1").find("old0"), std::string::npos) << text;
        EXPECT_NE(LineWith(text, "Setting 2").find("fresh1"), std::string::npos) << text;
        EXPECT_EQ(text.find("old1"), std::string::npos) << text;
        ASSERT_EQ(host.parameterReadThreads.size(), 1u);
        EXPECT_NE(host.parameterReadThreads[0], std::this_thread::get_id());
        EXPECT_EQ(capture.Text().find("the printout shows the values held") != std::string::npos,
                  !readable)
            << capture.Text();
        EXPECT_TRUE(messages.Texts().empty());
        fs::remove(file);
    }
}

// A picture of one colour, twice as wide as high, its left half see-through.
std::shared_ptr<const Tiller::Print::PrintPicture> HalfRedPicture()
{
    auto picture = std::make_shared<Tiller::Print::PrintPicture>();
    picture->width = 8;
    picture->height = 4;
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x)
            picture->rgba.insert(picture->rgba.end(),
                                 {255, 0, 0, x < 4 ? uint8_t{0} : uint8_t{255}});
    }
    return picture;
}

// The entries' pictures stand in the first column of their rows, on white where they are
// see-through, as large as the row allows; rows without one have none.
TEST_F(ParameterListPrintoutTest, EntryPicturesStandInTheFirstColumn)
{
    host.tableId = 12;
    const auto picture = HalfRedPicture();
    for (uint32_t i = 0; i < 6; ++i)
        host.parameters.push_back({true, i + 1, "Setting " + std::to_string(i + 1), "1", "",
                                   i % 2 == 0 ? picture : nullptr});
    const fs::path file = PrintList(false);
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(Halyard::Test::RunTool(
        {"pdftoppm", "-r", "100", "-singlefile", file.string(), (temp.Path() / "list").string()}));
    const Raster page = ReadPpm(temp.Path() / "list.ppm");
    ASSERT_GT(page.width, 0);
    // Column 1 is a tenth of the printable width (40 of the table's 400), which starts at a
    // twentieth of the sheet's.
    const int columnEnd = page.width / 20 + page.width * 9 / 10 / 10 + 2;
    std::vector<int> redRows;
    int left = page.width, right = 0;
    for (int y = 0; y < page.height; ++y) {
        bool red = false;
        for (int x = 0; x < page.width; ++x) {
            if (page.At(x, y) != 0xFF0000)
                continue;
            red = true;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (red)
            redRows.push_back(y);
    }
    ASSERT_FALSE(redRows.empty());
    EXPECT_LT(right, columnEnd);
    EXPECT_GT(left, page.width / 20);
    // The opaque half is as wide as high: the picture kept its proportions.
    int runs = 1;
    for (std::size_t k = 1; k < redRows.size(); ++k)
        runs += redRows[k] != redRows[k - 1] + 1 ? 1 : 0;
    EXPECT_EQ(runs, 3);
    const int height = static_cast<int>(redRows.size()) / runs;
    EXPECT_NEAR(right - left + 1, height, 2);
    // Its see-through half is white.
    EXPECT_EQ(page.At(left - height / 2, redRows[0] + height / 2), 0xFFFFFFu);
}

TEST_F(ParameterListPrintoutTest, AnEmptyListPrintsNothing)
{
    host.tableId = 12;
    EXPECT_TRUE(PrintList(true).empty());
    EXPECT_TRUE(FilesIn(Folder()).empty());
    EXPECT_TRUE(messages.Texts().empty());
}

class ReportPrintoutTest : public PdfPrintoutTest
{
protected:
    ReportPrintoutTest()
    {
        host.reportFolder = (temp.Path() / "mgf").string();
        fs::create_directory(host.reportFolder);
    }
    void Page(const std::string& name) { std::ofstream(fs::path(host.reportFolder) / name) << "x"; }
    int PrintReport(uint16_t id)
    {
        auto printer = MakePrinter();
        EXPECT_TRUE(printer->OpenDefaultPrinter());
        EXPECT_TRUE(printer->PrintReport(id));
        EXPECT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
        const auto files = FilesIn(Folder());
        return files.size() == 1 ? Halyard::Test::PdfPages(files[0].string()) : 0;
    }
};

TEST_F(ReportPrintoutTest, AReportPrintsItsPagesUntilTheFirstWithoutAFile)
{
    for (const char* name : {"A.mgf", "A%1.mgf", "A%2.mgf", "A%4.mgf"})
        Page(name);
    EXPECT_EQ(PrintReport(1), 3);
    EXPECT_EQ(host.reportPages, (Strings{"A.mgf", "A%1.mgf", "A%2.mgf"}));
    EXPECT_TRUE(messages.Texts().empty());
}

// Each page's values are read once on the job's worker, after the page is loaded and before it
// is drawn; a read that fails leaves the page with the values held: it prints all the same, and
// the log says so once per page.
TEST_F(ReportPrintoutTest, EachPageReadsItsValuesOnTheWorkerBetweenItsLoadAndItsDraw)
{
    Page("A.mgf");
    Page("A%1.mgf");
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable);
        Halyard::Test::LogCapture capture;
        OpenLogOutput(capture.FileName());
        host.reportSteps.clear();
        host.reportReadThreads.clear();
        host.reportValuesReadable = readable;
        EXPECT_EQ(PrintReport(1), 2);
        EXPECT_EQ(host.reportSteps,
                  (Strings{"load 0", "read 0", "draw 0", "load 1", "read 1", "draw 1"}));
        ASSERT_EQ(host.reportReadThreads.size(), 2u);
        for (const std::thread::id thread : host.reportReadThreads)
            EXPECT_NE(thread, std::this_thread::get_id()) << "a value read on the GUI thread";
        const std::string log = capture.Text();
        std::size_t lines = 0;
        for (std::size_t at = log.find("the page shows the values held"); at != std::string::npos;
             at = log.find("the page shows the values held", at + 1))
            ++lines;
        EXPECT_EQ(lines, readable ? 0u : 2u) << log;
        EXPECT_TRUE(messages.Texts().empty()) << "a value not read is no failure of the printout";
        for (const auto& file : FilesIn(Folder()))
            fs::remove(file);
    }
}

TEST_F(ReportPrintoutTest, AReportFileWithoutADotEndsAtItsLastPage)
{
    Page("A");
    Page("A%1");
    EXPECT_EQ(PrintReport(2), 2);
    EXPECT_EQ(host.reportPages, (Strings{"A", "A%1"}));
}

// The width of the black page on the rasterised first page, in pixels at 300 dpi.
int PrintedWidth(const fs::path& file, const fs::path& scratch)
{
    if (!Halyard::Test::RunTool({"pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-singlefile",
                                 file.string(), (scratch / "report").string()}))
        return -1;
    const Raster page = ReadPpm(scratch / "report.ppm");
    fs::remove(scratch / "report.ppm");
    // The page's top left corner lies at the margins of 124 pixels.
    int width = 0;
    while (page.width > 0 && 124 + width < page.width && page.At(124 + width, 134) == 0)
        ++width;
    return width;
}

// At 300 dpi a millimetre is 11 pixels (whole pixels, as the printer's device context counts
// them): a 300 x 200 page stated as 50 mm wide prints 550 pixels wide rather than the printable
// width's 2232.
TEST_F(ReportPrintoutTest, AReportPrintsNoWiderThanItsPrintWidth)
{
    Page("A.mgf");
    for (const auto& [widthMm, expected] : {std::pair{0, 2232}, {50, 550}, {400, 2232}}) {
        SCOPED_TRACE(widthMm);
        host.reportPrintWidthMm = widthMm;
        ASSERT_EQ(PrintReport(1), 1);
        const auto files = FilesIn(Folder());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NEAR(PrintedWidth(files[0], temp.Path()), expected, 1);
        fs::remove(files[0]);
    }
}

TEST_F(ReportPrintoutTest, AReportWithoutItsFirstPagePrintsNothing)
{
    Page("A%1.mgf");
    EXPECT_EQ(PrintReport(1), 0);
    EXPECT_TRUE(FilesIn(Folder()).empty());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(host.Text(128), "0");
}

// Pages of solid grey levels; the page that fails its second band read ends the document.
class CountedPages final : public Tiller::Print::PageSourceAbs
{
public:
    CountedPages(int pages, int failingPage, std::vector<int32_t>& widths)
        : m_Pages(pages), m_FailingPage(failingPage), m_Widths(widths)
    {}

    bool NextPage(int32_t& counter, const Tiller::Print::PrinterDC&) override
    {
        if (counter >= m_Pages)
            return false;
        m_Current = ++counter;
        m_Reads = 0;
        return true;
    }
    bool Prepare(int32_t& width, int32_t& height) override
    {
        // Later pages differ in size; the job keeps the first one's.
        width = 600 + 100 * m_Current;
        height = 1000;
        return true;
    }
    bool CopyRect(int32_t, int32_t width, int32_t height, uint8_t* dst) override
    {
        m_Widths.push_back(width);
        if (m_Current == m_FailingPage && ++m_Reads == 2)
            return false;
        std::fill(dst, dst + static_cast<std::size_t>(width) * height * 4,
                  static_cast<uint8_t>(40 * m_Current));
        return true;
    }
    void Release() override {}

private:
    int m_Pages;
    int m_FailingPage;
    int m_Current = 0;
    int m_Reads = 0;
    std::vector<int32_t>& m_Widths;
};

// Runs a job of counted pages into the PDF file printer to its end; its printed pages.
int32_t PrintCountedPages(const fs::path& folder, int pages, int failingPage,
                          std::vector<int32_t>& widths)
{
    bool ended = false;
    Tiller::Print::PrintJob::Context context;
    context.destinations = Tiller::Print::CreateSystemDestinations(folder.string());
    context.printer.printerName = "Halyard PDF";
    context.title = "pages";
    context.gui = std::make_shared<Tiller::Print::GuiBridge>();
    context.endJob = [&ended] { ended = true; };
    Tiller::Print::PrintJob job(std::move(context), [&](Tiller::Print::GuiBridge&) {
        return std::make_unique<CountedPages>(pages, failingPage, widths);
    });
    if (!job.Start() || !PumpUntil([&] { return ended; }))
        return -1;
    job.Join();
    return job.GetPrintedPages();
}

TEST_F(PdfPrintoutTest, AFailingBandReadOnPageTwoOfThreeEndsTheDocumentAfterPageTwo)
{
    std::vector<int32_t> widths;
    EXPECT_EQ(PrintCountedPages(Folder(), 3, 2, widths), 2);
    EXPECT_EQ(messages.Texts(), Strings{"Printer: Read pixel in printing failed! "});
    const auto files = FilesIn(Folder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Halyard::Test::PdfPages(files[0].string()), 2);
}

TEST_F(PdfPrintoutTest, LaterPagesPrintWithTheFirstPagesSize)
{
    std::vector<int32_t> widths;
    EXPECT_EQ(PrintCountedPages(Folder(), 3, 0, widths), 3);
    const auto files = FilesIn(Folder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Halyard::Test::PdfPages(files[0].string()), 3);
    const auto sizes = Halyard::Test::RunTool({"pdfinfo", "-f", "1", "-l", "3", files[0].string()});
    ASSERT_TRUE(sizes);
    // Every page is an A4 sheet.
    std::size_t count = 0;
    for (std::size_t at = sizes->find("595.2"); at != std::string::npos;
         at = sizes->find("595.2", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    // Every band of every page was read at the first page's width.
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(std::count(widths.begin(), widths.end(), 700), static_cast<long>(widths.size()));
}

} // namespace
