// Print jobs against a real IPP printer that takes one job at a time, reached at its own address
// with no scheduler in between: a job that finds it busy waits for it, and only a printer busy
// past the job's wait gives "Printer busy !". And a queue of the scheduler that refuses the
// document keeps no job of ours.
#include "PrintTestSupport.h"

#include <support/CiCheck.h>
#include <support/CupsPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using Halyard::Test::CupsPeer;
using Halyard::Test::FakePrintHost;
using Halyard::Test::PumpUntil;
using Halyard::Test::UseServer;
using Strings = std::vector<std::string>;

class CupsJobTest : public ::testing::Test
{
protected:
    void Start(double printSeconds)
    {
        peer = std::make_unique<CupsPeer>(printSeconds);
        if (!peer->IsReady())
            HALYARD_MISSING_PEER("cupsd, ippeveprinter or dbus-daemon did not start");
        UseServer(peer->Socket());
    }
    ~CupsJobTest() override { UseServer({}); }

    std::unique_ptr<Tiller::Print::PrinterService> MakePrinter(int jobWaitMs)
    {
        // A printer at its own address needs no queue of the scheduler.
        auto printer = std::make_unique<Tiller::Print::PrinterService>(
            host, Tiller::Print::CreateSystemDestinations("", 2000, jobWaitMs));
        EXPECT_TRUE(printer->SelectPrinter(peer->PrinterUri()));
        return printer;
    }
    // One screen print to its end; false when it did not start or end.
    static bool PrintOnce(Tiller::Print::PrinterService& printer)
    {
        return printer.PrintScreen() && PumpUntil([&] { return !printer.IsPrinting(); });
    }

    std::unique_ptr<CupsPeer> peer;
    Halyard::Test::SystemMessageRecorder messages;
    FakePrintHost host;
};

// The printer prints each job for a while after it took it; the next job, started as soon as
// the last one ended here, finds it busy and waits.
TEST_F(CupsJobTest, TwentyScreenPrintsOneAfterTheOtherAllArrive)
{
    Start(0.3);
    auto printer = MakePrinter(60000);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(PrintOnce(*printer));
        ASSERT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
    }
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return peer->Printed().size() == 20; }))
        << peer->Printed().size();
    EXPECT_EQ(host.Text(128), "0");
}

TEST_F(CupsJobTest, APrinterBusyPastTheJobsWaitGivesPrinterBusyAndAFreePrinter)
{
    Start(30);
    auto printer = MakePrinter(1500);
    ASSERT_TRUE(PrintOnce(*printer));
    ASSERT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PrintOnce(*printer));
    EXPECT_EQ(messages.Texts(), Strings{"Printer busy !"});
    // It waited for the printer, and not much longer than it may.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(host.Text(128), "0");
    EXPECT_FALSE(printer->IsPrinting());
    EXPECT_EQ(peer->Printed().size(), 1u);
}

// The scheduler takes the job and refuses its document only when the document has arrived
// (no filter leads from PDF to what the queue prints): the job must not stay behind, waiting for
// a document, in the queue.
TEST_F(CupsJobTest, AQueueThatRefusesTheDocumentKeepsNoJobOfOurs)
{
    Start(0);
    ASSERT_TRUE(peer->AddQueueRefusingPdf("Plotter"));
    auto printer = std::make_unique<Tiller::Print::PrinterService>(
        host, Tiller::Print::CreateSystemDestinations(""));
    ASSERT_TRUE(printer->OpenDefaultPrinter());
    ASSERT_TRUE(printer->SelectPrinter("Plotter"));
    ASSERT_TRUE(PrintOnce(*printer));
    EXPECT_EQ(messages.Texts(), Strings{"Printer not ready !"});
    EXPECT_EQ(host.Text(128), "0");
    std::string jobs = "not asked";
    EXPECT_EQ(peer->Retried({"lpstat", "-o", "Plotter"}, &jobs), 0);
    EXPECT_EQ(jobs, "");
    // The job was made and is gone for good, cancelled.
    std::string all;
    EXPECT_EQ(peer->Retried({"lpstat", "-W", "all", "-o", "Plotter"}, &all), 0);
    EXPECT_NE(all.find("Plotter-"), std::string::npos) << all;
}

} // namespace
