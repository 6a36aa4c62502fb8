/*
 * Checks two things that are written by one side and read by another. The visualisation list goes
 * from BuildVisuConfig through ParseVisuConfig, and the certificate pair made by
 * EnsureSelfSignedCertificate is read back with OpenSSL and stat.
 */
#include <webserver/Certificate.h>
#include <webserver/VisuConfig.h>

#include <users/PasswordDigest.h>

#include <WebSections.h>

#include <support/TempDir.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace {

TEST(WebVisuFile, WhatPrjgenWritesTheDaemonReads)
{
    // The fields are name, group, path and password; an empty password leaves the visualisation
    // open without a login.
    const std::vector<PrjTools::WebVisuDescription> visus = {{"Local", "Local", "/demo", "demo"},
                                                             {"Hall", "Plant", "/", ""},
                                                             {"Line2", "G", "/line2", ""}};
    std::string content;
    std::string error;
    ASSERT_TRUE(PrjTools::BuildVisuConfig(visus, content, error)) << error;
    WebInterface::VisuMap map;
    ASSERT_TRUE(WebInterface::ParseVisuConfig(content, map));
    ASSERT_EQ(map.size(), 3u);
    const WebInterface::VisuConfig& demo = map.at("/demo");
    EXPECT_EQ(demo.name, "Local");
    EXPECT_EQ(demo.group, "Local");
    EXPECT_TRUE(demo.authenticationRequired);
    // The record holds a digest instead of the password, so the test digests the password again
    // and compares. A change of case alone must not match.
    EXPECT_TRUE(Users::DigestEquals(*Users::ComputePasswordDigest(1, "demo"), demo.passwordDigest));
    EXPECT_FALSE(
        Users::DigestEquals(*Users::ComputePasswordDigest(1, "Demo"), demo.passwordDigest));
    EXPECT_EQ(map.at("/").group, "Plant");
    EXPECT_FALSE(map.at("/").authenticationRequired);
    EXPECT_FALSE(map.at("/line2").authenticationRequired);

    // A text that the record cannot hold, and a password that cannot be digested.
    EXPECT_FALSE(
        PrjTools::BuildVisuConfig({{std::string(256, 'n'), "G", "/x", ""}}, content, error));
    EXPECT_FALSE(
        PrjTools::BuildVisuConfig({{"N", "G", "/x", std::string(28, 'p')}}, content, error));
    // Both failing calls share the error text; the word ties it to the password.
    EXPECT_NE(error.find("password"), std::string::npos);
}

TEST(WebCertificate, IsMadeOnceForLocalhostWithAPrivateKey)
{
    Halyard::Test::TempDir dir;
    WebInterface::CertificateFiles files;
    std::string reason;
    ASSERT_TRUE(WebInterface::EnsureSelfSignedCertificate(dir.File("data"), files, reason))
        << reason;
    const std::string fingerprint = WebInterface::CertificateFingerprint(files.certificate);
    // 32 bytes of two digits each with a separator between them make 95 characters.
    EXPECT_EQ(fingerprint.size(), 32u * 3 - 1);

    // The word struct is needed because the function stat hides the type of the same name.
    struct stat key
    {
    };
    ASSERT_EQ(::stat(files.privateKey.c_str(), &key), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    FILE* file = std::fopen(files.certificate.c_str(), "r");
    ASSERT_NE(file, nullptr);
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    // Closed before the assertion, which would leave the test with the file still open if the read
    // failed.
    std::fclose(file);
    ASSERT_NE(cert, nullptr);
    // X509_check_host returns 1 for a match, 0 for none and a negative value for an error, so a
    // plain truth test would count errors as matches.
    EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(cert, "example.org", 0, 0, nullptr), 1);
    X509_free(cert);

    // Once made, the pair stays: browsers that trusted it keep trusting it.
    WebInterface::CertificateFiles again;
    ASSERT_TRUE(WebInterface::EnsureSelfSignedCertificate(dir.File("data"), again, reason));
    // A newly made certificate would have another fingerprint, so equality shows that the files
    // were reused.
    EXPECT_EQ(WebInterface::CertificateFingerprint(again.certificate), fingerprint);

    // A directory that cannot be made fails with a reason.
    std::ofstream(dir.File("plain")) << "x";
    // The parent is a plain file, so no directory can be made below it.
    EXPECT_FALSE(WebInterface::EnsureSelfSignedCertificate(dir.File("plain/sub"), again, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(WebInterface::CertificateFingerprint(dir.File("plain")), "");
}

} // namespace
