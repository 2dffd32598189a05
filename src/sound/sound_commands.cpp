// The sound commands of the script.
#include <array>
#include <cstdint>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "sound/sound.h"

namespace velq {
// The track after "*", read as atoi reads: blanks, an optional sign and
// the leading digits (0 when there are none), held within 32 bits.
int32_t CdTrackNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // One sign at most is consumed, so "+-5" stops at the second sign and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // The cap is one past INT32_MAX so that a negated value can still reach INT32_MIN; capping at
  // each digit also keeps the product within 64 bits. "99999999999" ends as 2147483647.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

namespace {

// "*3" goes to CD track 3; a name without the star, even an empty one, goes to PlayMidi.
void PlayMusic(Engine& e, int32_t loop) {
  ReadBuffer buffer;
  const std::string_view name = ReadString(e, buffer);
  if (name.starts_with('*'))
    PlayCd(e, CdTrackNumber(name.substr(1)), loop);
  else
    PlayMidi(e, name, loop);
}

// Voice names separated by commas, one for each slot.
template <size_t kCount>
void ReadVoices(Engine& e, std::array<std::string, kCount>& slots) {
  for (size_t i = 0; i < kCount; ++i) {
    if (i > 0) ExpectComma(e);
    ReadBuffer buffer;
    slots[i] = std::string(ReadString(e, buffer));
  }
}

}  // namespace

void cmd_play(Engine& e) {
  PlayMusic(e, 1);
}

void cmd_playonce(Engine& e) {
  PlayMusic(e, 0);
}

// A playing MP3 is left alone here.
void cmd_stop(Engine& e) {
  StopCd(e);
  StopMidi(e);
  StopWave(e);
}

void cmd_playstop(Engine& e) {
  StopCd(e);
  StopMidi(e);
}

void cmd_wave(Engine& e) {
  ReadBuffer buffer;
  const std::string_view name = ReadString(e, buffer);
  if (name.empty())
    StopWave(e);
  else
    PlayWave(e, name, 0);
}

// Unlike cmd_wave, an empty name does not stop the current WAVE.
void cmd_waveloop(Engine& e) {
  ReadBuffer buffer;
  PlayWave(e, ReadString(e, buffer), 1);
}

void cmd_wavestop(Engine& e) {
  StopWave(e);
}

void cmd_mp3(Engine& e) {
  ReadBuffer buffer;
  PlayMp3(e, ReadString(e, buffer), 0);
}

void cmd_mp3loop(Engine& e) {
  ReadBuffer buffer;
  PlayMp3(e, ReadString(e, buffer), 1);
}

// The value stays in force for later CD stops until something sets it again.
void cmd_cdfadeout(Engine& e) {
  e.sound.cd_fade_time_ms = ReadNumber(e);
}

void cmd_soundpressplgin(Engine& e) {
  ReadBuffer buffer;
  const std::string_view entry = ReadString(e, buffer);
  // Checked before adding: the 50th entry is accepted, the 51st ends the run.
  if (e.sound.sound_plugins.size() >= SoundState::kMaxSoundPlugins)
    FatalError(e, Sjis("エラー"), Sjis("Sound press plug-in設定が多すぎます。"));
  std::string lowered(entry);
  // ConvertWithPlugin compares extensions exactly, so "A.DLL|OGG" is kept as "a.dll|ogg" and
  // serves "ogg". The first match wins, so registration order counts.
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  e.sound.sound_plugins.push_back(std::move(lowered));
}

void cmd_clickvoice(Engine& e) {
  ReadVoices(e, e.sound.click_voice);
}

void cmd_selectvoice(Engine& e) {
  ReadVoices(e, e.sound.select_voice);
}

// The order of the seven names matters, because the choice list picks them by index: 0 on opening,
// 1 on cancel, 2 on highlighting, 3 on choosing.
void cmd_menuselectvoice(Engine& e) {
  ReadVoices(e, e.sound.menu_select_voice);
}

void cmd_lookbackvoice(Engine& e) {
  ReadVoices(e, e.sound.lookback_voice);
}

}  // namespace velq
