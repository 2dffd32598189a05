#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace velq {

std::optional<std::string> ResolvePath(std::string_view name) {
  std::string path(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return path;
}

bool FileExists(std::string_view name) { return ResolvePath(name).has_value(); }

std::optional<std::vector<uint8_t>> ReadWholeFile(std::string_view name) {
  auto path = ResolvePath(name);
  if (!path) return std::nullopt;
  FILE* f = std::fopen(path->c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadTextFile(std::string_view name) {
  auto bytes = ReadWholeFile(name);
  if (!bytes) return std::nullopt;
  std::string text;
  text.reserve(bytes->size());
  for (size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') continue;
    text += static_cast<char>((*bytes)[i]);
  }
  return text;
}

bool WriteFileAtomically(std::string_view name, const std::vector<uint8_t>& bytes) {
  std::string path = ResolvePath(name).value_or(std::string(name));
  std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
            fsync(fileno(f)) == 0;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool DeleteFile(std::string_view name) {
  auto path = ResolvePath(name);
  return path && std::remove(path->c_str()) == 0;
}

}  // namespace velq
