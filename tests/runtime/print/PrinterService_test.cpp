// The printer service on a fake spooler: which printer it opens and keeps, what it publishes,
// how it refuses, and that a job always frees the printer again.
#include "PrintTestSupport.h"

#include <gtest/gtest.h>

#include <support/TempDir.h>
#include <support/WaitFor.h>

#include <tags/Value.h>

#include <filesystem>
#include <fstream>

namespace {

using Halyard::Test::FakePrintDestinations;
using Halyard::Test::FakePrintHost;
using Halyard::Test::Printer;
using Halyard::Test::PumpUntil;
using Strings = std::vector<std::string>;

// The service with a thread start that a test may make fail.
class TestPrinter final : public Tiller::Print::PrinterService
{
public:
    using PrinterService::PrinterService;
    bool failThreadStart = false;

protected:
    bool StartJobThread(Tiller::Print::PrintJob& job) override
    {
        return !failThreadStart && PrinterService::StartJobThread(job);
    }
};

class PrinterServiceTest : public ::testing::Test
{
protected:
    PrinterServiceTest()
        : state(std::make_shared<FakePrintDestinations::State>()),
          printer(host, std::make_unique<FakePrintDestinations>(state))
    {
        state->printers = {Printer("Office", "ipp://office/ipp"), Printer("Hall"),
                           Printer("Lab", "usb://lab")};
    }

    bool WaitIdle()
    {
        return PumpUntil([this] { return !printer.IsPrinting(); });
    }
    Strings Texts() const { return messages.Texts(); }
    // A parameter list of that many entries in table 3 of the host.
    void FillParameterList(uint32_t entries)
    {
        for (uint32_t i = 0; i < entries; ++i)
            host.parameters.push_back(
                {true, i + 1, "Entry " + std::to_string(i), "1", "", nullptr});
        host.tableId = 3;
    }
    // The spooler of a second printer service: the same printers, "Office" its default.
    std::shared_ptr<FakePrintDestinations::State> SecondSpooler() const
    {
        auto other = std::make_shared<FakePrintDestinations::State>();
        other->printers = state->printers;
        other->systemDefault = "Office";
        return other;
    }

    Halyard::Test::SystemMessageRecorder messages;
    FakePrintHost host;
    std::shared_ptr<FakePrintDestinations::State> state;
    TestPrinter printer;
};

TEST_F(PrinterServiceTest, TheStoredPrinterWinsOverTheSystemDefaultWhateverTheOrder)
{
    struct Case
    {
        std::string stored, systemDefault, opened;
    };
    for (const Case& c :
         {Case{"Office", "Lab", "Office"}, Case{"Lab", "Office", "Lab"}, Case{"", "Hall", "Hall"},
          Case{"Gone", "Hall", "Hall"}, Case{"Gone", "", ""}}) {
        FakePrintHost freshHost;
        freshHost.stored = c.stored;
        auto freshState = std::make_shared<FakePrintDestinations::State>();
        freshState->printers = state->printers;
        freshState->systemDefault = c.systemDefault;
        TestPrinter fresh(freshHost, std::make_unique<FakePrintDestinations>(freshState));
        EXPECT_TRUE(fresh.OpenDefaultPrinter());
        EXPECT_EQ(fresh.GetPrinterName(), c.opened) << c.stored << " / " << c.systemDefault;
        EXPECT_EQ(freshHost.stored, c.opened);
    }
}

TEST_F(PrinterServiceTest, ASecondOpenNeverSwitchesToTheSystemDefault)
{
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    EXPECT_EQ(printer.GetPrinterName(), "Office");
    ASSERT_TRUE(printer.SelectPrinter("Lab"));
    EXPECT_EQ(host.stored, "Lab");

    ASSERT_TRUE(printer.OpenDefaultPrinter());
    EXPECT_EQ(printer.GetPrinterName(), "Lab");
    // The stored printer has gone from the list: the choice stays, the default is not taken.
    state->printers = {Printer("Office"), Printer("Hall")};
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    EXPECT_EQ(printer.GetPrinterName(), "Lab");
    EXPECT_EQ(printer.GetPrinterCount(), 2u);
}

TEST_F(PrinterServiceTest, SelectingAListedPrinterPublishesItsNameAndPort)
{
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    // None chosen: the values show "----", the name is empty and so is the stored one.
    EXPECT_EQ(printer.GetPrinterName(), "");
    EXPECT_EQ(host.Text(135), "----");
    EXPECT_EQ(printer.GetPrinterNameValue()->GetText(), "----");
    EXPECT_EQ(host.stored, "");
    EXPECT_EQ(host.stores, 1);

    ASSERT_TRUE(printer.SelectPrinter("Office"));
    EXPECT_EQ(host.Text(135), "Office");
    EXPECT_EQ(host.Text(136), "Office< ipp://office/ipp >");
    EXPECT_EQ(printer.GetPrinterNameValue()->GetText(), "Office");
    EXPECT_EQ(host.stored, "Office");
    ASSERT_TRUE(printer.SelectPrinter("Hall"));
    EXPECT_EQ(host.Text(136), "Hall");
    // The current printer again: nothing is published.
    const int stores = host.stores;
    EXPECT_TRUE(printer.SelectPrinter("Hall"));
    EXPECT_EQ(host.stores, stores);

    EXPECT_FALSE(printer.SelectPrinter("Nowhere"));
    EXPECT_EQ(printer.GetPrinterName(), "Hall");
    EXPECT_EQ(host.Text(135), "Hall");
}

// A printer named by its address is no entry of the spooler's list: it is chosen as it stands,
// kept as the stored printer and opened from there at the next start, spooler or not.
TEST_F(PrinterServiceTest, APrinterAddressIsChosenWithoutTheListAndOpenedAgainAtTheNextStart)
{
    const std::string address = "ipp://10.0.0.5:631/ipp/print";
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    ASSERT_TRUE(printer.SelectPrinter(address));
    EXPECT_EQ(host.Text(135), address);
    EXPECT_EQ(host.Text(136), address + "< " + address + " >");
    EXPECT_EQ(host.stored, address);
    EXPECT_EQ(printer.GetInstalledPrinters(), (Strings{"Office", "Hall", "Lab"}));
    EXPECT_FALSE(printer.SelectPrinter("office:631/ipp"));
    EXPECT_EQ(printer.GetPrinterName(), address);

    for (const bool reachable : {true, false}) {
        FakePrintHost freshHost;
        freshHost.stored = address;
        auto freshState = std::make_shared<FakePrintDestinations::State>();
        freshState->printers = state->printers;
        freshState->systemDefault = "Office";
        freshState->reachable = reachable;
        TestPrinter fresh(freshHost, std::make_unique<FakePrintDestinations>(freshState));
        EXPECT_TRUE(fresh.OpenDefaultPrinter()) << reachable;
        EXPECT_EQ(fresh.GetPrinterName(), address);
        EXPECT_EQ(fresh.GetPrinterCount(), reachable ? 3u : 0u);
        ASSERT_TRUE(fresh.PrintScreen());
        ASSERT_TRUE(PumpUntil([&] { return !fresh.IsPrinting(); }));
        EXPECT_EQ(freshState->lastPrinter, address);
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PrinterServiceTest, TheListIsReadByIndexAndEndsInEmptyNames)
{
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    ASSERT_EQ(printer.GetPrinterCount(), 3u);
    EXPECT_EQ(printer.GetPrinterNameAt(0), "Office");
    EXPECT_EQ(printer.GetPrinterNameAt(2), "Lab");
    EXPECT_EQ(printer.GetPrinterNameAt(3), "");
    EXPECT_EQ(printer.GetPrinterNameAt(0xFFFFFFFF), "");
    EXPECT_EQ(printer.GetInstalledPrinters(), (Strings{"Office", "Hall", "Lab"}));
}

TEST_F(PrinterServiceTest, RequestsBeforeAnyPrinterWasOpenedNameTheLastRequestedPrinter)
{
    state->reachable = false;
    EXPECT_FALSE(printer.OpenDefaultPrinter());
    EXPECT_FALSE(printer.SelectPrinter("Office"));
    EXPECT_FALSE(printer.PrintScreen());
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].number, 28);
    EXPECT_EQ(Texts(), Strings{"Printer < Office > not detected !"});
    EXPECT_EQ(host.Text(128), "0");
}

TEST_F(PrinterServiceTest, ASecondRequestWhilePrintingIsBusyAndTheFirstFreesThePrinter)
{
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    ASSERT_TRUE(printer.PrintScreen());
    EXPECT_TRUE(printer.IsPrinting());
    EXPECT_EQ(host.Text(128), "1");
    EXPECT_FALSE(printer.PrintScreen());
    EXPECT_EQ(Texts(), Strings{"Printer busy !"});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(host.Text(128), "0");
    ASSERT_EQ(state->documents.size(), 1u);
    EXPECT_EQ(state->documents[0].substr(0, 5), "%PDF-");
    EXPECT_EQ(state->lastPrinter, "Office");
    EXPECT_EQ(printer.GetLastJobPages(), 1);
    EXPECT_EQ(Texts(), Strings{"Printer busy !"});
}

TEST_F(PrinterServiceTest, AJobThreadThatCannotStartFreesThePrinter)
{
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    printer.failThreadStart = true;
    EXPECT_FALSE(printer.PrintScreen());
    EXPECT_FALSE(printer.IsPrinting());
    EXPECT_EQ(host.Text(128), "0");
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].number, 23);
    printer.failThreadStart = false;
    EXPECT_TRUE(printer.PrintScreen());
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(state->documents.size(), 1u);
}

TEST_F(PrinterServiceTest, EveryFailingPrinterCallGivesPrinterNotReadyOnceAndAFreePrinter)
{
    struct Case
    {
        const char* name;
        void (*fault)(FakePrintDestinations::State&);
    };
    const Case cases[] = {
        {"no geometry", [](FakePrintDestinations::State& s) { s.geometryFails = true; }},
        {"job refused", [](FakePrintDestinations::State& s) { s.openFails = true; }},
        {"write fails", [](FakePrintDestinations::State& s) { s.failWritesAfter = 100; }},
        {"finish fails", [](FakePrintDestinations::State& s) { s.finishFails = true; }},
        {"no printable area",
         [](FakePrintDestinations::State& s) { s.geometry = {0, 0, 0, 0, 0, 0, 300}; }},
    };
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    for (const Case& c : cases) {
        state->ClearFaults();
        c.fault(*state);
        messages.Clear();
        ASSERT_TRUE(printer.PrintScreen()) << c.name;
        ASSERT_TRUE(WaitIdle()) << c.name;
        EXPECT_EQ(Texts(), Strings{"Printer not ready !"}) << c.name;
        EXPECT_EQ(host.Text(128), "0") << c.name;
        EXPECT_TRUE(state->documents.empty()) << c.name;
    }
}

TEST_F(PrinterServiceTest, AScreenPrintWithoutAScreenSaysSo)
{
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    host.hasScreen = false;
    ASSERT_TRUE(printer.PrintScreen());
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(PumpUntil([this] { return !Texts().empty(); }));
    EXPECT_EQ(Texts(), Strings{"Print screen failed! Screen is not available."});
    EXPECT_TRUE(state->documents.empty());
    EXPECT_EQ(host.screenReads, 0);
}

TEST_F(PrinterServiceTest, AParameterListWithoutItsTableOnTheScreenIsRefusedSilently)
{
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    EXPECT_FALSE(printer.PrintParameterList(true, 77));
    EXPECT_FALSE(printer.PrintParameterList(false, 77));
    EXPECT_FALSE(printer.IsPrinting());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PrinterServiceTest, ThePrinterGoingDuringAJobEndsItAndCancelsThePrinterJob)
{
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    auto other = SecondSpooler();
    FakePrintHost otherHost;
    // A tall page in many bands; nobody runs the GUI commands, as at shutdown.
    otherHost.width = 2000;
    otherHost.height = 4000;
    {
        auto going = std::make_unique<TestPrinter>(otherHost,
                                                   std::make_unique<FakePrintDestinations>(other));
        ASSERT_TRUE(going->OpenDefaultPrinter());
        ASSERT_TRUE(going->PrintScreen());
        going.reset();
    }
    EXPECT_TRUE(other->documents.empty());
    // A job that had started its printer job cancels it; one still waiting for the screen had
    // none.
    EXPECT_LE(other->cancelled.size(), 1u);
    // The commands the job had queued do nothing once their printer has gone.
    CGUICommandHandler::Instance().Execute();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PrinterServiceTest, ShutdownDuringALongPrintoutToAPrinterThatTakesNoMoreEndsIt)
{
    FillParameterList(2000);
    auto other = SecondSpooler();
    other->blockWritesAfter = 20000;
    {
        TestPrinter going(host, std::make_unique<FakePrintDestinations>(other));
        ASSERT_TRUE(going.OpenDefaultPrinter());
        ASSERT_TRUE(going.PrintParameterList(true, 3));
        ASSERT_TRUE(PumpUntil([&] { return other->writerBlocked.load(); }));
        EXPECT_TRUE(going.IsPrinting());
        going.CancelJob();
        EXPECT_FALSE(going.IsPrinting());
        EXPECT_EQ(host.Text(128), "0");
    }
    EXPECT_TRUE(other->interrupted);
    EXPECT_TRUE(other->documents.empty());
    ASSERT_EQ(other->cancelled.size(), 1u);
    // A cancelled printout is no failure for the operator.
    CGUICommandHandler::Instance().Execute();
    EXPECT_TRUE(Texts().empty());
}

// The GUI thread ends while a report is half printed: the page it can no longer read is the end
// of the job, not of the report, and the half document is cancelled, never finished.
TEST_F(PrinterServiceTest, AGuiThreadThatTakesNoMoreCommandsCancelsAHalfPrintedReport)
{
    Halyard::Test::TempDir temp;
    host.reportFolder = temp.Path().string();
    for (const char* page : {"A.mgf", "A%1.mgf", "A%2.mgf"})
        std::ofstream(temp.Path() / page) << "x";
    state->systemDefault = "Office";
    ASSERT_TRUE(printer.OpenDefaultPrinter());
    ASSERT_TRUE(printer.PrintReport(1));
    ASSERT_TRUE(PumpUntil([&] { return host.reportDraws == 1; }));
    CGUICommandHandler::Instance().Close();
    const bool cancelled = Halyard::Test::WaitFor([&] {
        std::lock_guard lock(state->mutex);
        return state->cancelled.size() == 1;
    });
    printer.CancelJob();
    CGUICommandHandler::Instance().Open();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(state->documents.empty());
    EXPECT_EQ(host.reportPages, Strings{"A.mgf"});
    EXPECT_FALSE(printer.IsPrinting());
}

// A printout stopped at shutdown whose printer job the spooler is slow to cancel: the end of the
// runtime gives the job its second and goes on, never waiting for the spooler's answer.
TEST_F(PrinterServiceTest, AStoppedJobWhoseCancelWaitsForTheSpoolerDoesNotHoldTheEnd)
{
    FillParameterList(20000);
    auto other = SecondSpooler();
    other->cancelTakesMs = 6000;
    auto going =
        std::make_unique<TestPrinter>(host, std::make_unique<FakePrintDestinations>(other));
    ASSERT_TRUE(going->OpenDefaultPrinter());
    ASSERT_TRUE(going->PrintParameterList(true, 3));
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(other->mutex);
        return other->lastPrinter == "Office";
    }));
    const auto start = std::chrono::steady_clock::now();
    going->CancelJob();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(going->IsPrinting());
    EXPECT_LT(took, std::chrono::seconds(4));
    going.reset();
}

} // namespace
