// libssl, loaded when the service's connection first starts its encryption;
// the settings form and a start that never connects do without it. Every
// libssl function the program calls is defined here and forwarded (the
// options set by macros go through SSL_CTX_ctrl and SSL_ctrl).
#include "core/lazy_library.h"

#include <openssl/ssl.h>

namespace {

qv::LazyLibrary libssl("libssl.so.3");

} // namespace

QV_LAZY_FUNCTION(libssl, const SSL_METHOD*, TLS_client_method, nullptr, (), ())
QV_LAZY_FUNCTION(libssl, SSL_CTX*, SSL_CTX_new, nullptr, (const SSL_METHOD* method), (method))
QV_LAZY_PROCEDURE(libssl, SSL_CTX_free, (SSL_CTX * context), (context))
QV_LAZY_FUNCTION(libssl, long, SSL_CTX_ctrl, 0, (SSL_CTX * context, int command, long value, void* data),
                 (context, command, value, data))
QV_LAZY_FUNCTION(libssl, int, SSL_CTX_set_default_verify_paths, 0, (SSL_CTX * context), (context))
QV_LAZY_FUNCTION(libssl, int, SSL_CTX_load_verify_locations, 0, (SSL_CTX * context, const char* file, const char* path),
                 (context, file, path))
QV_LAZY_PROCEDURE(libssl, SSL_CTX_set_verify, (SSL_CTX * context, int mode, SSL_verify_cb callback),
                  (context, mode, callback))
QV_LAZY_FUNCTION(libssl, SSL*, SSL_new, nullptr, (SSL_CTX * context), (context))
QV_LAZY_PROCEDURE(libssl, SSL_free, (SSL * connection), (connection))
QV_LAZY_FUNCTION(libssl, long, SSL_ctrl, 0, (SSL * connection, int command, long value, void* data),
                 (connection, command, value, data))
QV_LAZY_FUNCTION(libssl, int, SSL_set_fd, 0, (SSL * connection, int fd), (connection, fd))
QV_LAZY_FUNCTION(libssl, X509_VERIFY_PARAM*, SSL_get0_param, nullptr, (SSL * connection), (connection))
QV_LAZY_FUNCTION(libssl, int, SSL_connect, -1, (SSL * connection), (connection))
QV_LAZY_FUNCTION(libssl, int, SSL_read, -1, (SSL * connection, void* buffer, int length), (connection, buffer, length))
QV_LAZY_FUNCTION(libssl, int, SSL_write, -1, (SSL * connection, const void* buffer, int length),
                 (connection, buffer, length))
QV_LAZY_FUNCTION(libssl, int, SSL_pending, 0, (const SSL* connection), (connection))
QV_LAZY_FUNCTION(libssl, int, SSL_get_error, SSL_ERROR_SSL, (const SSL* connection, int result), (connection, result))
QV_LAZY_FUNCTION(libssl, long, SSL_get_verify_result, X509_V_ERR_UNSPECIFIED, (const SSL* connection), (connection))
QV_LAZY_FUNCTION(libssl, int, SSL_shutdown, -1, (SSL * connection), (connection))
