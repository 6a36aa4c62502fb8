/*
 * Checks how a language number is resolved to a single XML file in the project's appl/lang folder
 * or in the data directory. The fixture builds a project tree and points a RuntimeImpl at it;
 * tests then add files and run the search while a SystemMessageRecorder collects what it reports.
 * Several outcomes return the same empty path, so the recorded messages are what tells them apart.
 */
#include <app/RuntimeImpl.h>
#include <services/RuntimeExceptions.h>

#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class LanguageFilesTest : public testing::Test
{
protected:
    LanguageFilesTest() : m_Runtime(false, false, false, false)
    {
        m_Project = m_Dir.Path().string() + "/project/";
        m_Lang = m_Project + "appl/lang/";
        std::filesystem::create_directories(m_Lang);
        m_Runtime.SetProjectDirectory(m_Project);
    }

    static void Touch(const std::string& path) { std::ofstream(path) << "<texts/>"; }

    Halyard::Test::TempDir m_Dir;
    std::string m_Project;
    std::string m_Lang;
    // Declared after m_Dir, so it is destroyed before the TempDir that holds its project folder.
    RuntimeImpl m_Runtime;
    std::string m_Out;
};

TEST_F(LanguageFilesTest, PatternHasAtLeastTwoDigits)
{
    EXPECT_EQ(RuntimeImpl::LanguageFilePattern(7), "*_07.xml");
    EXPECT_EQ(RuntimeImpl::LanguageFilePattern(0), "*_00.xml");
    EXPECT_EQ(RuntimeImpl::LanguageFilePattern(123), "*_123.xml");
}

TEST_F(LanguageFilesTest, ExactlyOneFileIsFoundSilently)
{
    Touch(m_Lang + "Project_03.xml");
    // Also ends in 3, but language 3 searches for *_03.xml, so this file must not count as a
    // second match.
    Touch(m_Lang + "Project_13.xml");
    Halyard::Test::SystemMessageRecorder recorder;
    EXPECT_EQ(m_Runtime.FindLanguageFile(m_Out, 3, false), m_Lang + "Project_03.xml");
    EXPECT_TRUE(recorder.All().empty());
}

TEST_F(LanguageFilesTest, TwoMatchingFilesAreAnError)
{
    Touch(m_Lang + "texts_07.xml");
    Touch(m_Lang + "site_07.xml");
    Halyard::Test::SystemMessageRecorder recorder;
    EXPECT_EQ(m_Runtime.FindLanguageFile(m_Out, 7, false), "");
    const auto messages = recorder.All();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, 1);
    // Directory iteration has no fixed order, so either file may be named first.
    const bool either =
        messages[0].text ==
            " More than 1 matching text file in directory (texts_07.xml, site_07.xml,.. )" ||
        messages[0].text ==
            " More than 1 matching text file in directory (site_07.xml, texts_07.xml,.. )";
    EXPECT_TRUE(either) << messages[0].text;
}

TEST_F(LanguageFilesTest, MissingFileContinuesUnlessRequired)
{
    Halyard::Test::SystemMessageRecorder recorder;
    EXPECT_EQ(m_Runtime.FindLanguageFile(m_Out, 4, false), "");
    auto messages = recorder.All();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, 5);
    EXPECT_NE(messages[0].text.find(m_Lang + "*_04.xml"), std::string::npos);
    EXPECT_EQ(messages[0].action, SystemMessage::Action::Continue);

    // The same missing file, now required: the search throws after reporting. The recorder keeps
    // the earlier message, so the new one is at index 1.
    EXPECT_ANY_THROW(m_Runtime.FindLanguageFile(m_Out, 4, true));
    messages = recorder.All();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].action, SystemMessage::Action::ShutDown);
}

TEST_F(LanguageFilesTest, UnlistableFolderReportsAndContinues)
{
    // Without the folder there is nothing to list, which differs from listing it and finding no
    // match: even with the required flag set, the search returns an empty path and does not throw.
    std::filesystem::remove_all(m_Project + "appl");
    Halyard::Test::SystemMessageRecorder recorder;
    EXPECT_EQ(m_Runtime.FindLanguageFile(m_Out, 4, true), "");
    ASSERT_EQ(recorder.All().size(), 1u);
    EXPECT_EQ(recorder.All()[0].action, SystemMessage::Action::Continue);
}

TEST_F(LanguageFilesTest, DataDirectoryFileOnlyWhenUnique)
{
    const std::string data = m_Dir.Path().string() + "/data/";
    std::filesystem::create_directories(data);
    m_Runtime.CreatePath(data);
    Halyard::Test::SystemMessageRecorder recorder;
    // Neither no match nor two matches is reported here, unlike in FindLanguageFile; both just
    // give an empty path.
    EXPECT_EQ(m_Runtime.FindDataLanguageFile(m_Out, 2), "");
    Touch(data + "site_02.xml");
    EXPECT_EQ(m_Runtime.FindDataLanguageFile(m_Out, 2), data + "site_02.xml");
    Touch(data + "more_02.xml");
    EXPECT_EQ(m_Runtime.FindDataLanguageFile(m_Out, 2), "");
    EXPECT_TRUE(recorder.All().empty());
}

} // namespace
