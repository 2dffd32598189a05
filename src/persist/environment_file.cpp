// "envdata": the player's choices from the main menu, written at every end
// of the program and restored at every engine start by posting the same
// menu commands the player chose, so the check marks follow.
#include <algorithm>
#include <cstring>
#include <optional>

#include "core/engine.h"
#include "persist/persist.h"
#include "persist/persist_files.h"
#include "shell/shell_state.h"

namespace velq {
namespace {

constexpr int kNumberCount = 4;

int32_t ReadLittleEndian32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

bool InRange(int32_t value, int32_t highest) {
  return value >= 0 && value <= highest;
}

void PostCommand(Engine& e, uint32_t id) {
  e.platform.PostMessage(Message{MessageKind::kCommand, 0, 0, id});
}

// The identifier of the font menu item that lists `face`, among the fonts
// counted at this engine start.
std::optional<uint32_t> FontItemFor(const Engine& e, const std::string& face) {
  const int count = std::min(e.shell.font_enum_count, kMaxFonts);
  for (int i = 0; i < count; ++i)
    if (!e.shell.font_table[i].empty() && e.shell.font_table[i] == face) return static_cast<uint32_t>(i);
  return std::nullopt;
}

// Settings equal to the defaults post nothing.
void PostSettings(Engine& e, const EnvironmentFile& env) {
  if (env.full_screen != 0) PostCommand(e, kMenuFullScreen);
  if (env.wave_on == 0) PostCommand(e, kMenuWaveOff);
  if (env.page_mode != 0) PostCommand(e, kMenuPageMode);
  // Normal speed is what every engine start sets.
  if (env.text_speed != 1) PostCommand(e, kMenuSpeedSlow + static_cast<uint32_t>(env.text_speed));
  if (env.face != e.text.default_face)
    if (auto id = FontItemFor(e, env.face)) PostCommand(e, *id);
}

}  // namespace

bool ParseEnvironmentFile(std::span<const uint8_t> bytes, EnvironmentFile* out, std::string* problem) {
  if (bytes.size() > kEnvironmentMaxBytes) {
    *problem = "it is larger than " + std::to_string(kEnvironmentMaxBytes) + " bytes";
    return false;
  }
  EnvironmentFile env;
  int32_t* numbers[kNumberCount] = {&env.full_screen, &env.wave_on, &env.text_speed, &env.page_mode};
  size_t at = 0;
  for (int32_t* number : numbers) {
    if (bytes.size() - at < 4) {
      at = bytes.size();  // cut short: this number and the rest read as 0
      break;
    }
    *number = ReadLittleEndian32(bytes.data() + at);
    at += 4;
  }
  if (!InRange(env.full_screen, 1) || !InRange(env.wave_on, 1) || !InRange(env.text_speed, 2) ||
      !InRange(env.page_mode, 1)) {
    *problem = "a setting is out of its range";
    return false;
  }
  const auto* begin = bytes.data() + at;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, bytes.size() - at));
  const size_t length = nul ? static_cast<size_t>(nul - begin) : bytes.size() - at;
  if (length > kFaceNameMaxBytes) {
    *problem = "the font name is longer than " + std::to_string(kFaceNameMaxBytes) + " bytes";
    return false;
  }
  if (nul && nul + 1 != bytes.data() + bytes.size()) {
    *problem = "there are bytes after the font name";
    return false;
  }
  env.face.assign(reinterpret_cast<const char*>(begin), length);
  *out = std::move(env);
  return true;
}

std::vector<uint8_t> BuildEnvironmentFile(const EnvironmentFile& env) {
  std::vector<uint8_t> out;
  for (int32_t number : {env.full_screen, env.wave_on, env.text_speed, env.page_mode})
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(number) >> shift));
  out.insert(out.end(), env.face.begin(), env.face.end());
  out.push_back(0);
  return out;
}

void ReadEnvironment(Engine& e) {
  EnvironmentFile env;
  if (ReadGameFile(e, kEnvironmentFileName, kEnvironmentMaxBytes, &e.persist.environment_refused,
                   [&env](auto bytes, std::string* problem) { return ParseEnvironmentFile(bytes, &env, problem); }))
    PostSettings(e, env);
}

void WriteEnvironment(Engine& e) {
  WriteGameFile(e, kEnvironmentFileName, e.persist.environment_refused, [&e] {
    EnvironmentFile env;
    env.full_screen = e.shell.full_screen ? 1 : 0;
    env.wave_on = e.shell.wave_enabled ? 1 : 0;
    env.text_speed = e.shell.text_speed_setting;
    env.page_mode = e.shell.page_mode ? 1 : 0;
    // A face longer than the file allows would make the file unreadable:
    // such a choice is written as the default font.
    env.face = e.text.selected_face.size() <= kFaceNameMaxBytes ? e.text.selected_face : e.text.default_face;
    return std::optional(BuildEnvironmentFile(env));
  });
}

}  // namespace velq
