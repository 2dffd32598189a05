#include "platform/audio/midi_scan.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace velq {
namespace {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at;
  size_t end;
  bool Has(size_t n) const { return at <= end && end - at >= n; }
  std::optional<uint32_t> Big(int n) {
    if (!Has(static_cast<size_t>(n))) return std::nullopt;
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | bytes[at++];
    return v;
  }
  // A variable-length quantity: at most four bytes.
  std::optional<uint32_t> Vlq() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      if (!Has(1)) return std::nullopt;
      const uint8_t b = bytes[at++];
      v = v << 7 | (b & 0x7f);
      if (!(b & 0x80)) return v;
    }
    return std::nullopt;
  }
};

// What a first reading of the file finds, and a second one with the first
// program change of each channel known.
struct Firsts {
  std::array<uint64_t, 16> program{};  // the tick of each channel's first program change
  std::array<bool, 16> addressed{};
  bool second = false;
  // Second reading: some note may sound before the first program change.
  std::array<bool, 16> note_before_program{};
  MidiPieceReach* reach = nullptr;  // filled in when given
  Firsts() { program.fill(kNever); }
};

void Reach(MidiPieceReach& piece, bool before_program, int kind, int channel, uint8_t first, uint8_t second) {
  MidiChannelReach& reach = piece.reach[channel];
  if (kind == 0x9 && second > 0) reach.notes.set(size_t{first} * 128 + second);
  if (kind == 0x9 && second > 0 && before_program) reach.reset_notes.set(size_t{first} * 128 + second);
  if (kind == 0xc) reach.programs.set(first);
  if (kind == 0xb) piece.controllers.set(first);
  if (kind == 0xb && first == 0) reach.bank_msb.set(second);
  if (kind == 0xb && first == 32) reach.bank_lsb.set(second);
}

// One track's events from `r.at` to `r.end`; false when they do not parse.
bool ScanTrack(Reader r, Firsts& firsts) {
  uint64_t tick = 0;
  uint8_t status = 0;
  // A track's events are played in their order, so a program change earlier
  // in the same track comes first even at the same tick; the order of
  // events of two tracks at one tick is not relied on.
  std::array<bool, 16> program_in_track{};
  while (r.at < r.end) {
    auto delta = r.Vlq();
    if (!delta || !r.Has(1)) return false;
    tick += *delta;
    uint8_t byte = r.bytes[r.at];
    if (byte & 0x80) {
      ++r.at;
      status = byte;
    } else if (status < 0x80 || status >= 0xf0) {
      return false;  // running status with nothing to run on
    }
    if (status == 0xff) {  // meta event: type, length, data
      if (!r.Has(1)) return false;
      ++r.at;
      auto length = r.Vlq();
      if (!length || !r.Has(*length)) return false;
      r.at += *length;
      status = 0;
      continue;
    }
    if (status == 0xf0 || status == 0xf7) {  // system exclusive
      auto length = r.Vlq();
      if (!length || !r.Has(*length)) return false;
      r.at += *length;
      if (firsts.reach) firsts.reach->system_exclusive = true;
      status = 0;
      continue;
    }
    if (status > 0xf0) return false;
    const int kind = status >> 4, channel = status & 0x0f;
    const size_t data = (kind == 0xc || kind == 0xd) ? 1 : 2;
    if (!r.Has(data)) return false;
    const uint8_t first = r.bytes[r.at], velocity = data == 2 ? r.bytes[r.at + 1] : 0;
    // A status byte where data belongs: the file is not what it seems.
    if ((first | velocity) & 0x80) return false;
    r.at += data;
    firsts.addressed[channel] = true;
    if (!firsts.second) {
      if (kind == 0xc) firsts.program[channel] = std::min(firsts.program[channel], tick);
      continue;
    }
    const bool before_program = tick <= firsts.program[channel] && !program_in_track[channel];
    if (kind == 0x9 && velocity > 0 && before_program) firsts.note_before_program[channel] = true;
    if (kind == 0xc) program_in_track[channel] = true;
    if (firsts.reach) Reach(*firsts.reach, before_program, kind, channel, first, velocity);
  }
  return true;
}

bool ScanFile(const std::vector<uint8_t>& file, Firsts& firsts) {
  Reader r{file, 0, file.size()};
  if (r.Big(4) != 0x4d546864u) return false;  // "MThd"
  auto header = r.Big(4);
  if (!header || *header < 6 || !r.Has(*header)) return false;
  const uint32_t tracks = uint32_t{file[r.at + 2]} << 8 | file[r.at + 3];
  r.at += *header;
  uint32_t found = 0;
  while (r.Has(8)) {
    const auto id = r.Big(4);
    const auto length = r.Big(4);
    if (!r.Has(*length)) return false;
    if (*id == 0x4d54726bu) {  // "MTrk"
      if (!ScanTrack(Reader{file, r.at, r.at + *length}, firsts)) return false;
      ++found;
    }
    r.at += *length;
  }
  // A file cut before one of its tracks: that track's notes are unknown.
  return found >= tracks;
}

// Both readings; false when the file does not read whole.
bool ScanTwice(const std::vector<uint8_t>& file, Firsts& firsts) {
  if (!ScanFile(file, firsts)) return false;
  firsts.second = true;
  return ScanFile(file, firsts);
}

std::array<MidiChannelUse, 16> Uses(const Firsts& firsts) {
  std::array<MidiChannelUse, 16> use{};
  for (int c = 0; c < 16; ++c) {
    use[c].needs_reset_preset = firsts.note_before_program[c];
    use[c].addressed = firsts.addressed[c];
  }
  return use;
}

}  // namespace

std::array<MidiChannelUse, 16> ScanMidiChannels(const std::vector<uint8_t>& file) {
  Firsts firsts;
  if (ScanTwice(file, firsts)) return Uses(firsts);
  std::array<MidiChannelUse, 16> use{};
  for (auto& channel : use) channel = {true, true};
  return use;
}

std::unique_ptr<MidiPieceReach> ScanMidiPiece(const std::vector<uint8_t>& file) {
  auto piece = std::make_unique<MidiPieceReach>();
  Firsts firsts;
  firsts.reach = piece.get();
  if (!ScanTwice(file, firsts)) return nullptr;
  piece->channels = Uses(firsts);
  return piece;
}

}  // namespace velq
