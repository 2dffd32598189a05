// A SoundFont cut down to what one MIDI piece can sound. The synthesizer
// builds a table for every preset, zone and generator of the font it
// loads (close to 10 MB for the usual General MIDI font), and loads the
// samples of every zone of each preset a channel selects, heard or not.
// Given only the presets the piece can select and, within them, only the
// zones its keys and velocities reach, it builds and loads only those.
//
// The reduced font is the original file up to its preset data, unchanged
// (the sample data included: every sample keeps its place, so it is read
// and played exactly as before), followed by new preset data in which
// every kept preset, instrument, zone, generator, modulator and sample
// header is copied unchanged but for the indices that tie them together.
// Nothing here is certain to sound a note differently; anything that
// would need a guess about how the synthesizer reads an unusual font
// (a chunk out of its usual order, a zone it would drop or reinterpret)
// makes the reduction refuse, and the whole font is loaded instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/midi_scan.h"

namespace velq {

// Where a SoundFont file's preset data lies: the file must be a RIFF
// "sfbk" of exactly three lists, INFO, sdta and pdta in that order, the
// last one ending the file.
struct SoundFontLayout {
  uint64_t pdta_at = 0;    // the pdta list's header ("LIST", size, "pdta")
  uint32_t pdta_size = 0;  // its body after "pdta"
};
// `read` reads `n` bytes at an offset, false when it cannot.
using ReadAtFunction = std::function<bool(uint64_t offset, void* out, size_t n)>;
std::optional<SoundFontLayout> FindSoundFontLayout(const ReadAtFunction& read, uint64_t file_size);

// Preset data larger than this is not reduced (the usual GM fonts hold
// about 200 KB of it).
constexpr uint32_t kMaxPresetDataBytes = 16u << 20;

// What the zones kept can send to the synthesizer's effects: a generator
// of the send, or a modulator that may reach it.
struct EffectSends {
  bool chorus = false, reverb = false;
};

// The body of a new pdta list (the bytes after "pdta") holding what
// `piece` can sound of `pdta` (the same); nothing when `pdta` is not
// plainly well formed. `sends`, when given, is told what the kept zones
// send to the effects.
std::optional<std::vector<uint8_t>> ReducePresetData(const std::vector<uint8_t>& pdta, const MidiPieceReach& piece,
                                                     EffectSends* sends = nullptr);

// A reduced font as a file the synthesizer reads through callbacks: the
// original file's bytes up to its preset data, read from the file itself
// when asked for, and the new preset data held here (a few kilobytes).
class ReducedSoundFont {
 public:
  // Nothing when the file cannot be read or reduced.
  static std::unique_ptr<ReducedSoundFont> Make(const std::string& path, const MidiPieceReach& piece);
  ~ReducedSoundFont();
  ReducedSoundFont(const ReducedSoundFont&) = delete;
  ReducedSoundFont& operator=(const ReducedSoundFont&) = delete;

  uint64_t Size() const { return prefix_size_ + pdta_.size(); }
  // Thread-safe: the synthesizer may read samples on the audio thread.
  bool ReadAt(uint64_t offset, void* out, size_t n) const;
  // The name the synthesizer is given to open it by; it names no file that
  // can exist. `Find` turns such a name back into the font (nothing for
  // any other name).
  const std::string& Name() const { return name_; }
  static const ReducedSoundFont* Find(const char* name);
  // The preset data's size (for measuring).
  size_t PresetDataBytes() const { return pdta_.size(); }
  // Nothing the piece plays on this font can reach the effect: no kept
  // zone sends to it, and the piece sends neither its controller (91
  // reverb, 93 chorus) nor a parameter number or system exclusive message
  // that might. Its unit then only ever processes silence.
  bool ChorusSilent() const { return chorus_silent_; }
  bool ReverbSilent() const { return reverb_silent_; }

 private:
  ReducedSoundFont() = default;
  int fd_ = -1;
  uint64_t prefix_size_ = 0;          // the original's bytes up to pdta
  std::vector<uint8_t> riff_header_;  // its first 12 bytes, with the new size
  std::vector<uint8_t> pdta_;         // the new pdta list, header included
  std::string name_;
  bool chorus_silent_ = false, reverb_silent_ = false;
};

}  // namespace velq
