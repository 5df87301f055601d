// libcrypto, loaded when first used: the password cipher and the digests of
// the packed texts here, the certificate checks of the service's connection.
// A start that shows only the settings form never needs it. Every libcrypto
// function the program calls is defined here and forwarded.
#include "core/lazy_library.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace {

// The constructor is constexpr with constant arguments, so this object is constant-initialized
// before any dynamic initializer could call a forwarder. The library is opened on the first call
// of any function below.
qv::LazyLibrary libcrypto("libcrypto.so.3");

} // namespace

// Each forwarder resolves its symbol once into a function-local static, so a library that cannot
// be loaded stays missing for the whole run. The failure values follow libcrypto's own
// conventions: null for the digest and cipher getters, 0 for the int results, which the EVP and
// X509 calls use for failure. ERR_get_error reports 0, an empty error queue. The procedures do
// nothing, and X509_verify_cert_error_string returns a fixed message, so existing error paths
// handle a missing library.
QV_LAZY_FUNCTION(libcrypto, unsigned long, ERR_get_error, 0, (), ())
QV_LAZY_PROCEDURE(libcrypto, ERR_clear_error, (), ())
QV_LAZY_PROCEDURE(libcrypto, ERR_error_string_n, (unsigned long code, char* buffer, size_t length),
                  (code, buffer, length))

QV_LAZY_FUNCTION(libcrypto, unsigned char*, SHA1, nullptr,
                 (const unsigned char* data, size_t length, unsigned char* digest), (data, length, digest))
QV_LAZY_FUNCTION(libcrypto, const EVP_MD*, EVP_md5, nullptr, (), ())
QV_LAZY_FUNCTION(libcrypto, const EVP_MD*, EVP_sha1, nullptr, (), ())
QV_LAZY_FUNCTION(libcrypto, int, EVP_Digest, 0,
                 (const void* data, size_t count, unsigned char* digest, unsigned int* size, const EVP_MD* type,
                  ENGINE* engine),
                 (data, count, digest, size, type, engine))

QV_LAZY_FUNCTION(libcrypto, const EVP_CIPHER*, EVP_aes_192_ecb, nullptr, (), ())
QV_LAZY_FUNCTION(libcrypto, const EVP_CIPHER*, EVP_aes_192_cfb8, nullptr, (), ())
QV_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, nullptr, (), ())
QV_LAZY_PROCEDURE(libcrypto, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * context), (context))
QV_LAZY_FUNCTION(libcrypto, int, EVP_CIPHER_CTX_set_padding, 0, (EVP_CIPHER_CTX * context, int padding),
                 (context, padding))
QV_LAZY_FUNCTION(libcrypto, int, EVP_EncryptInit_ex, 0,
                 (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                  const unsigned char* iv),
                 (context, cipher, engine, key, iv))
QV_LAZY_FUNCTION(libcrypto, int, EVP_EncryptUpdate, 0,
                 (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in, int inLength),
                 (context, out, outLength, in, inLength))
QV_LAZY_FUNCTION(libcrypto, int, EVP_CipherInit_ex, 0,
                 (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                  const unsigned char* iv, int encrypt),
                 (context, cipher, engine, key, iv, encrypt))
QV_LAZY_FUNCTION(libcrypto, int, EVP_CipherUpdate, 0,
                 (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in, int inLength),
                 (context, out, outLength, in, inLength))

QV_LAZY_PROCEDURE(libcrypto, X509_VERIFY_PARAM_set_hostflags, (X509_VERIFY_PARAM * param, unsigned int flags),
                  (param, flags))
QV_LAZY_FUNCTION(libcrypto, int, X509_VERIFY_PARAM_set1_host, 0,
                 (X509_VERIFY_PARAM * param, const char* name, size_t length), (param, name, length))
QV_LAZY_FUNCTION(libcrypto, int, X509_VERIFY_PARAM_add1_host, 0,
                 (X509_VERIFY_PARAM * param, const char* name, size_t length), (param, name, length))
QV_LAZY_FUNCTION(libcrypto, const char*, X509_verify_cert_error_string, "libcrypto cannot be loaded", (long code),
                 (code))
