// What handing the lines out costs the game: one line of 21 cells drawn at
// speed 0 and handed out, on the headless backend, with no server, with
// the server and no client, with a client that reads and with one that
// stopped reading (its socket full, its queue passing the bound, dropped).
// The game's side should not move: the difference between the rows is
// what a click to the next line's first frame pays for text out.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "headless_engine.h"
#include "platform/encoding.h"
#include "platform/text_out/text_server.h"
#include "text/text.h"

namespace velq {
namespace {

enum Client { kNoServer, kNoClient, kReading, kStuck };

// A WebSocket client of its own: the handshake, then it reads (or not).
int ConnectClient(uint16_t port, bool small_buffer) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (small_buffer) {
    const int bytes = 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  const std::string request =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (write(fd, request.data(), request.size()) < 0) return -1;
  return fd;
}

void BM_LineDrawnAndHandedOut(benchmark::State& state) {
  const Client client = static_cast<Client>(state.range(0));
  HeadlessEngine b;
  Engine& e = *b.engine;
  EnsureScreenSurfaces(e);
  e.text.current_face = e.text.selected_face = Sjis("ＭＳ ゴシック");
  e.text.window.speed_ms = 0;
  EnsureTextSurfaces(e);
  std::unique_ptr<TextServer> server;
  std::string error;
  if (client != kNoServer) server = TextServer::Start(0, &error);
  if (client != kNoServer && !server) {
    state.SkipWithError(error.c_str());
    return;
  }
  b.platform->SetLineOutput(server.get());
  std::atomic<bool> stop{false};
  std::thread reader;
  int fd = -1;
  if (client == kReading || client == kStuck) fd = ConnectClient(server->Port(), client == kStuck);
  if (client == kReading)
    reader = std::thread([&] {
      char buffer[4096];
      while (!stop.load() && read(fd, buffer, sizeof buffer) > 0) {
      }
    });
  const std::string line = Sjis("夕暮れの道を歩いていると、誰かが呼んだ。");
  int row = 0;
  for (auto _ : state) {
    if (++row == 15) {
      row = 0;
      ClearTextPage(e);
    }
    DisplayText(e, line);
  }
  state.SetItemsProcessed(state.iterations());
  stop.store(true);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
  if (reader.joinable()) reader.join();
  server.reset();
  if (fd >= 0) close(fd);
}
BENCHMARK(BM_LineDrawnAndHandedOut)
    ->ArgName("client")
    ->Arg(kNoServer)
    ->Arg(kNoClient)
    ->Arg(kReading)
    ->Arg(kStuck)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velq
