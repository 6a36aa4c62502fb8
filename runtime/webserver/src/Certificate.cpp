/*
 * Provides a self-signed P-256 certificate with its key in a directory, and the SHA-256
 * fingerprint of a certificate file. EnsureSelfSignedCertificate keeps an existing pair; otherwise
 * it builds key and certificate in memory, signs, and writes both through WritePem. On failure it
 * returns false with a reason for the caller's log.
 */
#include <webserver/Certificate.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace WebInterface {

namespace {

// The free function is a template argument, so the deleter has no state and the OpenSSL object is
// released on each return path.
template <class T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    return name;
}

bool AddExtension(X509* cert, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Subject and issuer are the same certificate here, as it signs itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// Written beside the final name and renamed, so that a half-written file never stands there.
bool WritePem(const std::string& path, mode_t mode, const std::function<bool(FILE*)>& write)
{
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    // After the unlink, O_EXCL makes sure that the file is a new one, and fchmod sets the mode
    // whatever the umask took away.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0) {
        return false;
    }
    ::fchmod(fd, mode);
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // fflush hands the buffer to the kernel and fsync puts it on the disk; both come before the
    // rename, so the final name doesn't point to content that a power cut could lose.
    const bool written = write(file) && std::fflush(file) == 0 && ::fsync(fd) == 0;
    std::fclose(file);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool EnsureSelfSignedCertificate(const std::string& directory, CertificateFiles& files,
                                 std::string& reason)
{
    namespace fs = std::filesystem;
    files.certificate = (fs::path(directory) / SelfSignedCertificateName).string();
    files.privateKey = (fs::path(directory) / SelfSignedKeyName).string();
    std::error_code error;
    // A complete pair is reused, so the fingerprint stays the same from start to start. If one
    // file is missing both are made anew, since a key fits just its own certificate.
    if (fs::is_regular_file(files.certificate, error) &&
        fs::is_regular_file(files.privateKey, error)) {
        return true;
    }
    fs::create_directories(directory, error);
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr cert(X509_new());
    if (!key || !cert) {
        reason = "the key could not be made";
        return false;
    }
    const std::string host = HostName();
    // The field counts from zero: 2 means X.509 version 3, which the extensions need.
    bool made = X509_set_version(cert.get(), 2) == 1;
    if (made) {
        // 120 random bits are 15 bytes, below the 20 that a serial number may have.
        std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>> number(BN_new());
        made = number && BN_rand(number.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
               BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())) != nullptr;
    }
    // Valid from an hour ago, for clients whose clock runs behind, until 3650 days from now.
    made = made && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr &&
           X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 3650) != nullptr &&
           X509_set_pubkey(cert.get(), key.get()) == 1;
    X509_NAME* name = X509_get_subject_name(cert.get());
    made = made &&
           X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                      reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1,
                                      0) == 1 &&
           X509_set_issuer_name(cert.get(), name) == 1 &&
           AddExtension(cert.get(), NID_subject_alt_name,
                        host == "localhost" ? "DNS:localhost" : "DNS:" + host + ",DNS:localhost") &&
           AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
           X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!made) {
        reason = "the certificate could not be signed";
        return false;
    }
    if (!WritePem(files.privateKey, 0600,
                  [&](FILE* file) {
                      return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr,
                                                  nullptr) == 1;
                  }) ||
        !WritePem(files.certificate, 0644,
                  [&](FILE* file) { return PEM_write_X509(file, cert.get()) == 1; })) {
        reason = "the files could not be written in " + directory;
        return false;
    }
    return true;
}

std::string CertificateFingerprint(const std::string& certificateFile)
{
    FILE* file = std::fopen(certificateFile.c_str(), "r");
    if (file == nullptr) {
        return {};
    }
    CertPtr cert(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!cert || X509_digest(cert.get(), EVP_sha256(), digest, &size) != 1) {
        return {};
    }
    // Two digits a byte: 0xAB becomes "AB", and the 32 bytes of SHA-256 give 95 characters with
    // their colons.
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        if (i != 0) {
            text += ':';
        }
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0xF];
    }
    return text;
}

} // namespace WebInterface
