// The functions of libwebsockets the text server calls, loaded when the
// server first starts. Linked into the program, the library would bring
// itself, OpenSSL's two and libcap into every start (a few milliseconds of
// symbol binding before the first text), also for the games, nearly all,
// that run without the server.
#pragma once

#include <libwebsockets.h>

#include "platform/common/lazy_library.h"

namespace velq {

#define VELQ_WEBSOCKETS_FUNCTIONS(X)                                                                          \
  X(lws_callback_http_dummy)                                                                                  \
  X(lws_callback_on_writable)                                                                                 \
  X(lws_cancel_service) X(lws_close_reason) X(lws_context_destroy) X(lws_context_user) X(lws_create_context)  \
      X(lws_create_vhost) X(lws_get_context) X(lws_get_socket_fd) X(lws_get_vhost_listen_port) X(lws_service) \
          X(lws_set_log_level) X(lws_set_timeout) X(lws_write)

struct LibWebsockets {
  VELQ_WEBSOCKETS_FUNCTIONS(VELQ_LAZY_POINTER)
};

// Loaded once for the whole process; nothing (and a line on standard
// error) when the library is missing.
const LibWebsockets* LoadLibWebsockets();

}  // namespace velq
