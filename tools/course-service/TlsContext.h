// The TLS side of the listeners: a key pair and a self-signed certificate made fresh at every
// start (no key is ever written to disk), so that clients can be shown refusing an untrusted peer.
#pragma once

#include <string>
#include <vector>

#include <openssl/ssl.h>

class TlsContext {
public:
    TlsContext() = default;
    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    // Makes the key and a certificate naming the given IP addresses.
    bool Create(const std::vector<std::string> &addresses, std::string *error);
    SSL_CTX *Context() const { return m_ctx; }
    // The certificate in PEM form (public part only).
    std::string CertificatePem() const;

private:
    SSL_CTX *m_ctx = nullptr;
    X509 *m_cert = nullptr;
    EVP_PKEY *m_key = nullptr;
};
