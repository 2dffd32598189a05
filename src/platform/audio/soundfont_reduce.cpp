#include "platform/audio/soundfont_reduce.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>

namespace velq {
namespace {

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
bool IdIs(const uint8_t* p, const char* id) {
  return std::memcmp(p, id, 4) == 0;
}

// Generator operators that matter here.
constexpr uint16_t kKeyRange = 43, kVelRange = 44, kInstrument = 41, kSampleId = 53;
constexpr uint16_t kChorusSend = 15, kReverbSend = 16;
// Record sizes of the nine sub-chunks, in the order the format fixes.
constexpr std::array<const char*, 9> kChunkIds = {"phdr", "pbag", "pmod", "pgen", "inst",
                                                  "ibag", "imod", "igen", "shdr"};
constexpr std::array<size_t, 9> kRecordBytes = {38, 4, 10, 4, 22, 4, 10, 4, 46};
enum Chunk { kPhdr, kPbag, kPmod, kPgen, kInst, kIbag, kImod, kIgen, kShdr };

// One sub-chunk's records; the last is the terminal record.
struct Records {
  const uint8_t* data = nullptr;
  size_t count = 0, size = 0;
  const uint8_t* At(size_t i) const { return data + i * size; }
};

// The rectangle of keys and velocities a zone answers to.
struct Range {
  int key_lo = 0, key_hi = 127, vel_lo = 0, vel_hi = 127;
  Range Meet(const Range& o) const {
    return {std::max(key_lo, o.key_lo), std::min(key_hi, o.key_hi), std::max(vel_lo, o.vel_lo),
            std::min(vel_hi, o.vel_hi)};
  }
  bool Empty() const { return key_lo > key_hi || vel_lo > vel_hi; }
};

// Counts of a channel's notes over key and velocity, summed from the
// origin, so that any rectangle is counted in four looks.
class NoteCounts {
 public:
  explicit NoteCounts(const std::bitset<128 * 128>& notes) : sum_(129 * 129) {
    for (int k = 0; k < 128; ++k)
      for (int v = 0; v < 128; ++v)
        sum_[At(k + 1, v + 1)] = static_cast<uint16_t>(sum_[At(k, v + 1)] + sum_[At(k + 1, v)] - sum_[At(k, v)] +
                                                       (notes.test(static_cast<size_t>(k * 128 + v)) ? 1 : 0));
  }
  bool Any(const Range& r) const {
    if (r.Empty()) return false;
    const int total = sum_[At(r.key_hi + 1, r.vel_hi + 1)] - sum_[At(r.key_lo, r.vel_hi + 1)] -
                      sum_[At(r.key_hi + 1, r.vel_lo)] + sum_[At(r.key_lo, r.vel_lo)];
    return total > 0;
  }

 private:
  static size_t At(int k, int v) { return static_cast<size_t>(k * 129 + v); }
  std::vector<uint16_t> sum_;
};

// A zone's own key and velocity range, read only where the format puts
// them (a key range first, a velocity range first or right after it).
// One anywhere else, or one upside down, counts as the whole range: the
// zone is then kept whatever a synthesizer makes of it.
Range ZoneRange(const Records& gens, size_t first, size_t end) {
  Range r;
  size_t at = first;
  auto take = [&](uint16_t op, int& lo, int& hi) {
    if (at >= end || Le16(gens.At(at)) != op) return;
    const uint8_t* amount = gens.At(at) + 2;
    if (amount[0] <= amount[1] && amount[1] < 128) {
      lo = amount[0];
      hi = amount[1];
    }
    ++at;
  };
  take(kKeyRange, r.key_lo, r.key_hi);
  take(kVelRange, r.vel_lo, r.vel_hi);
  return r;
}

// The generator of operator `op` that ends a zone (an instrument or a
// sample), as an index into `gens`; nothing when the zone has none.
std::optional<size_t> Terminal(const Records& gens, size_t first, size_t end, uint16_t op) {
  for (size_t g = first; g < end; ++g)
    if (Le16(gens.At(g)) == op) return g;
  return std::nullopt;
}

struct Zone {
  size_t gen_first, gen_end, mod_first, mod_end;
  std::optional<size_t> link;  // the instrument's or sample's index
  Range range;
};

// The zones of headers `hdr` (presets or instruments) through their bags;
// false when an index runs backwards or out of its chunk, a zone other
// than the first has no terminal generator (a synthesizer would drop it,
// and dropping the zones before it would make it a global zone), or a
// terminal generator is not the zone's last or points past `links`.
bool ReadZones(const Records& hdr, size_t bag_at, const Records& bags, const Records& mods, const Records& gens,
               uint16_t op, size_t links, std::vector<std::vector<Zone>>& out) {
  out.assign(hdr.count - 1, {});
  for (size_t h = 0; h + 1 < hdr.count; ++h) {
    const size_t first = Le16(hdr.At(h) + bag_at), end = Le16(hdr.At(h + 1) + bag_at);
    if (first > end || end >= bags.count) return false;
    for (size_t z = first; z < end; ++z) {
      Zone zone{Le16(bags.At(z)), Le16(bags.At(z + 1)), Le16(bags.At(z) + 2), Le16(bags.At(z + 1) + 2), {}, {}};
      if (zone.gen_first > zone.gen_end || zone.gen_end >= gens.count || zone.mod_first > zone.mod_end ||
          zone.mod_end >= mods.count)
        return false;
      const auto terminal = Terminal(gens, zone.gen_first, zone.gen_end, op);
      if (terminal) {
        if (*terminal + 1 != zone.gen_end) return false;
        zone.link = Le16(gens.At(*terminal) + 2);
        if (*zone.link >= links) return false;
      } else if (z != first) {
        return false;
      }
      zone.range = ZoneRange(gens, zone.gen_first, zone.gen_end);
      out[h].push_back(zone);
    }
  }
  return true;
}

// Writes a sub-chunk: id, size, records.
void AppendChunk(std::vector<uint8_t>& out, int chunk, const std::vector<uint8_t>& body) {
  out.insert(out.end(), kChunkIds[chunk], kChunkIds[chunk] + 4);
  Append32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

void AppendRecord(std::vector<uint8_t>& out, const Records& from, size_t i) {
  out.insert(out.end(), from.At(i), from.At(i) + from.size);
}

// Which channels can have each preset selected, as masks of 16 bits:
// `any` for the channels where it can sound any of their notes, `reset`
// for those where it can sound only the notes before their first program
// change (a reset's preset).
// A channel can select any preset whose program it changes to in any
// bank its bank selects can make, read each way a synthesizer may read
// them; drums (channel 10, or any channel when system exclusive messages
// may make it one) in bank 128 too. Where such a preset is missing the
// synthesizer falls back to program 0 of bank 0 or of the drum bank:
// those count too. A reset selects program 0 of bank 0 (the drum bank on
// channel 10), and a system exclusive message may reset the channel
// anywhere in the piece.
struct PresetChannels {
  uint16_t any = 0, reset = 0;
};
std::vector<PresetChannels> ChannelsOfPresets(const Records& phdr, const MidiPieceReach& piece) {
  std::map<uint32_t, std::vector<size_t>> by_bank_program;
  for (size_t p = 0; p + 1 < phdr.count; ++p)
    by_bank_program[uint32_t{Le16(phdr.At(p) + 22)} << 16 | Le16(phdr.At(p) + 20)].push_back(p);
  std::vector<PresetChannels> channels(phdr.count);
  auto select = [&](uint32_t bank, uint32_t program, uint16_t PresetChannels::*mask, int channel) {
    auto it = by_bank_program.find(bank << 16 | program);
    if (it == by_bank_program.end()) return false;
    for (size_t p : it->second) channels[p].*mask |= static_cast<uint16_t>(1u << channel);
    return true;
  };
  for (int c = 0; c < 16; ++c) {
    const MidiChannelReach& reach = piece.reach[c];
    const bool drums = c == 9 || piece.system_exclusive;
    std::bitset<128> programs = reach.programs;
    if (piece.system_exclusive && reach.notes.any()) programs.set(0);
    if (piece.channels[c].needs_reset_preset) {
      const bool found = select(c == 9 ? 128 : 0, 0, &PresetChannels::reset, c);
      if (!found) {
        select(0, 0, &PresetChannels::reset, c);
        select(128, 0, &PresetChannels::reset, c);
      }
    }
    if (programs.none()) continue;
    // Every bank the channel can make (some thousands at most), then every
    // preset of the font in one of them: a piece's bank selects cost no
    // more than the font's length.
    auto banks = std::make_unique<std::bitset<128 * 128>>();
    for (uint32_t m = 0; m < 128; ++m) {
      if (m && !reach.bank_msb.test(m)) continue;
      for (uint32_t l = 0; l < 128; ++l) {
        if (l && !reach.bank_lsb.test(l)) continue;
        banks->set(m), banks->set(l), banks->set(m * 128 + l);
      }
    }
    if (drums) banks->set(128);
    std::array<size_t, 128> found{};
    for (const auto& [key, presets] : by_bank_program) {
      const uint32_t bank = key >> 16, program = key & 0xffff;
      if (program >= 128 || !programs.test(program) || bank >= banks->size() || !banks->test(bank)) continue;
      for (size_t p : presets) channels[p].any |= static_cast<uint16_t>(1u << c);
      ++found[program];
    }
    for (uint32_t program = 0; program < 128; ++program)
      if (programs.test(program) && found[program] < banks->count()) {
        select(0, 0, &PresetChannels::any, c);
        if (drums) select(128, 0, &PresetChannels::any, c);
      }
  }
  return channels;
}

}  // namespace

std::optional<SoundFontLayout> FindSoundFontLayout(const ReadAtFunction& read, uint64_t file_size) {
  uint8_t head[12];
  if (file_size < 12 || !read(0, head, 12) || !IdIs(head, "RIFF") || !IdIs(head + 8, "sfbk")) return std::nullopt;
  // The RIFF's size must be the file's: nothing lies after it.
  if (uint64_t{Le32(head + 4)} + 8 != file_size) return std::nullopt;
  uint64_t at = 12;
  for (const char* kind : {"INFO", "sdta", "pdta"}) {
    uint8_t list[12];
    if (file_size - at < 12 || !read(at, list, 12) || !IdIs(list, "LIST") || !IdIs(list + 8, kind)) return std::nullopt;
    const uint32_t size = Le32(list + 4);
    if (size < 4 || size % 2 != 0 || size > file_size - at - 8) return std::nullopt;
    if (std::strcmp(kind, "pdta") == 0) {
      if (at + 8 + size != file_size) return std::nullopt;
      return SoundFontLayout{at, size - 4};
    }
    at += 8 + uint64_t{size};
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReducePresetData(const std::vector<uint8_t>& pdta, const MidiPieceReach& piece,
                                                     EffectSends* sends) {
  if (pdta.size() > kMaxPresetDataBytes) return std::nullopt;
  // The nine sub-chunks, in their order, each a whole number of records
  // ending with its terminal record.
  std::array<Records, 9> chunk;
  size_t at = 0;
  for (int i = 0; i < 9; ++i) {
    if (pdta.size() - at < 8 || !IdIs(pdta.data() + at, kChunkIds[i])) return std::nullopt;
    const uint32_t size = Le32(pdta.data() + at + 4);
    if (size > pdta.size() - at - 8 || size % kRecordBytes[i] != 0 || size == 0) return std::nullopt;
    chunk[i] = {pdta.data() + at + 8, size / kRecordBytes[i], kRecordBytes[i]};
    at += 8 + size;
  }
  if (at != pdta.size()) return std::nullopt;
  const Records &phdr = chunk[kPhdr], &pbag = chunk[kPbag], &pmod = chunk[kPmod], &pgen = chunk[kPgen];
  const Records &inst = chunk[kInst], &ibag = chunk[kIbag], &imod = chunk[kImod], &igen = chunk[kIgen];
  const Records& shdr = chunk[kShdr];
  std::vector<std::vector<Zone>> preset_zones, inst_zones;
  if (!ReadZones(phdr, 24, pbag, pmod, pgen, kInstrument, inst.count - 1, preset_zones) ||
      !ReadZones(inst, 20, ibag, imod, igen, kSampleId, shdr.count - 1, inst_zones))
    return std::nullopt;

  // Which presets can be selected, and which of their zones, and of their
  // instruments' zones, sound a note some channel that selects them plays.
  std::vector<std::unique_ptr<NoteCounts>> counts(16), reset_counts(16);
  for (int c = 0; c < 16; ++c) {
    if (piece.reach[c].notes.any()) counts[c] = std::make_unique<NoteCounts>(piece.reach[c].notes);
    if (piece.reach[c].reset_notes.any()) reset_counts[c] = std::make_unique<NoteCounts>(piece.reach[c].reset_notes);
  }
  const std::vector<PresetChannels> preset_channels = ChannelsOfPresets(phdr, piece);
  auto sounds = [&](const PresetChannels& on, const Range& range) {
    for (int c = 0; c < 16; ++c)
      if (((on.any >> c & 1) && counts[c] && counts[c]->Any(range)) ||
          ((on.reset >> c & 1) && reset_counts[c] && reset_counts[c]->Any(range)))
        return true;
    return false;
  };
  std::vector<std::vector<bool>> keep_preset_zone(preset_zones.size()), keep_inst_zone(inst_zones.size());
  for (size_t i = 0; i < inst_zones.size(); ++i) keep_inst_zone[i].assign(inst_zones[i].size(), false);
  for (size_t p = 0; p < preset_zones.size(); ++p) {
    keep_preset_zone[p].assign(preset_zones[p].size(), false);
    for (size_t z = 0; z < preset_zones[p].size(); ++z) {
      const Zone& pz = preset_zones[p][z];
      if (!pz.link) {
        keep_preset_zone[p][z] = true;  // the global zone
        continue;
      }
      std::vector<Zone>& izones = inst_zones[*pz.link];
      for (size_t iz = 0; iz < izones.size(); ++iz) {
        if (!izones[iz].link) continue;
        if (sounds(preset_channels[p], pz.range.Meet(izones[iz].range))) {
          keep_preset_zone[p][z] = true;
          keep_inst_zone[*pz.link][iz] = true;
        }
      }
    }
  }

  // New indices of the instruments and samples kept.
  constexpr size_t kDropped = SIZE_MAX;
  std::vector<size_t> new_inst(inst.count - 1, kDropped), new_sample(shdr.count - 1, kDropped);
  std::vector<size_t> insts, samples;
  for (size_t p = 0; p < preset_zones.size(); ++p)
    for (size_t z = 0; z < preset_zones[p].size(); ++z)
      if (keep_preset_zone[p][z] && preset_zones[p][z].link && new_inst[*preset_zones[p][z].link] == kDropped) {
        new_inst[*preset_zones[p][z].link] = insts.size();
        insts.push_back(*preset_zones[p][z].link);
      }
  auto keep_sample = [&](size_t s) {
    // A stereo partner comes along, so every header's link stays good.
    while (s < new_sample.size() && new_sample[s] == kDropped) {
      new_sample[s] = samples.size();
      samples.push_back(s);
      // (Mono and ROM samples have no partner, whatever their link says.)
      if (!(Le16(shdr.At(s) + 44) & (2 | 4 | 8))) break;
      s = Le16(shdr.At(s) + 42);
    }
  };
  for (size_t i : insts)
    for (size_t z = 0; z < inst_zones[i].size(); ++z)
      if (inst_zones[i][z].link && keep_inst_zone[i][z]) keep_sample(*inst_zones[i][z].link);

  // The new chunks. Presets with no zone left stay, so that the piece's
  // program changes find them as before (a missing one would fall back).
  std::array<std::vector<uint8_t>, 9> out;
  EffectSends found;
  auto copy_zone = [&](const Zone& zone, const Records& gens, const Records& mods, int bag_chunk, int gen_chunk,
                       int mod_chunk, const std::vector<size_t>& new_link) {
    for (size_t g = zone.gen_first; g < zone.gen_end; ++g) {
      const uint16_t op = Le16(gens.At(g)), amount = Le16(gens.At(g) + 2);
      found.chorus |= op == kChorusSend && amount != 0;
      found.reverb |= op == kReverbSend && amount != 0;
    }
    // A modulator into the send, or into another modulator (a link).
    for (size_t m = zone.mod_first; m < zone.mod_end; ++m) {
      const uint16_t dest = Le16(mods.At(m) + 2);
      found.chorus |= dest == kChorusSend || (dest & 0x8000);
      found.reverb |= dest == kReverbSend || (dest & 0x8000);
    }
    std::vector<uint8_t>& bag = out[bag_chunk];
    bag.resize(bag.size() + 4);
    Put16(bag, bag.size() - 4, static_cast<uint32_t>(out[gen_chunk].size() / 4));
    Put16(bag, bag.size() - 2, static_cast<uint32_t>(out[mod_chunk].size() / 10));
    for (size_t g = zone.gen_first; g < zone.gen_end; ++g) AppendRecord(out[gen_chunk], gens, g);
    if (zone.link) Put16(out[gen_chunk], out[gen_chunk].size() - 2, static_cast<uint32_t>(new_link[*zone.link]));
    for (size_t m = zone.mod_first; m < zone.mod_end; ++m) AppendRecord(out[mod_chunk], mods, m);
  };
  for (size_t p = 0; p < preset_zones.size(); ++p) {
    if (!preset_channels[p].any && !preset_channels[p].reset) continue;
    AppendRecord(out[kPhdr], phdr, p);
    Put16(out[kPhdr], out[kPhdr].size() - 38 + 24, static_cast<uint32_t>(out[kPbag].size() / 4));
    for (size_t z = 0; z < preset_zones[p].size(); ++z)
      if (keep_preset_zone[p][z]) copy_zone(preset_zones[p][z], pgen, pmod, kPbag, kPgen, kPmod, new_inst);
  }
  for (size_t i : insts) {
    AppendRecord(out[kInst], inst, i);
    Put16(out[kInst], out[kInst].size() - 22 + 20, static_cast<uint32_t>(out[kIbag].size() / 4));
    for (size_t z = 0; z < inst_zones[i].size(); ++z)
      if (!inst_zones[i][z].link || keep_inst_zone[i][z])
        copy_zone(inst_zones[i][z], igen, imod, kIbag, kIgen, kImod, new_sample);
  }
  for (size_t s : samples) {
    AppendRecord(out[kShdr], shdr, s);
    const size_t link = Le16(shdr.At(s) + 42);
    if (link < new_sample.size()) Put16(out[kShdr], out[kShdr].size() - 4, static_cast<uint32_t>(new_sample[link]));
  }
  // Every index must fit the format's 16 bits (they can only shrink).
  // The terminal records, pointing at the ends of the chunks they index.
  AppendRecord(out[kPhdr], phdr, phdr.count - 1);
  Put16(out[kPhdr], out[kPhdr].size() - 38 + 24, static_cast<uint32_t>(out[kPbag].size() / 4));
  AppendRecord(out[kPbag], pbag, pbag.count - 1);
  Put16(out[kPbag], out[kPbag].size() - 4, static_cast<uint32_t>(out[kPgen].size() / 4));
  Put16(out[kPbag], out[kPbag].size() - 2, static_cast<uint32_t>(out[kPmod].size() / 10));
  AppendRecord(out[kPmod], pmod, pmod.count - 1);
  AppendRecord(out[kPgen], pgen, pgen.count - 1);
  AppendRecord(out[kInst], inst, inst.count - 1);
  Put16(out[kInst], out[kInst].size() - 22 + 20, static_cast<uint32_t>(out[kIbag].size() / 4));
  AppendRecord(out[kIbag], ibag, ibag.count - 1);
  Put16(out[kIbag], out[kIbag].size() - 4, static_cast<uint32_t>(out[kIgen].size() / 4));
  Put16(out[kIbag], out[kIbag].size() - 2, static_cast<uint32_t>(out[kImod].size() / 10));
  AppendRecord(out[kImod], imod, imod.count - 1);
  AppendRecord(out[kIgen], igen, igen.count - 1);
  AppendRecord(out[kShdr], shdr, shdr.count - 1);

  std::vector<uint8_t> body;
  for (int i = 0; i < 9; ++i) AppendChunk(body, i, out[i]);
  if (sends) *sends = found;
  return body;
}

// --- the reduced font as a file ------------------------------------------

namespace {

// Under /dev/null, which is no folder, so no file can have such a name.
constexpr char kNamePrefix[] = "/dev/null/velquorin-reduced-soundfont/";

}  // namespace

std::unique_ptr<ReducedSoundFont> ReducedSoundFont::Make(const std::string& path, const MidiPieceReach& piece) {
  std::unique_ptr<ReducedSoundFont> font(new ReducedSoundFont);
  font->fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (font->fd_ < 0 || ::fstat(font->fd_, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const int fd = font->fd_;
  const ReadAtFunction read = [fd](uint64_t offset, void* out, size_t n) {
    return ::pread(fd, out, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
  };
  const auto layout = FindSoundFontLayout(read, static_cast<uint64_t>(st.st_size));
  if (!layout || layout->pdta_size > kMaxPresetDataBytes) return nullptr;
  std::vector<uint8_t> pdta(layout->pdta_size);
  if (!read(layout->pdta_at + 12, pdta.data(), pdta.size())) return nullptr;
  EffectSends sends;
  auto body = ReducePresetData(pdta, piece, &sends);
  if (!body) return nullptr;
  // Parameter numbers (controllers 98, 99) may set any generator.
  const bool may_set = piece.system_exclusive || piece.controllers.test(98) || piece.controllers.test(99);
  font->chorus_silent_ = !sends.chorus && !may_set && !piece.controllers.test(93);
  font->reverb_silent_ = !sends.reverb && !may_set && !piece.controllers.test(91);
  font->prefix_size_ = layout->pdta_at;
  font->pdta_ = {'L', 'I', 'S', 'T'};
  Append32(font->pdta_, static_cast<uint32_t>(body->size() + 4));
  font->pdta_.insert(font->pdta_.end(), {'p', 'd', 't', 'a'});
  font->pdta_.insert(font->pdta_.end(), body->begin(), body->end());
  font->riff_header_.resize(12);
  if (!read(0, font->riff_header_.data(), 12)) return nullptr;
  const uint64_t riff_size = font->Size() - 8;
  if (riff_size > UINT32_MAX) return nullptr;
  for (int i = 0; i < 4; ++i) font->riff_header_[4 + i] = static_cast<uint8_t>(riff_size >> (8 * i));
  // The synthesizer shares loaded samples between fonts of the same name:
  // the name tells the content too, so a font made later at the same
  // address from other bytes never shares a sample it does not hold.
  uint64_t hash = 14695981039346656037u;
  auto mix = [&hash](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211u;
  };
  mix(reinterpret_cast<const uint8_t*>(path.data()), path.size());
  mix(font->pdta_.data(), font->pdta_.size());
  char name[sizeof kNamePrefix + 40];
  std::snprintf(name, sizeof name, "%s%016" PRIx64 "/%" PRIxPTR, kNamePrefix, hash,
                reinterpret_cast<uintptr_t>(font.get()));
  font->name_ = name;
  return font;
}

ReducedSoundFont::~ReducedSoundFont() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReducedSoundFont::ReadAt(uint64_t offset, void* out, size_t n) const {
  if (offset > Size() || n > Size() - offset) return false;
  auto* to = static_cast<uint8_t*>(out);
  while (n > 0) {
    size_t part;
    if (offset < riff_header_.size()) {
      part = std::min<uint64_t>(n, riff_header_.size() - offset);
      std::memcpy(to, riff_header_.data() + offset, part);
    } else if (offset < prefix_size_) {
      part = std::min<uint64_t>(n, prefix_size_ - offset);
      const ssize_t got = ::pread(fd_, to, part, static_cast<off_t>(offset));
      if (got <= 0) return false;
      part = static_cast<size_t>(got);
    } else {
      part = n;
      std::memcpy(to, pdta_.data() + (offset - prefix_size_), part);
    }
    to += part;
    offset += part;
    n -= part;
  }
  return true;
}

const ReducedSoundFont* ReducedSoundFont::Find(const char* name) {
  const size_t prefix = sizeof kNamePrefix - 1;
  if (!name || std::strncmp(name, kNamePrefix, prefix) != 0) return nullptr;
  const char* slash = std::strchr(name + prefix, '/');
  if (!slash) return nullptr;
  char* end = nullptr;
  const uintmax_t address = std::strtoumax(slash + 1, &end, 16);
  if (end == slash + 1 || *end != '\0') return nullptr;
  return reinterpret_cast<const ReducedSoundFont*>(static_cast<uintptr_t>(address));
}

}  // namespace velq
