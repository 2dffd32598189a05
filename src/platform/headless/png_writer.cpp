// PNG files of the window picture. The file is encoded in memory with
// zlib (one IDAT chunk, no filtering) rather than through libpng, whose
// error handling jumps over C++ destructors; every failure here is a plain
// return value.
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace velq {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  PutU32(out, static_cast<uint32_t>(crc));
}

// Top-down RGB rows, each after its filter byte (0: none).
std::vector<uint8_t> RawRows(const WindowPicture& picture) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(kScreenHeight) * (1 + kScreenWidth * 3));
  for (int y = 0; y < kScreenHeight; ++y) {
    // The picture is bottom-up blue-green-red.
    const uint8_t* src = picture.pixels.data() + static_cast<size_t>(kScreenHeight - 1 - y) * kScreenStride;
    raw.push_back(0);
    for (int x = 0; x < kScreenWidth; ++x) {
      raw.push_back(src[x * 3 + 2]);
      raw.push_back(src[x * 3 + 1]);
      raw.push_back(src[x * 3]);
    }
  }
  return raw;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePng(const WindowPicture& picture) {
  if (picture.pixels.size() < static_cast<size_t>(kScreenStride) * kScreenHeight) return std::nullopt;
  const std::vector<uint8_t> raw = RawRows(picture);
  std::vector<uint8_t> idat(compressBound(static_cast<uLong>(raw.size())));
  uLongf idat_size = static_cast<uLongf>(idat.size());
  if (compress2(idat.data(), &idat_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return std::nullopt;
  idat.resize(idat_size);
  std::vector<uint8_t> ihdr;
  PutU32(ihdr, kScreenWidth);
  PutU32(ihdr, kScreenHeight);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, not interlaced
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", idat);
  PutChunk(png, "IEND", {});
  return png;
}

bool WritePng(const std::string& path, const WindowPicture& picture, std::string* error) {
  auto png = EncodePng(picture);
  if (!png) {
    *error = "cannot encode the picture";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(png->data(), 1, png->size(), f) == png->size();
  const int write_errno = errno;
  const bool closed = std::fclose(f) == 0;
  if (written && closed) return true;
  *error = std::strerror(written ? errno : write_errno);
  // A half-written picture is worse than none.
  unlink(path.c_str());
  return false;
}

}  // namespace velq
