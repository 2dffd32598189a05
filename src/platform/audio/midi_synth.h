// The FluidSynth synthesizer a MIDI piece plays on, made for that piece:
// it loads only the part of the SoundFont the piece can sound (see
// soundfont_reduce.h), or the whole font when that part cannot be told.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace velq {

struct LibFluid;
class ReducedSoundFont;

class MidiSynth {
 public:
  static constexpr uint32_t kRateHz = 44100;
  // Nothing without FluidSynth. An empty `soundfont`, or one that does not
  // load, gives a synthesizer that plays in silence (timing intact; one
  // line on standard error for a font that does not load).
  // `whole_soundfont` loads the whole font whatever the piece.
  static std::unique_ptr<MidiSynth> Make(const std::string& soundfont, const std::vector<uint8_t>& piece,
                                         bool whole_soundfont);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  const LibFluid& Fluid() const { return *fluid_; }
  fluid_synth_t* Synth() const { return synth_; }
  // Whether the font loaded is cut down to the piece (for tests and
  // measuring).
  bool Reduced() const { return reduced_ != nullptr; }

 private:
  MidiSynth() = default;
  // Settings and a synthesizer with no font yet; its effects as `font`
  // (when given) needs them.
  static std::unique_ptr<MidiSynth> Made(const LibFluid& fl, const ReducedSoundFont* font);
  const LibFluid* fluid_ = nullptr;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  // Read by the synthesizer as long as it lives (samples are loaded as
  // presets are selected).
  std::unique_ptr<ReducedSoundFont> reduced_;
};

}  // namespace velq
