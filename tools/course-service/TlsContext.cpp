/*
 * Makes an EC key and a certificate signed with that same key, then loads both into a server
 * context for the listeners. Create must succeed before CertificatePem is called; until it reaches
 * the context step, Context returns null. The object owns all three OpenSSL handles, and the
 * destructor also releases what a Create that failed halfway left behind.
 */
#include "TlsContext.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace {

constexpr long kValiditySeconds = 30L * 24 * 3600; // long enough for any run by hand

// Takes the oldest error from the calling thread's OpenSSL queue, so it has to run on the thread
// where the call failed.
std::string LastSslError(const char *what) {
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return std::string(what) + ": " + text;
}

} // namespace

// The context holds its own references to the certificate and the key, so all three are freed
// here. Each free function accepts null.
TlsContext::~TlsContext() {
    SSL_CTX_free(m_ctx);
    X509_free(m_cert);
    EVP_PKEY_free(m_key);
}

bool TlsContext::Create(const std::vector<std::string> &addresses, std::string *error) {
    // An EC key takes a millisecond to make, which keeps the start well under a second.
    m_key = EVP_EC_gen("P-256");
    if (!m_key)
        return *error = LastSslError("cannot make the TLS key"), false;

    m_cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, which the extension below requires.
    X509_set_version(m_cert, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial within 63 bits, so its DER form needs no extra leading
    // byte.
    serial[0] &= 0x7f;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(BN_bin2bn(serial, sizeof serial, nullptr),
                                                   BN_free);
    BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(m_cert));
    // Starting an hour back lets a client whose clock is slightly behind accept the certificate.
    X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(m_cert), kValiditySeconds);
    X509_set_pubkey(m_cert, m_key);
    X509_NAME *name = X509_get_subject_name(m_cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Korvane test service"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-issued.
    X509_set_issuer_name(m_cert, name);

    std::string san;
    for (const std::string &a : addresses)
        san += (san.empty() ? "IP:" : ",IP:") + a;
    if (!san.empty()) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, m_cert, m_cert, nullptr, nullptr, 0);
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
        if (!ext)
            return *error = LastSslError("cannot name the addresses in the certificate"), false;
        // X509_add_ext stores a copy, so ext is still ours to free. The extension must be in place
        // before signing, since the signature covers it.
        X509_add_ext(m_cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    if (!X509_sign(m_cert, m_key, EVP_sha256()))
        return *error = LastSslError("cannot sign the certificate"), false;

    m_ctx = SSL_CTX_new(TLS_server_method());
    if (!m_ctx)
        return *error = LastSslError("cannot make the TLS context"), false;
    SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate(m_ctx, m_cert) != 1 || SSL_CTX_use_PrivateKey(m_ctx, m_key) != 1)
        return *error = LastSslError("cannot load the certificate"), false;
    return true;
}

std::string TlsContext::CertificatePem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), m_cert);
    char *data = nullptr;
    // data points into the BIO's own memory, so the string is copied out before bio is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}
