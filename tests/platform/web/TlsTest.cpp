// https against a local TLS server with throw-away self-signed certificates: the peer and its
// name are checked, and only a certificate the client was told to trust passes.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Await.h"
#include "TestServer.h"
#include "platform/web/Client.h"

namespace {

using namespace std::chrono_literals;
using web::ResultKind;
using namespace webtest;

// Paths of the two PEM files. Both stay empty when makeSelfSigned fails, which is what the suite's
// set-up checks for.
struct CertFiles {
    std::string cert, key;
};

// A self-signed EC certificate whose subjectAltName is `san` (OpenSSL's "IP:..." / "DNS:..." form).
CertFiles makeSelfSigned(const std::filesystem::path& dir, const std::string& stem, const std::string& san) {
    // Key and certificate are owned by smart pointers with OpenSSL's own free functions, so the
    // early returns below release them.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x(X509_new(), &X509_free);
    if (!key || !x) return {};
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions
    // such as subjectAltName.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 1);
    // Valid from an hour ago until a day from now, both relative to the current time, so the
    // certificate is already in force when a test connects.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 24 * 3600);
    X509_set_pubkey(x.get(), key.get());
    X509_NAME* name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("hunter test"), -1, -1, 0);
    // Issuer and subject are the same name, which lets the certificate stand as its own trust
    // anchor when a client gets it as caFile.
    X509_set_issuer_name(x.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x.get(), x.get(), nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
    if (!ext) return {};
    // X509_add_ext stores a copy, so the extension made above is still ours to free.
    X509_add_ext(x.get(), ext, -1);
    X509_EXTENSION_free(ext);
    // Signing comes last because the signature covers the names, dates, key and extension;
    // changing one of them afterwards would invalidate it.
    if (!X509_sign(x.get(), key.get(), EVP_sha256())) return {};

    CertFiles files{(dir / (stem + ".crt")).string(), (dir / (stem + ".key")).string()};
    FILE* f = std::fopen(files.cert.c_str(), "w");
    if (!f) return {};
    PEM_write_X509(f, x.get());
    std::fclose(f);
    f = std::fopen(files.key.c_str(), "w");
    if (!f) return {};
    PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    return files;
}

// The certificates are made once for the suite and shared by its tests, while each test starts its
// own server and client. A test picks a failure by choosing which certificate is served and which
// one the client trusts.
class WebTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/hunt-web-tls-XXXXXX";
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // is read as a path only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The first certificate names the address the tests connect to; the second names a host
        // they never ask for, so it can be trusted and still fail the name check.
        good_ = makeSelfSigned(dir_, "loopback", "IP:127.0.0.1");
        wrongName_ = makeSelfSigned(dir_, "elsewhere", "DNS:elsewhere.invalid");
        ASSERT_FALSE(good_.cert.empty());
        ASSERT_FALSE(wrongName_.cert.empty());
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    // Returns a server that is already listening. The route is added before start(), and
    // destroying the returned pointer stops the server and joins its thread.
    static std::unique_ptr<TestServer> serve(const CertFiles& files) {
        auto ssl = std::make_unique<httplib::SSLServer>(files.cert.c_str(), files.key.c_str());
        EXPECT_TRUE(ssl->is_valid());
        ssl->Get("/secret", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("over tls", "text/plain");
        });
        auto server = std::make_unique<TestServer>(std::move(ssl), "https");
        server->start();
        return server;
    }

    static web::Options trusting(const CertFiles& files) {
        web::Options o;
        o.connectTimeout = 5s;
        o.totalTimeout = 10s;
        o.caFile = files.cert;
        return o;
    }

    static inline std::filesystem::path dir_;
    static inline CertFiles good_, wrongName_;
};

TEST_F(WebTlsTest, TrustedCertificateForThisHostPasses) {
    auto server = serve(good_);
    web::Client client(trusting(good_));
    web::TextResult r = fetchText(client, server->url("/secret"));
    EXPECT_EQ(r.kind, ResultKind::Success) << r.error;
    EXPECT_EQ(r.body, "over tls");
}

TEST_F(WebTlsTest, UnknownIssuerIsConnectionError) {
    auto server = serve(good_);
    web::Options o = trusting(good_);
    o.caFile.clear();  // the system's store knows nothing of this certificate
    web::Client client(o);
    web::TextResult r = fetchText(client, server->url("/secret"));
    EXPECT_EQ(r.kind, ResultKind::ConnectionError);
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
}

// The client trusts the very certificate being served, so the issuer check has nothing to object
// to and the mismatched name is left as the cause. The error text is checked for that reason.
TEST_F(WebTlsTest, TrustedCertificateForAnotherNameIsConnectionError) {
    auto server = serve(wrongName_);
    web::Client client(trusting(wrongName_));
    web::TextResult r = fetchText(client, server->url("/secret"));
    EXPECT_EQ(r.kind, ResultKind::ConnectionError);
    EXPECT_NE(r.error.find("name"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
}

// The https URL is put together by hand because plain.url() would give http. The server answers
// the TLS greeting as plain HTTP, so the handshake cannot complete and the route is never reached.
TEST_F(WebTlsTest, HttpsToAPlainHttpServerIsConnectionError) {
    TestServer plain(std::make_unique<httplib::Server>());
    plain.http().Get("/secret", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("plain", "text/plain");
    });
    plain.start();
    web::Client client(trusting(good_));
    web::TextResult r = fetchText(client, "https://127.0.0.1:" + std::to_string(plain.port()) + "/secret");
    EXPECT_EQ(r.kind, ResultKind::ConnectionError);
    EXPECT_FALSE(r.error.empty());
}

}  // namespace
