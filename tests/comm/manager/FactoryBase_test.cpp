#include <manager/DriverContract.h>

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

int g_Made = 0;

std::shared_ptr<kc::Core::CommunicationAbs> First()
{
    g_Made = 1;
    return {};
}

std::shared_ptr<kc::Core::CommunicationAbs> Second()
{
    g_Made = 2;
    return {};
}

std::string Heading()
{
    return std::string("FactoryBase<") + typeid(kc::Core::CommunicationAbs).name() +
           ">::Print: Print all registerd object defintion creators\n";
}

TEST(FactoryBaseTest, ALaterCreatorReplacesTheEarlierOne)
{
    kc::Core::Registrar registrar;
    EXPECT_TRUE(registrar.Register(0x100301, &First));
    EXPECT_TRUE(registrar.Register(0x100301, &Second));
    EXPECT_TRUE(registrar.IsRegistered(0x100301));
    registrar.Create(0x100301);
    EXPECT_EQ(g_Made, 2);
    EXPECT_EQ(registrar.Create(0x076E01), nullptr);
}

TEST(FactoryBaseTest, UnregisterTellsWhetherAnEntryWent)
{
    kc::Core::Registrar registrar;
    EXPECT_FALSE(registrar.Unregister(0x0E0403));
    EXPECT_FALSE(registrar.IsRegistered(0x0E0403));
    registrar.Register(0x0E0403, &First);
    EXPECT_TRUE(registrar.Unregister(0x0E0403));
    EXPECT_FALSE(registrar.IsRegistered(0x0E0403));
}

TEST(FactoryBaseTest, PrintListsTheIdentifiersInAscendingOrder)
{
    kc::Core::Registrar registrar;
    testing::internal::CaptureStdout();
    registrar.Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Heading() + "   No classes registered!!\n");

    registrar.Register(0x100301, &First);
    registrar.Register(0x076E01, &Second);
    testing::internal::CaptureStdout();
    registrar.Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Heading() + "   486913\n   1049345\n");
}

} // namespace
