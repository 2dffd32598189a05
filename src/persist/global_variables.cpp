// "gloval.sav": the numeric and string variables 200 to 4095, read at every
// engine start and written at the end of the program when `globalon` was
// given.
#include <cstdio>
#include <cstring>

#include "core/commands.h"
#include "core/engine.h"
#include "persist/persist.h"
#include "persist/persist_files.h"

namespace velq {
namespace {

int32_t ReadLittleEndian32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

void AppendLittleEndian32(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void ClearGlobals(Engine& e) {
  for (int i = kLocalVariableCount; i < kVariableCount; ++i) {
    e.core.vars.num[i] = 0;
    e.core.vars.str[i].clear();
  }
}

}  // namespace

bool ParseGlobalFile(std::span<const uint8_t> bytes, GlobalFile* out, std::string* problem) {
  if (bytes.size() > kGlobalAreaBytes) {
    *problem = "it is larger than " + std::to_string(kGlobalAreaBytes) + " bytes";
    return false;
  }
  GlobalFile file;
  size_t at = 0;
  for (int i = 0; i < kGlobalRecordCount && at < bytes.size(); ++i) {
    if (bytes.size() - at < 4) {
      at = bytes.size();  // a number cut short reads as 0, and nothing follows
      break;
    }
    file.num[i] = ReadLittleEndian32(bytes.data() + at);
    at += 4;
    const auto* begin = bytes.data() + at;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, bytes.size() - at));
    const size_t length = nul ? static_cast<size_t>(nul - begin) : bytes.size() - at;
    file.str[i].assign(reinterpret_cast<const char*>(begin), length);
    at += length + (nul ? 1 : 0);
  }
  if (at < bytes.size()) {
    *problem = "there are bytes after the last variable";
    return false;
  }
  *out = std::move(file);
  return true;
}

std::optional<std::vector<uint8_t>> BuildGlobalFile(const GlobalFile& file) {
  std::vector<uint8_t> out;
  out.reserve(kGlobalAreaBytes);
  for (int i = 0; i < kGlobalRecordCount; ++i) {
    if (out.size() + 4 + file.str[i].size() + 1 > kGlobalAreaBytes) return std::nullopt;
    AppendLittleEndian32(out, file.num[i]);
    out.insert(out.end(), file.str[i].begin(), file.str[i].end());
    out.push_back(0);
  }
  return out;
}

void ReadGlobalVariables(Engine& e) {
  ClearGlobals(e);
  GlobalFile file;
  if (!ReadGameFile(e, kGlobalFileName, kGlobalAreaBytes, &e.persist.global_file_refused,
                    [&file](auto bytes, std::string* problem) { return ParseGlobalFile(bytes, &file, problem); }))
    return;
  for (int i = 0; i < kGlobalRecordCount; ++i) {
    e.core.vars.num[kLocalVariableCount + i] = file.num[i];
    e.core.vars.str[kLocalVariableCount + i] = std::move(file.str[i]);
  }
}

void WriteGlobalVariables(Engine& e) {
  WriteGameFile(e, kGlobalFileName, e.persist.global_file_refused, [&e] {
    GlobalFile file;
    for (int i = 0; i < kGlobalRecordCount; ++i) {
      file.num[i] = e.core.vars.num[kLocalVariableCount + i];
      file.str[i] = e.core.vars.str[kLocalVariableCount + i];
    }
    auto bytes = BuildGlobalFile(file);
    if (!bytes)
      std::fprintf(stderr, "velquorin: the global variables' strings need more than %zu bytes; %s is left as it was\n",
                   kGlobalAreaBytes, kGlobalFileName);
    return bytes;
  });
}

void cmd_globalon(Engine& e) {
  e.persist.global_save_on = 1;
}

}  // namespace velq
