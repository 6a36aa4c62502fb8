/*
 * Checks typed exceptions that carry the arguments of an error message. An id struct names its
 * message class through the Message alias, and that class formats the arguments into a text.
 * what() gives this text, Report() stores a message in the manager and returns its number, and
 * Raise stores one directly without an exception reaching the caller. The manager is destroyed
 * around each test, so numbers start at 1.
 */
#include <error/Exception.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class ErrorMsg_E_TEST_SIZE__Class : public kc::Error::MessageAbs
{
public:
    ErrorMsg_E_TEST_SIZE__Class(unsigned size, uint8_t maximum)
        : MessageAbs(kc::Error::ECL(5), kc::Error::NoECN)
    {
        AddMessage(145, "The size (" + std::to_string(size) + ") exceeds " +
                            std::to_string(unsigned{maximum}));
    }
};
struct E_TEST_SIZE
{
    using Message = ErrorMsg_E_TEST_SIZE__Class;
};

class ErrorMsg_E_TEST_PLAIN__Class : public kc::Error::MessageAbs
{
public:
    ErrorMsg_E_TEST_PLAIN__Class() : MessageAbs(kc::Error::ECL(6), kc::Error::NoECN)
    {
        AddMessage(145, "Plain");
    }
};
struct E_TEST_PLAIN
{
    using Message = ErrorMsg_E_TEST_PLAIN__Class;
};

class TypedExceptionTest : public ::testing::Test
{
protected:
    void SetUp() override { kc::Error::Manager::Destroy(); }
    void TearDown() override { kc::Error::Manager::Destroy(); }
};

TEST_F(TypedExceptionTest, ReportStoresANewMessageWithTheArgumentsEachTime)
{
    try {
        // The arguments are kept in the exception, so it can build the message again for every
        // report.
        throw kc::Error::ExceptionT2<E_TEST_SIZE, unsigned, uint8_t>(300, 255);
    } catch (const kc::Error::Exception& error) {
        EXPECT_STREQ(error.what(), "The size (300) exceeds 255");
        const int first = error.Report();
        const int second = error.Report();
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
        auto& errors = kc::Error::Manager::Instance();
        // Two reports give two separate objects under two numbers, not one message stored twice.
        EXPECT_NE(errors.GetErrorMessage(first), errors.GetErrorMessage(second));
        EXPECT_EQ(errors.GetErrorMessage(second)->GetMessageW(), "The size (300) exceeds 255");
        EXPECT_EQ(errors.GetErrorMessage(second)->GetECL(), 5);
        // Skips the FAIL below, which is reached only when nothing was thrown.
        return;
    }
    FAIL() << "not caught as kc::Error::Exception";
}

TEST_F(TypedExceptionTest, AnExceptionWithoutArgumentsIsAStandardException)
{
    try {
        throw kc::Error::ExceptionT0<E_TEST_PLAIN>();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Plain");
        // Code that catches std::exception can get back to Report() this way. The pointer is
        // asserted before use because a failed cast gives null.
        const auto* typed = dynamic_cast<const kc::Error::Exception*>(&error);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(kc::Error::Manager::Instance().GetErrorMessage(typed->Report())->GetECL(), 6);
    }
}

TEST_F(TypedExceptionTest, RaiseStoresTheMessageOfTheId)
{
    // The argument types match the constructor of the message class; the returned number is the
    // one the stored message carries.
    const int ecn = kc::Error::Raise<E_TEST_SIZE>(7u, uint8_t{3});
    EXPECT_EQ(kc::Error::Manager::Instance().GetLastErrorMessage()->GetECN(), ecn);
    EXPECT_EQ(kc::Error::Manager::Instance().GetLastErrorMessage()->GetMessageW(),
              "The size (7) exceeds 3");
}

} // namespace
