// The certificate of the HTTPS listener when the project names none: a self-signed one (EC
// P-256, for the host name and "localhost") made once in the data directory.
#pragma once

#include <string>

namespace WebInterface {

struct CertificateFiles
{
    std::string certificate;
    std::string privateKey;
};

constexpr const char* SelfSignedCertificateName = "webvisu-cert.pem";
constexpr const char* SelfSignedKeyName = "webvisu-key.pem";

// The two files in the directory, made when either is missing (the key with mode 0600); false
// with the reason when they could not be made.
bool EnsureSelfSignedCertificate(const std::string& directory, CertificateFiles& files,
                                 std::string& reason);

// "AB:CD:..." of the certificate file's SHA-256 digest; empty when it cannot be read.
std::string CertificateFingerprint(const std::string& certificateFile);

} // namespace WebInterface
