// Auto-forward (the player's A key): each click wait ends by itself after
// a pause that grows with the text shown since the wait before it, the
// longer of 1.5 s and 60 ms a character. A click still ends it at once;
// the script's autoclick, where on, wins. The setting is the player's own
// and outlasts the run in the settings store (registry.ini).
#pragma once

#include <cstdint>
#include <optional>

namespace velq {

struct Engine;

inline constexpr uint32_t kAutoForwardLeastMs = 1500;
inline constexpr uint32_t kAutoForwardPerCharMs = 60;

// At every engine start: the remembered setting, where the platform keeps
// the player's settings (Platform::KeepsPlayerSettings).
void LoadAutoForwardSetting(Engine& e);

// A: on or off, kept in the store and said in a notice. Turning it on ends
// no wait at once: a wait already running counts its pause from now.
void ToggleAutoForward(Engine& e);

// The clock value a click wait begun (or given back to the player after a
// menu) at `from_ms` ends at by itself; nothing while auto-forward is off.
std::optional<uint32_t> AutoForwardDeadline(const Engine& e, uint32_t from_ms);

// The text display counts what it draws; a click wait's end starts again.
void CountCharactersDrawn(Engine& e, int chars);
void StartCharacterCount(Engine& e);

}  // namespace velq
