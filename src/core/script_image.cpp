#include "core/script_image.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/script_keys.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace velq {
namespace {

// The name a script file has on disk, which may differ in case from the
// one looked up.
std::string NameOnDisk(const std::string& name) {
  const std::optional<std::string> path = ResolvePath(name);
  if (!path) return name;
  const size_t slash = path->find_last_of('/');
  return slash == std::string::npos ? *path : path->substr(slash + 1);
}

void AddSource(Engine& e, const std::string& name, size_t start) {
  e.core.script.sources.push_back(ScriptSource{NameOnDisk(name), static_cast<uint32_t>(start)});
}

[[noreturn]] void ScriptTooLong(Engine& e) {
  FatalError(e, Sjis(kErrorTitle), Sjis("シナリオが長すぎます。"));
}

// A script file that is there but cannot be read (no permission, a folder
// or a pipe under its name) is said to be so, rather than left out, which
// would surface later as a missing label.
[[noreturn]] void CannotReadScript(Engine& e, const std::string& name, FileError why) {
  if (why == FileError::kTooLarge) ScriptTooLong(e);
  FatalError(e, Sjis(kErrorTitle), FormatMessage(Sjis("ファイル%sを開けません。"), name));
}

// Numbered text files: gaps allowed, each file ends a line. Each file is
// read only as far as the image has room, so a file too long for it ends
// in the error below without being held whole.
void LoadNumberedFiles(Engine& e, std::vector<char>& text) {
  text.reserve(kScriptCapacity);
  for (int n = 0; n <= 99; ++n) {
    const size_t room = kScriptCapacity - 1 - text.size();
    const std::string name = std::to_string(n) + ".txt";
    FileError why = FileError::kNotFound;
    auto file = ReadTextFile(name, room, &why);
    if (!file && why == FileError::kNotFound) continue;
    if (!file) CannotReadScript(e, name, why);
    AddSource(e, name, text.size());
    text.insert(text.end(), file->begin(), file->end());
    text.push_back('\n');
    if (text.size() >= kScriptCapacity) ScriptTooLong(e);
  }
}

// A scrambled file, used byte for byte as descrambled (no CR LF handling).
// At most the capacity is read: a longer file is fatal before more of it
// arrives.
void LoadScrambledFile(Engine& e, std::vector<char>& text, const char* name, bool five_byte_key) {
  FileError why = FileError::kNotFound;
  auto file = ReadWholeFile(name, kScriptCapacity, &why);
  if (!file) CannotReadScript(e, name, why);
  if (file->size() + 1 >= kScriptCapacity) ScriptTooLong(e);
  ApplyScramble(*file, five_byte_key);
  AddSource(e, name, 0);
  text.assign(file->begin(), file->end());
  text.push_back('\n');
}

}  // namespace

bool GameHasScript() {
  if (FileExists(kScrambledFile5) || FileExists(kScrambledFile1)) return true;
  for (int n = 0; n <= 99; ++n)
    if (FileExists(std::to_string(n) + ".txt")) return true;
  return false;
}

void LoadScript(Engine& e) {
  e.core.script.sources.clear();
  std::vector<char> text;
  if (FileExists("0.txt")) {
    LoadNumberedFiles(e, text);
  } else if (FileExists(kScrambledFile5)) {
    LoadScrambledFile(e, text, kScrambledFile5, true);
  } else if (FileExists(kScrambledFile1)) {
    LoadScrambledFile(e, text, kScrambledFile1, false);
  } else {
    LoadNumberedFiles(e, text);
  }
  text.push_back('\0');
  text.shrink_to_fit();
  e.core.script.text = std::move(text);
  e.core.script.pos = 0;
}

void ScanLabels(Engine& e) {
  ScriptImage& s = e.core.script;
  LabelTable& labels = e.core.labels;
  labels.entries.clear();
  labels.entries.reserve(kMaxLabels);
  labels.count = 0;
  s.pos = 0;
  const char* text = s.text.data();
  ReadBuffer name;
  // Seen names, so that the duplicate test does not compare each new label
  // with every earlier one; it finds the same first duplicate. The views
  // point into the entries, which never reallocate (reserved above).
  std::unordered_set<std::string_view> seen;
  seen.reserve(kMaxLabels);
  for (;;) {
    const char c = text[s.pos];
    if (c == '\0') return;
    if (c == ' ' || c == '\t' || c == '\n') {
      ++s.pos;
    } else if (c == '*') {
      std::string_view folded = ReadLabel(e, name);
      if (seen.count(folded))
        FatalError(e, Sjis(kErrorTitle), FormatMessage(Sjis("ラベル*%sの多重定義です。"), folded));
      if (labels.count >= kMaxLabels) FatalError(e, Sjis(kErrorTitle), Sjis("ラベルが5000を超えました。"));
      SkipBlanks(e);
      if (text[s.pos] == '\n') ++s.pos;
      labels.entries.push_back(LabelEntry{s.pos, std::string(folded)});
      seen.insert(labels.entries.back().name);
      ++labels.count;
    } else {
      s.pos += static_cast<uint32_t>(std::strcspn(text + s.pos, "\n"));  // stops at the LF or the NUL
    }
  }
}

void JumpToLabel(Engine& e, std::string_view name) {
  char folded[ReadBuffer::kCapacity];
  const size_t length = std::min(name.size(), sizeof folded);
  for (size_t i = 0; i < length; ++i) folded[i] = FoldAscii(name[i]);
  const std::string_view key(folded, length);
  const LabelTable& labels = e.core.labels;
  for (int32_t i = 0; i < labels.count; ++i) {
    if (labels.entries[i].name == key) {
      e.core.script.pos = labels.entries[i].offset;
      return;
    }
  }
  FatalError(e, Sjis("ラベルエラー"), FormatMessage(Sjis("ラベル*%sは存在しません"), name));
}

}  // namespace velq
