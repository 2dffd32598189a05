/*
 * Builds complete WAVE and MIDI images in memory and returns them as byte strings. The WAVE side
 * puts a fixed header in front of the samples, with its numbers little-endian. The MIDI side is
 * big-endian and works in layers: notes become events at absolute ticks, TrackBody sorts them and
 * turns them into delta times, and Chunk adds the id and length. No state is kept between calls.
 */
#include "media/sound_writer.h"

#include <algorithm>
#include <tuple>

namespace velq::media {
namespace {

std::string LittleEndian(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

std::string BigEndian(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// A MIDI variable-length quantity: seven bits a byte, high bit "more".
std::string Vlq(uint32_t v) {
  // The lowest seven bits go last with the high bit clear, and higher groups are put in front: 200
  // becomes 81 48. Zero still yields one byte.
  std::string s(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) s.insert(s.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return s;
}

std::string Chunk(const char* id, const std::string& body) {
  return std::string(id, 4) + BigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

struct Event {
  uint32_t ticks;
  int order;  // at the same tick: note offs before note ons
  std::string bytes;
};

// Takes events at absolute ticks in any order. The sort is stable, so events equal in tick and
// order keep the sequence they were added in.
std::string TrackBody(std::vector<Event> events, uint32_t end_ticks = 0) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return std::tie(a.ticks, a.order) < std::tie(b.ticks, b.order);
  });
  std::string body;
  uint32_t now = 0;
  for (const Event& e : events) {
    // The subtraction is unsigned and relies on the sort: no event may lie before `now`.
    body += Vlq(e.ticks - now) + e.bytes;
    now = e.ticks;
  }
  // The maximum keeps the last delta from wrapping when notes run past `end_ticks`. With the last
  // event at 480 and `end_ticks` 1920, the end mark waits 1440 ticks. The explicit length 3 keeps
  // the literal's zero byte.
  return body + Vlq(std::max(end_ticks, now) - now) + std::string("\xFF\x2F\x00", 3);  // end of track
}

// Program and volume have order 0, so they precede notes at tick 0. A note off (1) sorts before a
// note on (2), so a key struck again on the tick its last note ends isn't silenced at once.
std::string PartTrack(const MidiTrack& track) {
  const char ch = static_cast<char>(track.channel & 0x0F);
  std::vector<Event> events = {
      {0, 0, std::string{static_cast<char>(0xC0 | ch), static_cast<char>(track.program & 0x7F)}},
      {0, 0, std::string{static_cast<char>(0xB0 | ch), 7, static_cast<char>(track.volume & 0x7F)}},
  };
  for (const MidiNote& n : track.notes) {
    const char key = static_cast<char>(n.key & 0x7F);
    events.push_back(
        {n.start_ticks, 2, std::string{static_cast<char>(0x90 | ch), key, static_cast<char>(n.velocity & 0x7F)}});
    events.push_back({n.start_ticks + n.length_ticks, 1, std::string{static_cast<char>(0x80 | ch), key, 0}});
  }
  return TrackBody(std::move(events), track.end_ticks);
}

}  // namespace

std::string EncodeWave(const std::vector<int16_t>& samples, int rate_hz, int channels) {
  std::string data;
  data.reserve(samples.size() * 2);
  for (int16_t s : samples) data += LittleEndian(static_cast<uint16_t>(s), 2);
  const auto rate = static_cast<uint32_t>(rate_hz);
  const auto block = static_cast<uint32_t>(channels * 2);
  // The 36 counts what follows the size field besides the samples: 4 for "WAVE", 24 for the format
  // chunk, 8 for the data chunk's header. 100 mono samples give sizes 236 and 200.
  return "RIFF" + LittleEndian(static_cast<uint32_t>(36 + data.size()), 4) + "WAVEfmt " + LittleEndian(16, 4) +
         LittleEndian(1, 2) + LittleEndian(static_cast<uint32_t>(channels), 2) + LittleEndian(rate, 4) +
         LittleEndian(rate * block, 4) + LittleEndian(block, 2) + LittleEndian(16, 2) + "data" +
         LittleEndian(static_cast<uint32_t>(data.size()), 4) + data;
}

std::string EncodeMidi(const std::vector<MidiTrack>& tracks, int ticks_per_beat, int beats_per_minute) {
  // 120 beats a minute give 500000 microseconds, stored as 07 A1 20. The maximum prevents division
  // by zero.
  const auto micros_per_beat = static_cast<uint32_t>(60'000'000 / std::max(1, beats_per_minute));
  const std::string tempo = std::string("\xFF\x51\x03", 3) + BigEndian(micros_per_beat, 3);
  // The track count includes the tempo track written first, hence the extra one.
  std::string out = Chunk("MThd", BigEndian(1, 2) + BigEndian(static_cast<uint32_t>(tracks.size() + 1), 2) +
                                      BigEndian(static_cast<uint32_t>(ticks_per_beat), 2));
  out += Chunk("MTrk", TrackBody({{0, 0, tempo}}));
  for (const MidiTrack& t : tracks) out += Chunk("MTrk", PartTrack(t));
  return out;
}

}  // namespace velq::media
