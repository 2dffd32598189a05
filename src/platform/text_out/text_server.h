// The loopback WebSocket server that hands the lines the player sees to
// reading aids and translation tools (text-hooker pages): one text message
// a line, a choice list one message with its items on lines of their own.
//
// It listens on 127.0.0.1 only and serves at most kMaxClients. It reads
// nothing from a client but the handshake and control frames: a client
// that sends a data message is closed. Sending runs on the server's own
// thread; the game thread only puts a message in a bounded inbox and wakes
// it, so a slow or stuck client costs the game nothing: a client whose
// queue passes kMaxQueuedMessages is dropped instead of growing. A client
// that connects late first receives the last message sent, the text now
// on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_out.h"

namespace velq {

inline constexpr uint16_t kDefaultTextServerPort = 6677;

class TextServer : public TextOut {
 public:
  static constexpr int kMaxClients = 8;
  static constexpr size_t kMaxQueuedMessages = 256;

  // Listens on 127.0.0.1:`port` (0: a free port the system picks, for
  // tests). Null, with `*error` set to one line for standard error, when
  // the port cannot be had (in use, not allowed).
  static std::unique_ptr<TextServer> Start(uint16_t port, std::string* error);
  // Stops the thread and closes every connection; messages already queued
  // get a moment (at most kDrainMs) to leave first, so that a run that ends
  // right after its last line still hands it out.
  ~TextServer() override;
  static constexpr int kDrainMs = 1000;

  uint16_t Port() const;

  void LineShown(std::string_view utf8) override;
  void ChoicesShown(const std::vector<std::string>& items_utf8) override;
  // Page breaks are not sent: the tools show one entry a message, and an
  // empty one would only be noise.
  void PageBreak() override {}

  struct State;

 private:
  explicit TextServer(std::unique_ptr<State> state);
  void Send(std::string message);
  std::unique_ptr<State> state_;
};

// The port of `--text-server=PORT` or of the TextServer setting: a whole
// number from 1 to 65535. Nothing for anything else.
std::optional<uint16_t> ParseTextServerPort(std::string_view text);

// The TextServer setting of [Software\Velquorin] in the settings store: a
// port, "on" for the default one; empty, "off" or "0": no server. Nothing
// when the setting asks for no server; a value that is no port is named on
// standard error once and asks for none.
std::optional<uint16_t> TextServerPortSetting();

}  // namespace velq
