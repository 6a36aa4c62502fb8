// The printer service on a real print system: a private CUPS scheduler with a queue to an IPP
// printer that keeps what it receives. The queue is listed, chosen and stored; a screen print
// arrives as a PDF of one page; a queue that rejects jobs gives "Printer not ready !", and so does
// the printer itself, stopped, for a job sent to its address (the scheduler would take and keep
// that job until the printer is back).
#include "PrintTestSupport.h"

#include <support/CiCheck.h>
#include <support/CupsPeer.h>
#include <support/LogCapture.h>
#include <support/WaitFor.h>

#include <services/LogSetup.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Halyard::Test::CupsPeer;
using Halyard::Test::FakePrintHost;
using Halyard::Test::PumpUntil;
using Halyard::Test::UseServer;
using Strings = std::vector<std::string>;

class CupsQueueTest : public ::testing::Test
{
protected:
    // One scheduler for the suite: the spooler's server is read once per thread.
    static void SetUpTestSuite()
    {
        s_Peer = new CupsPeer();
        if (s_Peer->IsReady()) {
            UseServer(s_Peer->Socket());
            s_QueueAdded = s_Peer->AddQueue("Office");
        }
    }
    static void TearDownTestSuite()
    {
        delete s_Peer;
        s_Peer = nullptr;
        UseServer({});
    }
    void SetUp() override
    {
        if (!s_Peer->IsReady())
            HALYARD_MISSING_PEER(s_Peer->Problem());
        ASSERT_TRUE(s_QueueAdded) << "lpadmin could not make the queue";
        ASSERT_EQ(s_Peer->Retried({"cupsaccept", "Office"}), 0);
        OpenLogOutput(log.FileName());
    }
    void TearDown() override { CloseLogOutput(); }
    // Why a job failed, as the print service logged it, and what the scheduler said.
    std::string Diagnosis() const { return "log:\n" + log.Text() + "\n" + s_Peer->SchedulerLog(); }
    std::unique_ptr<Tiller::Print::PrinterService> MakePrinter()
    {
        return std::make_unique<Tiller::Print::PrinterService>(
            host, Tiller::Print::CreateSystemDestinations(""));
    }

    static CupsPeer* s_Peer;
    static bool s_QueueAdded;
    Halyard::Test::LogCapture log;
    Halyard::Test::SystemMessageRecorder messages;
    FakePrintHost host;
};

CupsPeer* CupsQueueTest::s_Peer = nullptr;
bool CupsQueueTest::s_QueueAdded = false;

TEST_F(CupsQueueTest, TheQueueIsListedChosenAndStoredAndAScreenPrintArrivesAsOnePage)
{
    auto printer = MakePrinter();
    ASSERT_TRUE(printer->OpenDefaultPrinter());
    EXPECT_EQ(printer->GetInstalledPrinters(), Strings{"Office"});
    ASSERT_TRUE(printer->SelectPrinter("Office"));
    EXPECT_EQ(host.stored, "Office");
    EXPECT_EQ(host.Text(136), "Office< " + s_Peer->PrinterUri() + " >");

    const std::size_t before = s_Peer->Printed().size();
    ASSERT_TRUE(printer->PrintScreen());
    ASSERT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0] << "\n" << Diagnosis();
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return s_Peer->Printed().size() > before; }))
        << Diagnosis();
    // The printer writes the document as it arrives.
    ASSERT_TRUE(Halyard::Test::WaitFor([&] {
        for (const auto& file : s_Peer->Printed()) {
            if (Halyard::Test::PdfPages(file.string()) == 1)
                return true;
        }
        return false;
    }));
    // The scheduler shows the job.
    std::string jobs;
    EXPECT_TRUE(Halyard::Test::WaitFor([&] {
        s_Peer->Command({"lpstat", "-W", "all", "-o", "Office"}, &jobs);
        return jobs.find("Office-") != std::string::npos;
    })) << jobs;
}

TEST_F(CupsQueueTest, AQueueThatRejectsJobsGivesPrinterNotReadyAndAFreePrinter)
{
    auto printer = MakePrinter();
    ASSERT_TRUE(printer->OpenDefaultPrinter());
    ASSERT_TRUE(printer->SelectPrinter("Office"));
    ASSERT_EQ(s_Peer->Retried({"cupsreject", "Office"}), 0);
    ASSERT_TRUE(printer->PrintScreen());
    ASSERT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
    EXPECT_EQ(messages.Texts(), Strings{"Printer not ready !"});
    EXPECT_EQ(host.Text(128), "0");
    // Accepting again, the next job goes through.
    ASSERT_EQ(s_Peer->Retried({"cupsaccept", "Office"}), 0);
    messages.Clear();
    ASSERT_TRUE(printer->PrintScreen());
    ASSERT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
    EXPECT_TRUE(messages.Texts().empty()) << Diagnosis();
}

TEST_F(CupsQueueTest, AQueueThatHasGoneGivesPrinterNotReady)
{
    ASSERT_TRUE(s_Peer->AddQueue("Hall"));
    auto printer = MakePrinter();
    ASSERT_TRUE(printer->OpenDefaultPrinter());
    ASSERT_TRUE(printer->SelectPrinter("Hall"));
    ASSERT_EQ(s_Peer->Retried({"lpadmin", "-x", "Hall"}), 0);
    ASSERT_TRUE(printer->PrintScreen());
    ASSERT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
    EXPECT_EQ(messages.Texts(), Strings{"Printer not ready !"});
    EXPECT_FALSE(printer->IsPrinting());
}

TEST_F(CupsQueueTest, AJobToTheAddressOfAStoppedPrinterGivesPrinterNotReadyAndAFreePrinter)
{
    auto printer = MakePrinter();
    ASSERT_TRUE(printer->OpenDefaultPrinter());
    ASSERT_TRUE(printer->SelectPrinter(s_Peer->PrinterUri()));
    EXPECT_EQ(host.stored, s_Peer->PrinterUri());
    EXPECT_EQ(printer->GetInstalledPrinters(), Strings{"Office"});
    s_Peer->StopPrinter();
    ASSERT_TRUE(printer->PrintScreen());
    ASSERT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
    EXPECT_EQ(messages.Texts(), Strings{"Printer not ready !"});
    EXPECT_EQ(host.Text(128), "0");
    // The printer back, the next job arrives at it with no scheduler in between.
    ASSERT_TRUE(s_Peer->StartPrinterAgain());
    messages.Clear();
    const std::size_t before = s_Peer->Printed().size();
    std::string queuedBefore, queuedAfter;
    s_Peer->Retried({"lpstat", "-W", "all", "-o"}, &queuedBefore);
    ASSERT_TRUE(printer->PrintScreen());
    ASSERT_TRUE(PumpUntil([&] { return !printer->IsPrinting(); }));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return s_Peer->Printed().size() > before; }));
    s_Peer->Retried({"lpstat", "-W", "all", "-o"}, &queuedAfter);
    EXPECT_EQ(queuedAfter, queuedBefore);
}

} // namespace
