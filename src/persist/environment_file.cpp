// "envdata": the player's choices from the main menu, written at every end
// of the program and restored at every engine start by posting the same
// menu commands the player chose, so the check marks follow.
#include <algorithm>
#include <optional>

#include "core/engine.h"
#include "persist/persist.h"
#include "persist/persist_files.h"
#include "shell/shell_state.h"

namespace velq {
namespace {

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

void ReadEnvironment(Engine& e) {
  EnvironmentFile env;
  if (ReadKeptFile(e, kEnvironmentFileName, kEnvironmentMaxBytes, &e.persist.environment_refused,
                   [&env](auto bytes, std::string* problem) { return ParseEnvironmentFile(bytes, &env, problem); }))
    PostSettings(e, env);
}

void WriteEnvironment(Engine& e) {
  WriteKeptFile(e, kEnvironmentFileName, e.persist.environment_refused, [&e] {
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
