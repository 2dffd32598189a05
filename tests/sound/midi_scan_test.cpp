// Reading a MIDI file before it plays: which channels hear the preset a
// reset selects. A channel wrongly left without one would play its first
// notes in silence, so anything the reader cannot follow must keep every
// channel's preset.
#include "platform/audio/midi_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl_audio.h"

namespace velq {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds one chunk the way MIDI files lay it out: four id bytes, a 32-bit length, then the body.
// The length is taken from the body, so a test that wants a false one has to patch the bytes
// afterwards.
Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  const auto n = static_cast<uint32_t>(body.size());
  // MIDI lengths are big-endian, so the top byte goes out first: a body of 6 bytes is written as
  // 00 00 00 06.
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(n >> shift));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A standard MIDI file of `format` holding `tracks` (each the raw events,
// deltas included) at 480 ticks a beat.
Bytes Smf(int format, std::initializer_list<Bytes> tracks) {
  // Fits the low byte of the 16-bit track count; the high byte is written as 0 below, so this
  // holds for up to 255 tracks.
  const auto count = static_cast<uint8_t>(tracks.size());
  // The body is three 16-bit big-endian numbers: format, track count and division, the last 0x01e0
  // = 480. With id and length the header chunk takes 8 + 6 = 14 bytes, the offset at which the
  // first track starts and on which the tests below rely.
  Bytes out = Chunk("MThd", {0, static_cast<uint8_t>(format), 0, count, 0x01, 0xe0});
  // The events are wrapped as given and no end-of-track is added, so the caller supplies kEnd, or
  // leaves it out to get a damaged track.
  for (const Bytes& events : tracks) {
    Bytes track = Chunk("MTrk", events);
    out.insert(out.end(), track.begin(), track.end());
  }
  return out;
}

// A delta of 0 and the end-of-track meta event, FF 2F with a length of 0.
const Bytes kEnd = {0x00, 0xff, 0x2f, 0x00};

// Lets a track be written one event to a brace. A brace of two such as {0x00, 11} is still two
// bytes, not a count and a value, because list initialization prefers the initializer_list
// constructor.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The channels (0-15) that need their reset preset, as a string of 16
// marks: '+' needs it, '.' does not.
std::string Needs(const Bytes& file) {
  // The mark's position is the channel number counted from 0, as in the low half of a status byte,
  // so the drums of channel 10 show at index 9.
  std::string marks;
  for (const MidiChannelUse& use : ScanMidiChannels(file)) marks += use.needs_reset_preset ? '+' : '.';
  return marks;
}

// The expected answer for a file the reader gives up on: no channel may lose its preset.
constexpr const char* kAll = "++++++++++++++++";

// One row for the two table tests below; `needs` is in the marks that Needs returns, and `name` is
// printed when the row fails.
struct Case {
  const char* name;
  Bytes file;
  std::string needs;
};

// What decides a channel is the order of its first sounding note and its first program change, in
// ticks from the start. In the first row channel 1 plays at tick 0 and selects at 16, which gives
// '+'; channel 2 selects at 16 and plays at 32, which gives '.'.
TEST(MidiScan, FindsTheChannelsWhoseFirstNoteComesBeforeTheirProgram) {
  // Every event starts with its delta, counted from the event before it in the same track. Deltas
  // hold seven bits a byte, the top bit meaning that more follow: 0x81 0x00 is 1 * 128 + 0 = 128
  // ticks. The status byte's low half is the channel from 0, so 0xc1 selects a program on channel
  // 2.
  const Case cases[] = {
      {"a note before a program change keeps the preset; one after does not",
       Smf(0, {Join({{0x00, 0x90, 60, 100},  // ch 1 sounds at once
                     {0x10, 0xc0, 5},
                     {0x00, 0xc1, 40},  // ch 2 selects first
                     {0x10, 0x91, 62, 100},
                     kEnd})}),
       "+..............."},
      {"in one track a program change just before a note at the same tick comes first",
       Smf(0, {Join({{0x00, 0xc2, 40}, {0x00, 0x92, 60, 100}, kEnd})}), "................"},
      {"in one track a note just before a program change at the same tick sounds the reset preset",
       Smf(0, {Join({{0x00, 0x92, 60, 100}, {0x00, 0xc2, 40}, kEnd})}), "..+............."},
      {"a note and a program change at one tick in two tracks may come in either order: the note counts",
       Smf(1, {Join({{0x00, 0xc2, 40}, kEnd}), Join({{0x00, 0x92, 60, 100}, kEnd})}), "..+............."},
      {"the same with the tracks the other way round",
       Smf(1, {Join({{0x00, 0x92, 60, 100}, kEnd}), Join({{0x00, 0xc2, 40}, kEnd})}), "..+............."},
      {"a note-on of velocity 0 is a note-off and sounds nothing",
       Smf(0, {Join({{0x00, 0x93, 60, 0}, {0x10, 0xc3, 40}, {0x10, 0x93, 60, 100}, kEnd})}), "................"},
      {"controllers and pitch bends before the program change sound nothing",
       Smf(0, {Join({{0x00, 0xb4, 7, 100},
                     {0x00, 0xe4, 0, 64},
                     {0x00, 0xd4, 30},
                     {0x10, 0xc4, 40},
                     {0x10, 0x94, 60, 100},
                     kEnd})}),
       "................"},
      {"running status carries a note's status on, and a program change's",
       Smf(0, {Join({{0x00, 0xc5, 40},
                     {0x10, 0x95, 60, 100},
                     {0x10, 62, 100},  // running: a note on ch 6
                     {0x00, 64, 0},
                     {0x00, 0xc6, 10},
                     {0x00, 11},  // running: another program on ch 7
                     {0x10, 0x96, 60, 100},
                     {0x00, 0x97, 60, 100},  // ch 8 has no program at all
                     kEnd})}),
       ".......+........"},
      {"running status after a one-byte message reads one byte each",
       Smf(0, {Join({{0x00, 0xc1, 40}, {0x00, 41}, {0x10, 0x91, 60, 100}, {0x00, 0x90, 60, 100}, kEnd})}),
       "+..............."},
      {"meta events and sysex are skipped by their length, whatever they hold",
       Smf(0, {Join({{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20},
                     {0x00, 0xff, 0x01, 0x03, 0x90, 60, 100},  // text that looks like a note
                     {0x00, 0xf0, 0x05, 0x7e, 0x7f, 0x09, 0x01, 0xf7},
                     {0x00, 0xf7, 0x03, 0x90, 62, 100},  // an escape: bytes, not a note
                     {0x00, 0xc0, 40},
                     {0x10, 0x90, 60, 100},
                     kEnd})}),
       "................"},
      {"tracks play side by side: an earlier note in another track counts",
       Smf(1, {Join({{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}, kEnd}),
               Join({{0x81, 0x00, 0xc1, 40}, {0x00, 0xc2, 40}, {0x00, 0xc3, 40}, kEnd}),  // at tick 128
               Join({{0x40, 0x91, 60, 100},                                               // ch 2 at 64: first
                     {0x40, 0x92, 60, 100},                                               // ch 3 at 128: a tie
                     {0x81, 0x00, 0x93, 60, 100},                                         // ch 4 at 256: after
                     kEnd})}),
       ".++............."},
      {"a chunk of an unknown kind between the tracks is passed over",
       Join({Smf(1, {Join({{0x00, 0x90, 60, 100}, {0x00, 0xc0, 40}, kEnd})}), Chunk("XTRA", {0x00, 0x91, 60, 100}),
             Chunk("MTrk", Join({{0x00, 0xc4, 40}, {0x10, 0x94, 60, 100}, {0x00, 0x95, 60, 100}, kEnd}))}),
       "+....+.........."},
      {"drums on channel 10 keep the kit when they play before any program",
       Smf(1, {Join({{0x00, 0xc0, 40}, {0x00, 0x90, 60, 100}, kEnd}), Join({{0x00, 0x99, 36, 100}, kEnd})}),
       ".........+......"},
      {"a piece without drums leaves the kit unloaded",
       Smf(0, {Join({{0x00, 0x90, 60, 100}, {0x10, 0x80, 60, 0}, kEnd})}), "+..............."},
      {"a drum program change before the first drum note leaves the reset kit out",
       Smf(0, {Join({{0x00, 0xc9, 25}, {0x10, 0x99, 36, 100}, kEnd})}), "................"},
      {"a track of nothing", Smf(0, {kEnd}), "................"},
  };
  for (const Case& c : cases) EXPECT_EQ(Needs(c.file), c.needs) << c.name;
}

// Each row must give kAll, whatever the readable part of its events would have said about the
// channels.
TEST(MidiScan, KeepsEveryPresetWhenTheFileCannotBeReadWhole) {
  // The sound file that is damaged below. It must need no preset at all, otherwise a '+' in the
  // rows made from it could come from its notes and not from the damage.
  const Bytes good = Smf(0, {Join({{0x00, 0xc0, 40}, {0x00, 0x90, 60, 100}, {0x10, 0x80, 60, 0}, kEnd})});
  ASSERT_EQ(Needs(good), "................");
  // A delta may take four bytes at most. Here four bytes with the top bit set are followed by a
  // fifth that ends the number, and then by an ordinary program change.
  Bytes long_vlq = Smf(0, {Join({{0xff, 0xff, 0xff, 0xff, 0x7f, 0xc0, 40}, kEnd})});
  Bytes bad_id = good;
  bad_id[0] = 'X';
  // The length of 3 is true to the body, so the chunk itself is whole; it is the header's content
  // that falls short of the six bytes needed.
  Bytes short_header = Chunk("MThd", {0, 0, 0});
  Bytes track_past_end = good;
  // The header takes 14 bytes and the track's id and length the next 8, so index 21 is the
  // length's last byte. It goes from 15 to 127 in a file of 37 bytes.
  track_past_end[14 + 7] = 0x7f;  // the track's length, low byte
  // In the rows that damage a track's events, Smf still writes the true chunk length, so the
  // reader has to notice the fault in the events themselves.
  const Case cases[] = {
      {"empty", {}, kAll},
      {"a different kind of file", bad_id, kAll},
      {"a header too short", short_header, kAll},
      {"a track longer than the file", track_past_end, kAll},
      {"a delta of five bytes", long_vlq, kAll},
      {"running status with nothing to run on", Smf(0, {Join({{0x00, 60, 100}, kEnd})}), kAll},
      {"running status after a meta event", Smf(0, {Join({{0x00, 0xff, 0x01, 0x00}, {0x00, 60, 100}, kEnd})}), kAll},
      {"a note cut short at the track's end", Smf(0, {Bytes{0x00, 0xc1, 40, 0x00, 0x91, 60}}), kAll},
      {"a meta event longer than its track", Smf(0, {Bytes{0x00, 0xff, 0x01, 0x09, 'a'}}), kAll},
      {"a system message in a track", Smf(0, {Join({{0x00, 0xc1, 40}, {0x00, 0xf2, 0, 0}, kEnd})}), kAll},
  };
  for (const Case& c : cases) EXPECT_EQ(Needs(c.file), c.needs) << c.name;
  // Cut anywhere inside the track, the file keeps every preset (the
  // player may still play the part before the cut).
  for (size_t cut = 14; cut < good.size(); ++cut)
    EXPECT_EQ(Needs(Bytes(good.begin(), good.begin() + static_cast<long>(cut))), kAll) << "cut at " << cut;
}

TEST(MidiScan, TellsWhichChannelsThePieceAddresses) {
  // A controller on channel 4 and a program change on channel 6, with no note anywhere: a channel
  // counts as addressed without sounding anything. The indexes 3 and 5 below are the same channels
  // counted from 0.
  const auto use = ScanMidiChannels(Smf(0, {Join({{0x00, 0xb3, 7, 100}, {0x00, 0xc5, 40}, kEnd})}));
  for (int c = 0; c < 16; ++c) EXPECT_EQ(use[c].addressed, c == 3 || c == 5) << "channel " << c + 1;
}

// A second of a piece through the mixer and the installed SoundFont: as
// it plays to a device, or (`reference`) as the synthesizer plays it
// unaided.
std::vector<float> Render(const Bytes& file, bool reference, double seconds = 1) {
  // A new mixer for every call, so no voices or effect tails from one rendering reach the other.
  MixerOptions options;
  options.soundfont = FindSoundFont("");
  // This and SetDeviceListening below always move together: the reference is plain and has no
  // device listening, the other rendering is neither.
  options.plain_midi = reference;
  MixerAudio mixer(options);
  mixer.SetDeviceListening(!reference);
  const auto frames = static_cast<size_t>(seconds * MixerAudio::kRateHz);
  // Two samples to a frame, so sizes and offsets into `out` are twice the frame counts.
  std::vector<float> out(2 * frames);
  // An empty result means that the piece could not be opened or started; ExpectSameSound fails on
  // it.
  if (!mixer.OpenMidi(file) || !mixer.RestartMidi()) return {};
  // Pulls 512 frames at a time. `at` counts frames, so the second pull writes from float 1024 on,
  // and the minimum keeps the last pull from running past the end of `out`.
  for (size_t at = 0; at < frames; at += 512) mixer.Render(out.data() + 2 * at, std::min<size_t>(512, frames - at));
  return out;
}

// The piece renders to the same samples both ways, and is not silence.
void ExpectSameSound(const Bytes& piece, const std::string& name, double seconds = 1) {
  const std::vector<float> heard = Render(piece, false, seconds);
  const std::vector<float> every = Render(piece, true, seconds);
  // These checks end only this helper, so a caller's loop goes on to its next piece. Equal sizes
  // also make the indexing into both vectors below valid.
  ASSERT_FALSE(heard.empty()) << name;
  ASSERT_EQ(every.size(), heard.size()) << name;
  // The root mean square of the reference. Without this floor two silent renderings would agree
  // and the comparison would prove nothing.
  double level = 0;
  for (float v : every) level += double{v} * v;
  EXPECT_GT(std::sqrt(level / static_cast<double>(every.size())), 0.005) << name;
  // `first` starts past the end so that the minimum below can lower it to the earliest difference.
  size_t differ = 0, first = heard.size();
  for (size_t i = 0; i < heard.size(); ++i)
    if (heard[i] != every[i]) {
      ++differ;
      first = std::min(first, i);
    }
  // Samples must be equal exactly, with no tolerance. Halving turns the sample index into a frame:
  // sample 1025 belongs to frame 512.
  EXPECT_EQ(differ, 0u) << name << ": the first different sample at frame " << first / 2;
}

TEST(MidiScan, APieceSoundsTheSameWithOnlyTheHeardPresets) {
  // The skip returns from the test, so nothing below runs without a font to render with.
  if (FindSoundFont("").empty()) GTEST_SKIP() << "no SoundFont installed";
  // Channel 1 plays its reset piano, channel 2 a violin it selects first,
  // the drums their reset kit, channel 4 a note (in another track) before
  // its program change and channel 5 only after one; running status and a
  // meta event in between.
  const Bytes piece = Smf(1, {Join({{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20},
                                    {0x00, 0x90, 60, 100},
                                    {0x00, 0xc1, 40},
                                    {0x30, 0x91, 67, 100},
                                    {0x30, 72, 90},
                                    {0x00, 0xff, 0x01, 0x01, 'x'},
                                    {0x81, 0x00, 0xc4, 73},
                                    {0x10, 0x94, 76, 100},
                                    {0x82, 0x00, 0x80, 60, 0},
                                    kEnd}),
                              Join({{0x40, 0x99, 36, 110}, {0x40, 38, 100}, {0x40, 0x93, 64, 100}, kEnd}),
                              Join({{0x81, 0x40, 0xc3, 19}, {0x40, 0x93, 55, 100}, kEnd})});
  // Makes sure the piece has channels of both kinds before it is heard. Channel 4's note falls at
  // 64 + 64 + 64 = 192 and its program change at 0x81 0x40 = 128 + 64 = 192 in another track, so
  // it is marked by the rule for ties. Channel 5 selects at tick 224 and plays at 240, so it is
  // not.
  ASSERT_EQ(Needs(piece), "+..+.....+......");
  ExpectSameSound(piece, "three tracks");
}

// What the reduced font keeps must sound every note the whole font sounds:
// presets found through each kind of bank select and through the
// synthesizer's fall-backs, velocity layers, drum kits, resets.
TEST(MidiScan, PiecesSoundTheSameWithOnlyThePartOfTheFontTheyReach) {
  if (FindSoundFont("").empty()) GTEST_SKIP() << "no SoundFont installed";
  // No expected marks here: these pieces are judged by their sound alone.
  struct Piece {
    const char* name;
    Bytes file;
  };
  // Controllers 0 and 32 are the high and low part of a bank select, 91 and 93 the reverb and
  // chorus sends. No row sets a tempo, so MIDI's default of 120 beats a minute holds and 960 ticks
  // pass in a second; the latest event comes at tick 128, well inside the second that is rendered.
  const Piece pieces[] = {
      {"the piano at every velocity, up and down the keyboard", Smf(0, {Join({{0x00, 0x90, 21, 1},
                                                                              {0x00, 40, 30},
                                                                              {0x00, 60, 64},
                                                                              {0x00, 61, 65},
                                                                              {0x00, 79, 88},
                                                                              {0x00, 96, 100},
                                                                              {0x00, 108, 127},
                                                                              kEnd})})},
      {"a bank the font has, one it has not (falls back to bank 0), one out of range",
       Smf(0, {Join({{0x00, 0xb0, 0, 8},
                     {0x00, 0xc0, 4},
                     {0x00, 0x90, 64, 100},
                     {0x00, 0xb1, 0, 5},
                     {0x00, 0xc1, 40},
                     {0x00, 0x91, 67, 100},
                     {0x00, 0xb2, 0, 127},
                     {0x00, 0xb2, 32, 127},
                     {0x00, 0xc2, 127},
                     {0x00, 0x92, 70, 100},
                     kEnd})})},
      {"a drum kit the font has, one it has not (falls back to the standard kit)", Smf(0, {Join({{0x00, 0x99, 36, 100},
                                                                                                 {0x20, 0xc9, 25},
                                                                                                 {0x00, 0x99, 38, 100},
                                                                                                 {0x20, 0xc9, 99},
                                                                                                 {0x00, 0x99, 42, 100},
                                                                                                 kEnd})})},
      {"a program change and a note at one tick in the same track, and in two",
       Smf(1, {Join({{0x00, 0xc5, 56}, {0x00, 0x95, 60, 100}, {0x00, 0xc6, 24}, kEnd}),
               Join({{0x00, 0x96, 52, 100}, {0x00, 0x95, 72, 110}, kEnd})})},
      {"chorus and reverb sent by their controllers, then taken back", Smf(0, {Join({{0x00, 0xb0, 93, 127},
                                                                                     {0x00, 0xb0, 91, 127},
                                                                                     {0x00, 0x90, 60, 100},
                                                                                     {0x00, 0xb1, 93, 90},
                                                                                     {0x00, 0xc1, 48},
                                                                                     {0x00, 0x91, 67, 100},
                                                                                     {0x60, 0xb0, 93, 0},
                                                                                     {0x00, 0x80, 60, 0},
                                                                                     kEnd})})},
      {"a reset by system exclusive in the middle brings program 0 back",
       Smf(0, {Join({{0x00, 0xc3, 65},
                     {0x00, 0x93, 62, 100},
                     {0x40, 0xf0, 0x05, 0x7e, 0x7f, 0x09, 0x01, 0xf7},
                     {0x40, 0x93, 64, 100},
                     {0x00, 0x99, 40, 100},
                     kEnd})})},
  };
  for (const Piece& p : pieces) ExpectSameSound(p.file, p.name);
}

// Rendered ahead for a device, the piece still ends where it is heard to:
// the frame after which the mixer stops reporting it as playing is the
// same as when every frame is rendered as it is pulled.
TEST(MidiScan, APieceRenderedAheadEndsWhereItIsHeard) {
  if (FindSoundFont("").empty()) GTEST_SKIP() << "no SoundFont installed";
  // The note is released at 0x82 0x00 = 256 ticks, about 0.27 seconds at the default tempo.
  const Bytes piece = Smf(0, {Join({{0x00, 0x90, 60, 100}, {0x82, 0x00, 0x80, 60, 0}, kEnd})});
  // Gives the number of frames pulled when the mixer first reports the piece as over, always a
  // multiple of `pull`. 0 stands for a piece that did not start or did not end within two seconds.
  auto end_frame = [&](bool device, size_t pull) {
    MixerOptions options;
    options.soundfont = FindSoundFont("");
    MixerAudio mixer(options);
    mixer.SetDeviceListening(device);
    if (!mixer.OpenMidi(piece) || !mixer.RestartMidi()) return size_t{0};
    std::vector<float> out(2 * pull);
    for (size_t at = 0; at < 2 * MixerAudio::kRateHz; at += pull) {
      // Asked before each pull, so `at` counts just the frames already handed out.
      if (!mixer.MidiPlaying()) return at;
      mixer.Render(out.data(), pull);
    }
    return size_t{0};
  };
  for (size_t pull : {512, 1024, 2048}) {
    const size_t pulled = end_frame(false, pull);
    // A fifth of a second lies before the note's release, so an end this early is wrong. It also
    // rejects the 0 of a failure, which would otherwise match a second failure in the next check.
    EXPECT_GT(pulled, MixerAudio::kRateHz / 5) << pull;
    EXPECT_EQ(end_frame(true, pull), pulled) << "pulls of " << pull;
  }
}

TEST(MidiScan, TheDemoTuneSoundsTheSame) {
  if (FindSoundFont("").empty()) GTEST_SKIP() << "no SoundFont installed";
  // Binary mode, since a newline translation on some platforms would change the MIDI bytes.
  std::ifstream in(std::string(VELQ_DEMO_DIR) + "/theme.mid", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const Bytes tune((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as empty and stops here; 14 bytes would be a header chunk
  // and nothing to play.
  ASSERT_GT(tune.size(), 14u);
  ExpectSameSound(tune, "theme.mid", 6);
}

}  // namespace
}  // namespace velq
