/*
 * Builds a throwaway certificate authority with OpenSSL and issues server certificates from it,
 * all written as PEM files into a folder made by mkdtemp. The constructor makes the CA key and its
 * self-signed certificate first. issue() then uses the CA kept in Private to sign each new
 * certificate and to hand out rising serial numbers. Keys and certificates are held in unique_ptr
 * with OpenSSL's own free functions, so an exception thrown midway still frees what was made. The
 * destructor removes the folder and every file in it.
 */
#include "support/test_pki.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qv::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key makeKey()
{
    // An EC key on the P-256 curve; a null result means OpenSSL could not make one, and that is
    // turned into an exception.
    Key key(EVP_EC_gen("P-256"));
    if (!key)
        throw std::runtime_error("cannot make a test key");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // When issuer and cert are the same, as for the CA, "hash" and "keyid" values come from that
    // one certificate; for a leaf the issuer is the CA, so its authority key identifier names the
    // CA's key.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!extension)
        throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

Cert makeCert(EVP_PKEY* key, const std::string& commonName, X509* issuer, long serial)
{
    Cert cert(X509_new());
    // The value 2 means X.509 version 3, which the extensions added later need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour before now until seven days after, so a certificate checked right after
    // it is made is already valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // With no issuer the certificate names itself as issuer, as a self-signed CA does.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

void writePem(const std::string& path, X509* cert, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    if (cert)
        PEM_write_X509(file, cert);
    if (key)
        PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
}

} // namespace

struct TestPki::Private {
    Key caKey;
    Cert caCert;
    // Serial 1 belongs to the CA; issued certificates start at 2 and each issue() takes the next.
    long serial = 2;
};

TestPki::TestPki()
    : d(std::make_unique<Private>())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-pki-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder with owner-only access; it
    // returns null on failure.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_folder = pattern;
    d->caKey = makeKey();
    d->caCert = makeCert(d->caKey.get(), "qv test CA", nullptr, 1);
    addExtension(d->caCert.get(), d->caCert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(d->caCert.get(), d->caCert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(d->caCert.get(), d->caCert.get(), NID_subject_key_identifier, "hash");
    // Signing comes after every extension is added, since an extension added later would not be
    // covered by the signature.
    X509_sign(d->caCert.get(), d->caKey.get(), EVP_sha256());
    m_caFile = m_folder + "/ca.pem";
    writePem(m_caFile, d->caCert.get(), nullptr);
}

TestPki::~TestPki()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

ServerIdentity TestPki::issue(const std::vector<std::string>& names, const std::string& label)
{
    Key key = makeKey();
    // The common name is the first DNS name, or the label when names is empty. For names
    // {"a.test", "b.test"} the loop below builds "DNS:a.test,DNS:b.test".
    Cert cert = makeCert(key.get(), names.empty() ? label : names.front(), d->caCert.get(), d->serial++);
    std::string alt;
    for (const std::string& name : names)
        alt += (alt.empty() ? "DNS:" : ",DNS:") + name;
    if (!alt.empty())
        addExtension(cert.get(), d->caCert.get(), NID_subject_alt_name, alt);
    addExtension(cert.get(), d->caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), d->caCert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), d->caCert.get(), NID_authority_key_identifier, "keyid:always");
    X509_sign(cert.get(), d->caKey.get(), EVP_sha256());
    // Files are named after the label, so issuing twice with one label overwrites the earlier
    // pair.
    ServerIdentity identity{m_folder + "/" + label + ".crt", m_folder + "/" + label + ".key"};
    writePem(identity.certFile, cert.get(), nullptr);
    writePem(identity.keyFile, nullptr, key.get());
    return identity;
}

} // namespace qv::test
