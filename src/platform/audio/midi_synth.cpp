#include "platform/audio/midi_synth.h"

#include <cstdio>

#include "platform/audio/lazy_libraries.h"
#include "platform/audio/midi_scan.h"
#include "platform/audio/soundfont_reduce.h"

namespace velq {
namespace {

void Quiet(int, const char*, void*) {}

// The synthesizer reads a reduced font through these, by the name the
// font gives it; any other name is not ours and is left to the next
// loader.
struct Handle {
  const ReducedSoundFont* font;
  uint64_t at = 0;
};

void* OpenFont(const char* name) {
  const ReducedSoundFont* font = ReducedSoundFont::Find(name);
  return font ? new Handle{font} : nullptr;
}

int ReadFont(void* buffer, fluid_long_long_t count, void* handle) {
  auto* h = static_cast<Handle*>(handle);
  if (count < 0 || !h->font->ReadAt(h->at, buffer, static_cast<size_t>(count))) return FLUID_FAILED;
  h->at += static_cast<uint64_t>(count);
  return FLUID_OK;
}

int SeekFont(void* handle, fluid_long_long_t offset, int origin) {
  auto* h = static_cast<Handle*>(handle);
  const long long base = origin == SEEK_SET   ? 0
                         : origin == SEEK_CUR ? static_cast<long long>(h->at)
                         : origin == SEEK_END ? static_cast<long long>(h->font->Size())
                                              : -1;
  if (base < 0 || offset < -base || offset > static_cast<long long>(h->font->Size()) - base) return FLUID_FAILED;
  h->at = static_cast<uint64_t>(base + offset);
  return FLUID_OK;
}

fluid_long_long_t TellFont(void* handle) {
  return static_cast<fluid_long_long_t>(static_cast<Handle*>(handle)->at);
}

int CloseFont(void* handle) {
  delete static_cast<Handle*>(handle);
  return FLUID_OK;
}

}  // namespace

std::unique_ptr<MidiSynth> MidiSynth::Make(const std::string& soundfont, const std::vector<uint8_t>& piece,
                                           bool whole_soundfont) {
  const LibFluid* fl = LoadLibFluid();
  if (!fl) return nullptr;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fl->fluid_set_log_function(level, Quiet, nullptr);
  std::unique_ptr<ReducedSoundFont> reduced;
  if (!whole_soundfont && !soundfont.empty())
    if (const auto reach = ScanMidiPiece(piece)) reduced = ReducedSoundFont::Make(soundfont, *reach);
  if (reduced) {
    auto m = Made(*fl, reduced.get());
    if (!m) return nullptr;
    fluid_sfloader_t* loader = fl->new_fluid_defsfloader(m->settings_);
    if (loader &&
        fl->fluid_sfloader_set_callbacks(loader, OpenFont, ReadFont, SeekFont, TellFont, CloseFont) == FLUID_OK) {
      fl->fluid_synth_add_sfloader(m->synth_, loader);  // the synthesizer owns it now
      if (fl->fluid_synth_sfload(m->synth_, reduced->Name().c_str(), 0) >= 0) {
        m->reduced_ = std::move(reduced);
        return m;
      }
    } else if (loader) {
      fl->delete_fluid_sfloader(loader);
    }
    // The synthesizer would not read the reduced font: the whole one, then.
  }
  auto m = Made(*fl, nullptr);
  if (!m || soundfont.empty()) return m;
  // No preset is selected yet: the piece's reset selects them.
  if (fl->fluid_synth_sfload(m->synth_, soundfont.c_str(), 0) < 0)
    std::fprintf(stderr, "velquorin: cannot load the SoundFont %s; MIDI plays silently\n", soundfont.c_str());
  return m;
}

std::unique_ptr<MidiSynth> MidiSynth::Made(const LibFluid& fl, const ReducedSoundFont* font) {
  std::unique_ptr<MidiSynth> m(new MidiSynth);
  m->fluid_ = &fl;
  m->settings_ = fl.new_fluid_settings();
  if (!m->settings_) return nullptr;
  fl.fluid_settings_setnum(m->settings_, "synth.sample-rate", kRateHz);
  fl.fluid_settings_setnum(m->settings_, "synth.gain", 0.5);
  // Samples are loaded as the piece selects presets, not the whole font at once.
  fl.fluid_settings_setint(m->settings_, "synth.dynamic-sample-loading", 1);
  // The player keeps time by the samples rendered, not by a clock thread.
  fl.fluid_settings_setstr(m->settings_, "player.timing-source", "sample");
  // An effect that can only ever process silence is not run at all (it
  // would add nothing to the sound, at a fifth of the synthesizer's time).
  if (font && font->ChorusSilent()) fl.fluid_settings_setint(m->settings_, "synth.chorus.active", 0);
  if (font && font->ReverbSilent()) fl.fluid_settings_setint(m->settings_, "synth.reverb.active", 0);
  m->synth_ = fl.new_fluid_synth(m->settings_);
  if (!m->synth_) return nullptr;
  return m;
}

MidiSynth::~MidiSynth() {
  if (synth_) fluid_->delete_fluid_synth(synth_);
  if (settings_) fluid_->delete_fluid_settings(settings_);
}

}  // namespace velq
