// Windows cursor files built byte by byte for tests: a .cur with one
// picture, and an .ani holding such pictures as its frames.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velq::test {

inline void AppendU16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void AppendU32(std::string& s, uint32_t v) {
  AppendU16(s, v & 0xFFFF);
  AppendU16(s, v >> 16);
}

struct CurLayout {
  int width = 4, height = 4;
  int hot_x = 1, hot_y = 2;
  int bits = 24;  // 1 (black and white palette), 24 or 32
  // 0xAARRGGBB at (x, y), y from the top; for 24 and 1 bits the alpha
  // byte only says whether the mask hides the pixel (0: hidden).
  std::function<uint32_t(int, int)> argb = [](int, int) { return 0xFFFF0000u; };
  bool with_mask = true;
};

// The picture of one directory entry: header, palette, colour rows, mask rows.
inline std::string MakeCursorPicture(const CurLayout& c) {
  std::string s;
  const int color_stride = (c.bits * c.width + 31) / 32 * 4, mask_stride = (c.width + 31) / 32 * 4;
  AppendU32(s, 40);
  AppendU32(s, static_cast<uint32_t>(c.width));
  AppendU32(s, static_cast<uint32_t>(c.height * 2));
  AppendU16(s, 1);
  AppendU16(s, static_cast<uint32_t>(c.bits));
  for (int i = 0; i < 6; ++i) AppendU32(s, 0);
  if (c.bits == 1) AppendU32(s, 0x000000), AppendU32(s, 0xFFFFFF);
  for (int row = c.height - 1; row >= 0; --row) {
    std::string line(static_cast<size_t>(color_stride), '\0');
    for (int x = 0; x < c.width; ++x) {
      const uint32_t p = c.argb(x, row);
      if (c.bits == 32) {
        for (int k = 0; k < 4; ++k) line[x * 4 + k] = static_cast<char>((p >> (8 * k)) & 0xFF);
      } else if (c.bits == 24) {
        for (int k = 0; k < 3; ++k) line[x * 3 + k] = static_cast<char>((p >> (8 * k)) & 0xFF);
      } else if ((p & 0xFFFFFF) != 0) {
        line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8)));
      }
    }
    s += line;
  }
  if (!c.with_mask) return s;
  for (int row = c.height - 1; row >= 0; --row) {
    std::string line(static_cast<size_t>(mask_stride), '\0');
    for (int x = 0; x < c.width; ++x)
      if ((c.argb(x, row) >> 24) == 0) line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8)));
    s += line;
  }
  return s;
}

// A .cur file (type 2) with one entry per layout.
inline std::string MakeCur(const std::vector<CurLayout>& pictures) {
  std::string s;
  AppendU16(s, 0);
  AppendU16(s, 2);
  AppendU16(s, static_cast<uint32_t>(pictures.size()));
  std::vector<std::string> bodies;
  for (const CurLayout& c : pictures) bodies.push_back(MakeCursorPicture(c));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    const CurLayout& c = pictures[i];
    s += static_cast<char>(c.width & 0xFF);
    s += static_cast<char>(c.height & 0xFF);
    s += '\0';
    s += '\0';
    AppendU16(s, static_cast<uint32_t>(c.hot_x));
    AppendU16(s, static_cast<uint32_t>(c.hot_y));
    AppendU32(s, static_cast<uint32_t>(bodies[i].size()));
    AppendU32(s, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const std::string& b : bodies) s += b;
  return s;
}
inline std::string MakeCur(const CurLayout& picture = {}) {
  return MakeCur(std::vector<CurLayout>{picture});
}

inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string s = id;
  AppendU32(s, static_cast<uint32_t>(body.size()));
  s += body;
  if (body.size() % 2) s += '\0';
  return s;
}

struct AniLayout {
  std::vector<std::string> frames;  // .cur files
  uint32_t jiffies = 6;             // a tenth of a second a step
  std::vector<uint32_t> rates;      // per step, when given
  std::vector<uint32_t> sequence;   // frame of each step, when given
  uint32_t flags = 1;               // frames are icons
};

inline std::string MakeAni(const AniLayout& a) {
  const size_t steps = a.sequence.empty() ? a.frames.size() : a.sequence.size();
  std::string header;
  for (uint32_t v : {36u, static_cast<uint32_t>(a.frames.size()), static_cast<uint32_t>(steps), 0u, 0u, 0u, 0u,
                     a.jiffies, a.flags | (a.sequence.empty() ? 0u : 2u)})
    AppendU32(header, v);
  std::string body = "ACON" + Chunk("anih", header);
  auto list = [](const std::vector<uint32_t>& values) {
    std::string s;
    for (uint32_t v : values) AppendU32(s, v);
    return s;
  };
  if (!a.rates.empty()) body += Chunk("rate", list(a.rates));
  if (!a.sequence.empty()) body += Chunk("seq ", list(a.sequence));
  std::string frames = "fram";
  for (const std::string& f : a.frames) frames += Chunk("icon", f);
  body += Chunk("LIST", frames);
  return Chunk("RIFF", body);
}

}  // namespace velq::test
