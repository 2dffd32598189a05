// The loopback WebSocket server, on libwebsockets. All of the library's
// callbacks run on the server's own thread; the game thread touches only
// the inbox (under its lock) and wakes the thread with lws_cancel_service,
// which the library allows from any thread.
#include "platform/text_out/text_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/settings.h"
#include "platform/text_out/lazy_websockets.h"

namespace velq {
namespace {

// The library, loaded by the first Start; nothing here runs before one
// has succeeded.
const LibWebsockets& Lws() {
  return *LoadLibWebsockets();
}

using Message = std::shared_ptr<const std::string>;

// Messages from the game not yet taken by the thread. Only a thread that
// cannot run at all lets it fill; what comes then is dropped.
constexpr size_t kInboxLimit = 4096;
// The kernel's send buffer for one client. Text lines are small; a bound
// keeps a stuck client's share of memory small and lets its queue show it.
constexpr int kClientSendBufferBytes = 4 * 1024;
// What a client may send in one piece: control frames are at most 125 bytes.
constexpr size_t kReceiveBufferBytes = 128;

struct Client {
  lws* wsi = nullptr;
  std::deque<Message> queue;
  bool dropping = false;
};

}  // namespace

struct TextServer::State {
  lws_context* context = nullptr;
  lws_vhost* vhost = nullptr;
  std::thread thread;
  std::atomic<bool> draining{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};

  std::mutex inbox_lock;
  std::deque<Message> inbox;  // under inbox_lock

  // The server thread's own.
  std::vector<Client*> clients;
  Message last;  // for a client that joins late

  void Deliver(Message message);
  void Drop(Client* client);
  bool QueuesEmpty() const {
    return std::all_of(clients.begin(), clients.end(), [](const Client* c) { return c->queue.empty(); });
  }
};

namespace {

void TakeInbox(TextServer::State& s) {
  std::deque<Message> taken;
  {
    std::lock_guard<std::mutex> hold(s.inbox_lock);
    taken.swap(s.inbox);
  }
  for (Message& m : taken) s.Deliver(std::move(m));
}

// Sends the oldest queued message; false when the connection must close.
bool WriteNext(Client& c) {
  if (c.dropping) return false;
  if (c.queue.empty()) return true;
  const std::string& text = *c.queue.front();
  std::vector<unsigned char> buffer(LWS_PRE + text.size());
  std::memcpy(buffer.data() + LWS_PRE, text.data(), text.size());
  if (Lws().lws_write(c.wsi, buffer.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT) < static_cast<int>(text.size()))
    return false;
  c.queue.pop_front();
  if (!c.queue.empty()) Lws().lws_callback_on_writable(c.wsi);
  return true;
}

void Welcome(TextServer::State& s, lws* wsi, Client** slot) {
  auto* c = new Client;
  c->wsi = wsi;
  *slot = c;
  s.clients.push_back(c);
  const int fd = Lws().lws_get_socket_fd(wsi);
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kClientSendBufferBytes, sizeof kClientSendBufferBytes);
  if (s.last) {
    c->queue.push_back(s.last);
    Lws().lws_callback_on_writable(wsi);
  }
}

void Forget(TextServer::State& s, Client** slot) {
  Client* c = *slot;
  if (!c) return;
  s.clients.erase(std::remove(s.clients.begin(), s.clients.end(), c), s.clients.end());
  delete c;
  *slot = nullptr;
}

int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* s = static_cast<TextServer::State*>(Lws().lws_context_user(Lws().lws_get_context(wsi)));
  auto** slot = static_cast<Client**>(user);
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      // The handshake of one client too many is refused.
      return s->clients.size() >= static_cast<size_t>(TextServer::kMaxClients) ? 1 : 0;
    case LWS_CALLBACK_ESTABLISHED:
      Welcome(*s, wsi, slot);
      return 0;
    case LWS_CALLBACK_CLOSED:
      Forget(*s, slot);
      return 0;
    case LWS_CALLBACK_SERVER_WRITEABLE:
      return *slot && WriteNext(**slot) ? 0 : -1;
    case LWS_CALLBACK_RECEIVE:
      // Output only: a client has nothing to say but control frames, which
      // the library answers itself.
      Lws().lws_close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
      return -1;
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
      if (s) TakeInbox(*s);
      return 0;
    case LWS_CALLBACK_HTTP:
      return -1;  // a WebSocket server only
    default:
      return Lws().lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

const lws_protocols kProtocols[] = {
    {"velquorin-text", Callback, sizeof(Client*), kReceiveBufferBytes, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// Why 127.0.0.1:`port` cannot be had, asked of the system directly (the
// library only says that it failed).
std::string WhyNotListening(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::strerror(errno);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string why = "the library could not start it";
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    why = errno == EADDRINUSE ? "the port is in use" : std::strerror(errno);
  close(fd);
  return why;
}

void Serve(TextServer::State& s) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point drain_end{};
  bool drain_started = false;
  while (!s.stop.load()) {
    Lws().lws_service(s.context, 0);
    if (!s.draining.load()) continue;
    if (!drain_started) {
      drain_started = true;
      drain_end = Clock::now() + std::chrono::milliseconds(TextServer::kDrainMs);
    }
    TakeInbox(s);
    if (s.QueuesEmpty() || Clock::now() >= drain_end) break;
  }
  s.done.store(true);
}

}  // namespace

void TextServer::State::Deliver(Message message) {
  last = message;
  for (Client* c : clients) {
    if (c->dropping) continue;
    c->queue.push_back(message);
    if (c->queue.size() > kMaxQueuedMessages) {
      Drop(c);
      continue;
    }
    Lws().lws_callback_on_writable(c->wsi);
  }
}

void TextServer::State::Drop(Client* c) {
  // The client is not keeping up: it loses its connection, not the game
  // its memory. Closing waits for the thread's next turn.
  c->dropping = true;
  c->queue.clear();
  Lws().lws_set_timeout(c->wsi, PENDING_TIMEOUT_CLOSE_SEND, LWS_TO_KILL_ASYNC);
}

std::unique_ptr<TextServer> TextServer::Start(uint16_t port, std::string* error) {
  if (!LoadLibWebsockets()) {
    *error = "text server: cannot start: libwebsockets cannot be loaded; the game plays on without it";
    return nullptr;
  }
  // The library's own log would go to standard error, line by line.
  Lws().lws_set_log_level(0, nullptr);
  auto state = std::make_unique<State>();
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DISABLE_IPV6;
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.user = state.get();
  info.count_threads = 1;
  // A handful of clients, the listener and the library's own pipe.
  info.fd_limit_per_thread = 3 * kMaxClients + 8;
  info.timeout_secs = 10;  // a handshake that does not finish
  state->context = Lws().lws_create_context(&info);
  if (!state->context) {
    *error = "text server: cannot start: the library could not start";
    return nullptr;
  }
  lws_context_creation_info vhost_info;
  std::memset(&vhost_info, 0, sizeof vhost_info);
  vhost_info.port = port;
  vhost_info.iface = "127.0.0.1";
  vhost_info.protocols = kProtocols;
  vhost_info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
  state->vhost = Lws().lws_create_vhost(state->context, &vhost_info);
  if (!state->vhost) {
    Lws().lws_context_destroy(state->context);
    *error = "text server: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + WhyNotListening(port) +
             "; the game plays on without it";
    return nullptr;
  }
  State* s = state.get();
  s->thread = std::thread([s] { Serve(*s); });
  return std::unique_ptr<TextServer>(new TextServer(std::move(state)));
}

TextServer::TextServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

TextServer::~TextServer() {
  State& s = *state_;
  s.draining.store(true);
  // The thread sleeps in the library until something happens: wake it
  // until it has sent what it holds or given up.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMs + 500);
  while (!s.done.load() && std::chrono::steady_clock::now() < give_up) {
    Lws().lws_cancel_service(s.context);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  s.stop.store(true);
  while (!s.done.load()) {
    Lws().lws_cancel_service(s.context);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  s.thread.join();
  Lws().lws_context_destroy(s.context);
  for (Client* c : s.clients) delete c;
}

uint16_t TextServer::Port() const {
  return static_cast<uint16_t>(Lws().lws_get_vhost_listen_port(state_->vhost));
}

void TextServer::Send(std::string message) {
  auto shared = std::make_shared<const std::string>(std::move(message));
  {
    std::lock_guard<std::mutex> hold(state_->inbox_lock);
    if (state_->inbox.size() >= kInboxLimit) return;
    state_->inbox.push_back(std::move(shared));
  }
  Lws().lws_cancel_service(state_->context);
}

void TextServer::LineShown(std::string_view utf8) {
  Send(std::string(utf8));
}

void TextServer::ChoicesShown(const std::vector<std::string>& items_utf8) {
  std::string joined;
  for (size_t i = 0; i < items_utf8.size(); ++i) {
    if (i) joined += '\n';
    joined += items_utf8[i];
  }
  Send(std::move(joined));
}

std::optional<uint16_t> ParseTextServerPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}

std::optional<uint16_t> TextServerPortSetting() {
  const std::string text = Utf8FromSjis(ReadRegistryString("Software\\Velquorin", "TextServer"));
  if (text.empty() || text == "off" || text == "0") return std::nullopt;
  if (text == "on") return kDefaultTextServerPort;
  if (auto port = ParseTextServerPort(text)) return port;
  Diagnostic("ignoring the setting TextServer=" + text);
  return std::nullopt;
}

}  // namespace velq
