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
#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace velq {
namespace {

constexpr int kLastNumberedFile = 99;

// The name a script file has on disk, which may differ in case from the
// one looked up.
std::string NameOnDisk(const std::string& name) {
  const std::optional<std::string> path = ResolvePath(name);
  if (!path) return name;
  const size_t slash = path->find_last_of('/');
  return slash == std::string::npos ? *path : path->substr(slash + 1);
}

// How a load that cannot go on ends: the box the run would show.
using LoadFailure = std::optional<ReadFailure>;

ReadFailure ScriptError(std::string message) {
  return ReadFailure{Sjis(kErrorTitle), std::move(message)};
}

ReadFailure ScriptTooLong() {
  return ScriptError(Sjis("シナリオが長すぎます。"));
}

// A script file that is there but cannot be read (no permission, a folder
// or a pipe under its name) is said to be so, rather than left out, which
// would surface later as a missing label.
ReadFailure CannotReadScript(const std::string& name, FileError why) {
  if (why == FileError::kTooLarge) return ScriptTooLong();
  return ScriptError(FormatMessage(Sjis("ファイル%sを開けません。"), name));
}

// The line `offset` lies on within `text` (1 for the first).
uint32_t LineAt(std::string_view text, size_t offset) {
  const auto lfs = std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n');
  return static_cast<uint32_t>(lfs) + 1;
}

// "%s" and "%d" in one message: the file's name and the line.
std::string FileLineMessage(const char* format, const std::string& name, uint32_t line) {
  return FormatMessage(FormatMessage(Sjis(format), name), static_cast<long long>(line));
}

// "U+1F600": at least four hexadecimal digits, as Unicode names them.
std::string CodePointName(uint32_t code_point) {
  std::string digits;
  for (; code_point > 0 || digits.size() < 4; code_point >>= 4)
    digits.insert(digits.begin(), "0123456789ABCDEF"[code_point & 15]);
  return "U+" + digits;
}

// What one load builds before it becomes the image.
struct LoadedScript {
  std::vector<char> text;
  std::vector<ScriptSource> sources;
  std::vector<std::string> converted;  // the files that were UTF-8
  std::vector<ScriptEncodingNote> notes;
  std::vector<std::string> notes_said;  // the same, as standard error says them: "FILE:LINE: message"
};

// What the author is told of a UTF-8 file's line that is not UTF-8. The
// game goes on, as it did when such a file was read whole as Shift-JIS,
// but only that line is read so: it is most likely Shift-JIS pasted in
// from an older file, and the rest of the file shows as written.
std::string ForeignLineMessage(const std::string& name, uint32_t line) {
  return Utf8FromSjis(FileLineMessage("%sの%d行目はUTF-8として正しくありません。", name, line)) +
         " (read as Shift-JIS, like any other line of the file that is not UTF-8)";
}

// A UTF-8 script file (as IsUtf8Script judges it) in the image's
// encoding. A character Shift-JIS cannot hold ends the load, naming where
// it stands, since the game could not show it. The note of its first line
// that is not UTF-8 goes to `note`, placed in the new text.
LoadFailure ConvertUtf8(const std::string& looked_up, std::string& file, LoadedScript& script,
                        std::optional<ScriptEncodingNote>& note) {
  const std::string name = NameOnDisk(looked_up);
  Cp932Failure failure;
  std::optional<ForeignLine> foreign;
  std::optional<std::string> sjis = Cp932FromUtf8Script(file, &failure, &foreign);
  if (!sjis) {
    const uint32_t line = LineAt(file, failure.offset);
    if (failure.code_point == 0)
      return ScriptError(FileLineMessage("%sの%d行目はUTF-8として正しくありません。", name, line));
    const std::string code = CodePointName(failure.code_point);
    return ScriptError(FormatMessage(FileLineMessage("%sの%d行目の文字%sはShift-JISで表せません。", name, line), code));
  }
  if (foreign) {
    const uint32_t line = LineAt(file, foreign->file_offset);
    note = ScriptEncodingNote{static_cast<uint32_t>(foreign->text_offset), ForeignLineMessage(name, line)};
    script.notes_said.push_back(name + ":" + std::to_string(line) + ": " + note->message);
  }
  file = std::move(*sjis);
  script.converted.push_back(name);
  return std::nullopt;
}

// Notes where the file lying in the image from `start` on begins, ends it
// with an LF, and places its note, if any, in the image.
void EndSource(LoadedScript& script, const std::string& name, uint32_t start, std::optional<ScriptEncodingNote> note) {
  script.sources.push_back(ScriptSource{NameOnDisk(name), start});
  script.text.push_back('\n');
  if (note) {
    note->pos += start;
    script.notes.push_back(std::move(*note));
  }
}

// A UTF-8 file may take half as much again as the Shift-JIS text it
// becomes (three bytes for two), and what the image's limit counts is that
// text: files are read that far (and a byte-order mark), no further.
constexpr size_t ReadLimit(size_t room) {
  return (room + 1) / 2 * 3 + kUtf8Bom.size();
}

// The file just read onto the end of the image, from `start` on, in the
// image's encoding (a UTF-8 one is converted in place), unless it cannot
// be converted or it and its LF do not fit in the image.
LoadFailure AddReadFile(const std::string& name, size_t start, LoadedScript& script) {
  std::optional<ScriptEncodingNote> note;
  const std::string_view read(script.text.data() + start, script.text.size() - start);
  if (IsUtf8Script(read)) {
    std::string file(read);
    script.text.resize(start);
    if (LoadFailure failure = ConvertUtf8(name, file, script, note)) return failure;
    script.text.insert(script.text.end(), file.begin(), file.end());
  }
  if (script.text.size() + 1 >= kScriptCapacity) return ScriptTooLong();
  EndSource(script, name, static_cast<uint32_t>(start), std::move(note));
  return std::nullopt;
}

// Converts one file read whole and appends it, as AddReadFile does.
LoadFailure AddFile(const std::string& name, const std::string& file, LoadedScript& script) {
  const size_t start = script.text.size();
  script.text.insert(script.text.end(), file.begin(), file.end());
  return AddReadFile(name, start, script);
}

// Numbered text files: gaps allowed, each file ends a line. Each file is
// read only as far as the image could hold it, so a file too long for it
// ends in the error below without being held whole.
LoadFailure LoadNumberedFiles(LoadedScript& script) {
  // The image is given room for every file there is at once, so that each
  // is read straight into it (a script of megabytes is not copied) and a
  // small one takes no more than it needs. Conversion only shortens a
  // file's text; one that grew since is still read whole.
  const FolderListing game_folder;
  std::vector<std::string> names;
  size_t room = 1;  // the 0 that ends the image
  for (int n = 0; n <= kLastNumberedFile; ++n) {
    std::string name = std::to_string(n) + ".txt";
    const std::optional<std::string> path = game_folder.Find(name);
    if (!path) continue;
    room += std::min<size_t>(SizeOfFile(*path), kScriptCapacity) + 1;  // its line end
    names.push_back(std::move(name));
  }
  script.text.reserve(std::min<size_t>(room, kScriptCapacity));
  for (const std::string& name : names) {
    const size_t left = kScriptCapacity - 1 - script.text.size();
    FileError why = FileError::kNotFound;
    const size_t start = script.text.size();
    if (!AppendTextFile(name, ReadLimit(left), script.text, &why)) {
      if (why == FileError::kNotFound) continue;
      return CannotReadScript(name, why);
    }
    if (LoadFailure failure = AddReadFile(name, start, script)) return failure;
  }
  return std::nullopt;
}

// A scrambled file, used byte for byte as descrambled (no CR LF handling).
// At most what the image could hold is read: a longer file is fatal
// before more of it arrives.
LoadFailure LoadScrambledFile(LoadedScript& script, const char* name, bool five_byte_key) {
  FileError why = FileError::kNotFound;
  auto file = ReadWholeFile(name, ReadLimit(kScriptCapacity), &why);
  if (!file) return CannotReadScript(name, why);
  ApplyScramble(*file, five_byte_key);
  std::string text(file->begin(), file->end());
  return AddFile(name, text, script);
}

// A folder without any script is most likely not the game's folder at
// all: said plainly, rather than as the missing *define label it would
// otherwise end in. Nothing is written into such a folder at the end.
ReadFailure NoScriptFile(Engine& e) {
  e.core.no_script = true;
  return ScriptError(FormatMessage(Sjis("フォルダ%sにシナリオファイルがありません"
                                        "（0.txt～99.txt、velq_sec.dat、velqsrc.datを探しました）。"),
                                   Sjis(CurrentFolder())));
}

LoadFailure LoadFiles(Engine& e, LoadedScript& script) {
  if (FileExists("0.txt")) return LoadNumberedFiles(script);
  if (FileExists(kScrambledFile5)) return LoadScrambledFile(script, kScrambledFile5, true);
  if (FileExists(kScrambledFile1)) return LoadScrambledFile(script, kScrambledFile1, false);
  if (LoadFailure failure = LoadNumberedFiles(script)) return failure;
  if (script.sources.empty()) return NoScriptFile(e);
  return std::nullopt;
}

}  // namespace

bool GameHasScript() {
  if (FileExists(kScrambledFile5) || FileExists(kScrambledFile1)) return true;
  const FolderListing game_folder;
  for (int n = 0; n <= kLastNumberedFile; ++n)
    if (game_folder.Find(std::to_string(n) + ".txt")) return true;
  return false;
}

std::vector<std::string> ScriptFileNames() {
  std::vector<std::string> names{std::string(kScrambledFile5), std::string(kScrambledFile1)};
  for (int n = 0; n <= kLastNumberedFile; ++n) names.push_back(std::to_string(n) + ".txt");
  return names;
}

void LoadScript(Engine& e) {
  ReadFailure failure;
  if (!TryLoadScript(e, &failure)) ReadFailed(e, failure);
}

bool TryLoadScript(Engine& e, ReadFailure* failure) {
  LoadedScript script;
  e.core.script.sources.clear();
  e.core.script.encoding_notes.clear();
  e.core.script.statement_pos = kNoStatement;
  if (LoadFailure failed = LoadFiles(e, script)) {
    *failure = std::move(*failed);
    return false;
  }
  if (!script.converted.empty() && !e.core.utf8_conversion_said) {
    std::string names;
    for (const std::string& name : script.converted) names += (names.empty() ? "" : ", ") + name;
    Diagnostic("the script is UTF-8 (" + names + "): converted to Shift-JIS on load");
    for (const std::string& said : script.notes_said) Diagnostic(said);
    e.core.utf8_conversion_said = true;
  }
  script.text.push_back('\0');
  // The room reserved for the largest script is given back, unless the
  // script fills most of it: then a shrink would only copy it all.
  if (script.text.capacity() - script.text.size() > script.text.size()) script.text.shrink_to_fit();
  e.core.script.text = std::move(script.text);
  e.core.script.sources = std::move(script.sources);
  e.core.script.encoding_notes = std::move(script.notes);
  e.core.script.pos = 0;
  return true;
}

bool TryScanLabels(Engine& e, ReadFailure* failure) {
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
    if (c == '\0') {
      s.statement_pos = kNoStatement;
      return true;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      ++s.pos;
    } else if (c == '*') {
      s.statement_pos = s.pos;
      std::string_view folded;
      if (!TryReadLabel(e, name, &folded, failure)) return false;
      if (seen.count(folded) || labels.count >= kMaxLabels) {
        failure->title = Sjis(kErrorTitle);
        failure->message = seen.count(folded) ? FormatMessage(Sjis("ラベル*%sの多重定義です。"), folded)
                                              : Sjis("ラベルが5000を超えました。");
        return false;
      }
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

void ScanLabels(Engine& e) {
  ReadFailure failure;
  if (!TryScanLabels(e, &failure)) ReadFailed(e, failure);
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
