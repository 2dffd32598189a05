// Cutting a SoundFont down to what a piece can sound, on small fonts built
// here: which presets, zones and samples stay, and that anything unusual
// refuses the cut (the synthesizer then loads the whole font, so nothing
// the piece plays can go missing).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/midi_scan.h"
#include "platform/audio/midi_synth.h"
#include "platform/audio/soundfont_reduce.h"
#include "support/test_game.h"

namespace velq {
namespace {

using Bytes = std::vector<uint8_t>;

void Le(Bytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  Le(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
void Name(Bytes& out, const std::string& name) {
  Bytes field(20, 0);
  std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), 19));
  out.insert(out.end(), field.begin(), field.end());
}

struct Gen {
  uint16_t op, amount;
};
uint16_t Span(int lo, int hi) {
  return static_cast<uint16_t>(lo | hi << 8);
}
constexpr uint16_t kKeys = 43, kVels = 44, kInst = 41, kSample = 53, kReverb = 16;

struct Preset {
  std::string name;
  int program, bank;
  std::vector<std::vector<Gen>> zones;
};
struct Instrument {
  std::string name;
  std::vector<std::vector<Gen>> zones;
};
struct Sample {
  std::string name;
  uint32_t start, end;
  int link, type;
};

// A font's preset data: its nine sub-chunks (no modulators).
Bytes PresetData(const std::vector<Preset>& presets, const std::vector<Instrument>& insts,
                 const std::vector<Sample>& samples) {
  Bytes phdr, pbag, pgen, inst, ibag, igen, shdr, mod(10, 0);
  uint32_t bags = 0, gens = 0;
  for (const Preset& p : presets) {
    Name(phdr, p.name);
    Le(phdr, p.program, 2), Le(phdr, p.bank, 2), Le(phdr, bags, 2), Le(phdr, 0, 4), Le(phdr, 0, 4), Le(phdr, 0, 4);
    for (const auto& zone : p.zones) {
      Le(pbag, gens, 2), Le(pbag, 0, 2), ++bags;
      for (const Gen& g : zone) Le(pgen, g.op, 2), Le(pgen, g.amount, 2), ++gens;
    }
  }
  Name(phdr, "EOP");
  Le(phdr, 0, 4), Le(phdr, bags, 2);
  phdr.resize(phdr.size() + 12);
  Le(pbag, gens, 2), Le(pbag, 0, 2), Le(pgen, 0, 4);
  bags = gens = 0;
  for (const Instrument& i : insts) {
    Name(inst, i.name);
    Le(inst, bags, 2);
    for (const auto& zone : i.zones) {
      Le(ibag, gens, 2), Le(ibag, 0, 2), ++bags;
      for (const Gen& g : zone) Le(igen, g.op, 2), Le(igen, g.amount, 2), ++gens;
    }
  }
  Name(inst, "EOI");
  Le(inst, bags, 2), Le(ibag, gens, 2), Le(ibag, 0, 2), Le(igen, 0, 4);
  for (const Sample& s : samples) {
    Name(shdr, s.name);
    Le(shdr, s.start, 4), Le(shdr, s.end, 4), Le(shdr, s.start + 8, 4), Le(shdr, s.end - 8, 4), Le(shdr, 44100, 4);
    Le(shdr, 60, 1), Le(shdr, 0, 1), Le(shdr, s.link, 2), Le(shdr, s.type, 2);
  }
  Name(shdr, "EOS");
  shdr.resize(shdr.size() + 26);
  Bytes out;
  for (const auto& [id, body] : std::vector<std::pair<const char*, Bytes>>{{"phdr", phdr},
                                                                           {"pbag", pbag},
                                                                           {"pmod", mod},
                                                                           {"pgen", pgen},
                                                                           {"inst", inst},
                                                                           {"ibag", ibag},
                                                                           {"imod", mod},
                                                                           {"igen", igen},
                                                                           {"shdr", shdr}}) {
    Bytes c = Chunk(id, body);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// Three presets: a piano (0, 0) of one instrument; strings (0, 40) whose
// soft and loud zones use two instruments; a drum kit (128, 0). The
// instruments split the keyboard; one of them has a stereo pair.
Bytes SmallFont() {
  return PresetData(
      {{"Piano", 0, 0, {{{kKeys, Span(0, 127)}, {kInst, 0}}}},
       {"Strings", 40, 0, {{{kReverb, 100}}, {{kVels, Span(0, 64)}, {kInst, 1}}, {{kVels, Span(65, 127)}, {kInst, 0}}}},
       {"Kit", 0, 128, {{{kKeys, Span(35, 40)}, {kInst, 1}}}}},
      {{"Low", {{{17, 50}}, {{kKeys, Span(0, 59)}, {kSample, 0}}, {{kKeys, Span(60, 127)}, {kSample, 1}}}},
       {"High", {{{kKeys, Span(0, 127)}, {kVels, Span(0, 100)}, {kSample, 2}}, {{kSample, 3}}}}},
      {{"a", 0, 100, 0, 1}, {"bL", 146, 246, 3, 4}, {"c", 292, 392, 0, 1}, {"bR", 438, 538, 1, 2}});
}

// The names of the presets, instruments and samples of preset data, in
// order, each list closed by '|'.
std::string Names(const Bytes& pdta) {
  std::string out;
  size_t at = 0;
  while (at + 8 <= pdta.size()) {
    const std::string id(pdta.begin() + static_cast<long>(at), pdta.begin() + static_cast<long>(at + 4));
    const uint32_t size = pdta[at + 4] | pdta[at + 5] << 8 | pdta[at + 6] << 16 | uint32_t{pdta[at + 7]} << 24;
    const size_t record = id == "phdr" ? 38 : id == "inst" ? 22 : id == "shdr" ? 46 : 0;
    if (record) {
      for (size_t r = 0; r + record < size; r += record) {  // the terminal record left out
        if (r) out += ' ';
        out += reinterpret_cast<const char*>(pdta.data() + at + 8 + r);
      }
      out += '|';
    }
    at += 8 + size;
  }
  return out;
}

TEST(SoundFontReduce, KeepsThePresetsThePieceSelectsAndTheZonesItsNotesReach) {
  struct Case {
    const char* name;
    MidiPieceReach piece;
    const char* kept;
  };
  std::vector<Case> cases;
  {
    // A loud note on the strings: their loud zone, the low instrument's
    // upper zone and its sample's stereo partner.
    MidiPieceReach p;
    p.reach[1].programs.set(40);
    p.reach[1].notes.set(60 * 128 + 100);
    cases.push_back({"a loud high string note", p, "Strings|Low|bL bR|"});
  }
  {
    MidiPieceReach p;
    p.reach[1].programs.set(40);
    p.reach[1].notes.set(30 * 128 + 20);
    cases.push_back({"a soft low string note", p, "Strings|High|c bR bL|"});
  }
  {
    // A string program with no note: the preset stays (its program change
    // must find it), with its global zone only.
    MidiPieceReach p;
    p.reach[1].programs.set(40);
    cases.push_back({"a program and no note", p, "Strings|||"});
  }
  {
    MidiPieceReach p;
    p.channels[0].needs_reset_preset = true;
    p.reach[0].notes.set(40 * 128 + 64);
    p.reach[0].reset_notes.set(40 * 128 + 64);
    cases.push_back({"the reset piano, low", p, "Piano|Low|a|"});
  }
  {
    // The drum channel's reset kit; a note outside its keys sounds nothing.
    MidiPieceReach p;
    p.channels[9].needs_reset_preset = true;
    p.reach[9].notes.set(36 * 128 + 100);
    p.reach[9].notes.set(80 * 128 + 100);
    p.reach[9].reset_notes = p.reach[9].notes;
    cases.push_back({"the reset kit", p, "Kit|High|c bR bL|"});
  }
  {
    // A program the font lacks falls back to the piano.
    MidiPieceReach p;
    p.reach[2].programs.set(7);
    p.reach[2].notes.set(70 * 128 + 100);
    cases.push_back({"a missing program", p, "Piano|Low|bL bR|"});
  }
  {
    // Bank 128 on a melodic channel through bank selects (MSB 1, LSB 0).
    MidiPieceReach p;
    p.reach[3].programs.set(0);
    p.reach[3].bank_msb.set(1);
    p.reach[3].notes.set(36 * 128 + 100);
    cases.push_back({"a bank made of MSB and LSB", p, "Piano Kit|Low High|a c bR bL|"});
  }
  {
    // Only the notes before the first program change sound the reset
    // piano; the rest play the strings.
    MidiPieceReach p;
    p.channels[4].needs_reset_preset = true;
    p.reach[4].programs.set(40);
    p.reach[4].notes.set(40 * 128 + 100);
    p.reach[4].notes.set(30 * 128 + 20);
    p.reach[4].reset_notes.set(40 * 128 + 100);
    cases.push_back({"a reset note, then strings", p, "Piano Strings|Low High|a c bR bL|"});
  }
  cases.push_back({"a piece that plays nothing", MidiPieceReach{}, "|||"});
  const Bytes font = SmallFont();
  for (const Case& c : cases) {
    const auto reduced = ReducePresetData(font, c.piece);
    ASSERT_TRUE(reduced) << c.name;
    EXPECT_EQ(Names(*reduced), c.kept) << c.name;
    // It reads back, and cuts down to itself.
    EXPECT_EQ(ReducePresetData(*reduced, c.piece), reduced) << c.name;
  }
}

// A preset number past 127 (no program change can reach it) is told
// apart from every bank and program a piece can select.
TEST(SoundFontReduce, APresetNumberPastTheProgramsSelectsNothing) {
  const Bytes font = PresetData({{"Piano", 0, 0, {{{kInst, 0}}}}, {"Odd", 300, 0, {{{kInst, 0}}}}},
                                {{"Low", {{{kSample, 0}}}}}, {{"a", 0, 100, 0, 1}});
  MidiPieceReach p;
  p.reach[1].programs.set(44);  // bank 1 (300 = 1 * 256 + 44)
  p.reach[1].bank_msb.set(1);
  p.reach[1].notes.set(60 * 128 + 100);
  const auto reduced = ReducePresetData(font, p);
  ASSERT_TRUE(reduced);
  // Program 44 is in neither bank: the synthesizer falls back to the piano.
  EXPECT_EQ(Names(*reduced), "Piano|Low|a|");
}

TEST(SoundFontReduce, RefusesPresetDataThatIsNotPlainlyWellFormed) {
  MidiPieceReach every;
  for (auto& channel : every.reach) channel.notes.set(), channel.programs.set();
  const Bytes good = SmallFont();
  ASSERT_TRUE(ReducePresetData(good, every));
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  // Offsets into SmallFont's chunks: phdr's body at 8 (4 records), then
  // pbag's (6), pmod's (1), pgen's.
  const size_t pbag = 8 + 4 * 38 + 8;
  const size_t pgen = pbag + 6 * 4 + 8 + 10 + 8;
  struct Case {
    const char* name;
    Bytes pdta;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"a byte too many",
       [&] {
         Bytes b = good;
         b.push_back(0);
         return b;
       }()},
      {"sub-chunks out of order", patched(0, {'p', 'b', 'a', 'g'})},
      {"a chunk size not a whole number of records", patched(4, {4 * 38 - 1})},
      {"a preset's bags running backwards", patched(8 + 38 + 24, {9, 0})},
      {"a bag's generators past the chunk", patched(pbag + 4, {200, 0})},
      {"an instrument index past the instruments", patched(pgen + 4 + 2, {7, 0})},
      {"a second zone without an instrument", patched(pgen + 4 * 4, {kReverb, 0})},
      {"a generator after the instrument", patched(pgen, {kInst, 0})},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReducePresetData(c.pdta, every)) << c.name;
}

// A whole font file around preset data: INFO, sdta (`samples` bytes of
// silence), pdta.
Bytes FontFile(const Bytes& pdta, size_t samples = 1200) {
  Bytes info = {'I', 'N', 'F', 'O'}, sdta = {'s', 'd', 't', 'a'}, list = {'p', 'd', 't', 'a'};
  for (const Bytes& c : {Chunk("ifil", {2, 0, 1, 0}), Chunk("isng", Bytes{'E', 'M', 'U', '8', '0', '0', '0', 0}),
                         Chunk("INAM", Bytes{'t', 'e', 's', 't', 0, 0})})
    info.insert(info.end(), c.begin(), c.end());
  const Bytes smpl = Chunk("smpl", Bytes(samples, 0));
  sdta.insert(sdta.end(), smpl.begin(), smpl.end());
  list.insert(list.end(), pdta.begin(), pdta.end());
  Bytes body = {'s', 'f', 'b', 'k'};
  for (const Bytes& c : {Chunk("LIST", info), Chunk("LIST", sdta), Chunk("LIST", list)})
    body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body);
}

std::optional<SoundFontLayout> Layout(const Bytes& file) {
  return FindSoundFontLayout(
      [&file](uint64_t offset, void* out, size_t n) {
        if (offset > file.size() || n > file.size() - offset) return false;
        std::memcpy(out, file.data() + offset, n);
        return true;
      },
      file.size());
}

TEST(SoundFontReduce, FindsThePresetDataOnlyWhereTheFileIsPlain) {
  const Bytes pdta = SmallFont();
  const Bytes good = FontFile(pdta);
  const auto layout = Layout(good);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->pdta_size, pdta.size());
  EXPECT_EQ(Bytes(good.begin() + static_cast<long>(layout->pdta_at) + 12, good.end()), pdta);
  Bytes longer = good;
  longer.push_back(0);  // something after the RIFF
  Bytes kind = good;
  kind[8] = 'X';
  Bytes order = good;  // the INFO list called something else
  std::memcpy(order.data() + 20, "sdta", 4);
  for (const Bytes& bad : {longer, kind, order, Bytes(good.begin(), good.end() - 2), Bytes{}})
    EXPECT_FALSE(Layout(bad));
}

// A piece: channel 2 selects the strings and plays one loud note.
Bytes StringsPiece() {
  return {'M', 'T', 'h', 'd', 0,    0,  0, 6,    0,  0,   0,    1,    1,  0xe0, 'M', 'T',  'r',  'k', 0,
          0,   0,   15,  0,   0xc1, 40, 0, 0x91, 60, 100, 0x60, 0x81, 60, 0,    0,   0xff, 0x2f, 0};
}

TEST(SoundFontReduce, TheSynthesizerReadsTheReducedFontAndFallsBackToTheWholeOne) {
  test::TempGame dir;
  const Bytes original = FontFile(SmallFont());
  dir.WriteBytes("small.sf2", std::string(original.begin(), original.end()));
  const std::string path = (dir.dir() / "small.sf2").string();
  const Bytes piece = StringsPiece();
  ASSERT_TRUE(ScanMidiPiece(piece));
  {
    auto reach = ScanMidiPiece(piece);
    auto font = ReducedSoundFont::Make(path, *reach);
    ASSERT_TRUE(font);
    EXPECT_EQ(ReducedSoundFont::Find(font->Name().c_str()), font.get());
    // The original's bytes up to its preset data, but for the RIFF's size.
    const auto layout = Layout(original);
    Bytes head(static_cast<size_t>(layout->pdta_at));
    ASSERT_TRUE(font->ReadAt(0, head.data(), head.size()));
    EXPECT_TRUE(std::equal(head.begin() + 8, head.end(), original.begin() + 8));
    EXPECT_EQ(head[4] | head[5] << 8, static_cast<int>(font->Size() - 8));
    uint8_t byte;
    EXPECT_FALSE(font->ReadAt(font->Size(), &byte, 1));
    // The strings send to the reverb (their global zone), nothing to the
    // chorus; a chorus controller in the piece keeps the chorus.
    EXPECT_FALSE(font->ReverbSilent());
    EXPECT_TRUE(font->ChorusSilent());
    reach->controllers.set(93);
    EXPECT_FALSE(ReducedSoundFont::Make(path, *reach)->ChorusSilent());
    reach->controllers.reset(93);
    reach->controllers.set(99);  // a parameter number may set any send
    EXPECT_FALSE(ReducedSoundFont::Make(path, *reach)->ChorusSilent());
    // A piece on the piano alone sends to neither.
    MidiPieceReach piano;
    piano.channels[0].needs_reset_preset = true;
    piano.reach[0].notes.set(60 * 128 + 100);
    piano.reach[0].reset_notes = piano.reach[0].notes;
    EXPECT_TRUE(ReducedSoundFont::Make(path, piano)->ReverbSilent());
  }
  EXPECT_EQ(ReducedSoundFont::Find(path.c_str()), nullptr);
  EXPECT_EQ(ReducedSoundFont::Find("/dev/null/velquorin-reduced-soundfont/x"), nullptr);

  auto reduced = MidiSynth::Make(path, piece, false);
  if (!reduced) GTEST_SKIP() << "no FluidSynth";
  EXPECT_TRUE(reduced->Reduced());
  EXPECT_FALSE(MidiSynth::Make(path, piece, true)->Reduced());
  // A piece that does not read whole, and a font whose lists are out of
  // their usual order, load the whole font.
  EXPECT_FALSE(MidiSynth::Make(path, Bytes(piece.begin(), piece.end() - 3), false)->Reduced());
  Bytes odd = FontFile(SmallFont());
  std::memcpy(odd.data() + 20, "INFX", 4);
  dir.WriteBytes("odd.sf2", std::string(odd.begin(), odd.end()));
  EXPECT_FALSE(MidiSynth::Make((dir.dir() / "odd.sf2").string(), piece, false)->Reduced());
  // Neither a missing font nor a file that is no font crashes.
  dir.WriteBytes("junk.sf2", "not a font at all");
  EXPECT_FALSE(MidiSynth::Make((dir.dir() / "junk.sf2").string(), piece, false)->Reduced());
  EXPECT_FALSE(MidiSynth::Make((dir.dir() / "none.sf2").string(), piece, false)->Reduced());
}

}  // namespace
}  // namespace velq
