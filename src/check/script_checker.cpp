/*
 * Walks a loaded script twice over the engine's one shared read position and collects findings
 * instead of running the game. The first walk applies alias and archive declarations to the
 * engine, so that the second, which checks phases, labels, text lines and parameters, can read
 * names through them. Reads go through wrappers that keep a statement's first failure;
 * ReportFailure() turns it into a finding and moves to the end of that line. Labels must be
 * scanned before the checker is constructed, because the constructor copies their names.
 */
#include "check/script_checker.h"

#include <algorithm>
#include <cstring>

#include "core/conditions.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/interpreter.h"
#include "core/readers.h"
#include "core/variables.h"
#include "graphics/image_tag.h"
#include "graphics/plugins.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "sound/sound.h"

namespace velq {
namespace {

// Folding first lets a name begin with a capital too. A digit or the first byte of a Japanese
// character is refused here, and Walk() takes the line as text.
bool StartsCommand(char c) {
  const char folded = FoldAscii(c);
  return (folded >= 'a' && folded <= 'z') || c == '_';
}

// strcspn stops at an LF or a NUL and relies on the NUL that ends the image. The LF is left for
// Walk() to step over, so a call made at a line's end moves nothing.
void SkipToLineEnd(Engine& e) {
  const char* text = e.core.script.text.data();
  e.core.script.pos += static_cast<uint32_t>(std::strcspn(text + e.core.script.pos, "\n"));
}

const CommandEntry* FindCommand(std::string_view name) {
  for (const CommandEntry& entry : CommandTable())
    if (entry.name == name) return &entry;
  return nullptr;
}

// Commands whose only effect is a name table of the engine the later
// statements read through (aliases, archives). The first walk runs them on
// the checker's own engine, as the define block would before the game.
using Declaration = bool (*)(Engine&, ReadFailure*);
// The first walk calls the function returned; the second takes a non-null result as the sign that
// the parameters have been read already. A name listed here therefore gets no parameter check in
// the second walk.
Declaration FindDeclaration(std::string_view name) {
  if (name == "numalias") return TryDeclareNumberAlias;
  if (name == "stralias") return TryDeclareStringAlias;
  if (name == "arc") return TryRegisterArchive;
  return nullptr;
}

std::string Quoted(std::string_view sjis) {
  // Appended piece by piece: GCC 12 misreads `"\"" + std::string` as an
  // overlapping copy (-Wrestrict) when it inlines it.
  std::string quoted = "\"";
  quoted += Utf8FromSjis(sjis);
  quoted += '"';
  return quoted;
}

}  // namespace

std::string FindingText(const ReadFailure& failure) {
  return Utf8FromSjis(failure.title) + ": " + Utf8FromSjis(failure.message);
}

// With `"a:b":` the first colon is inside quotes and is passed over, and the position ends on the
// second. An LF or a NUL ends the statement even inside an open quote. Going byte by byte suits
// Shift-JIS, where the second byte of a character is 0x40 or above and so cannot pass for a quote,
// colon or semicolon.
void SkipStatement(Engine& e) {
  const std::vector<char>& text = e.core.script.text;
  uint32_t& pos = e.core.script.pos;
  bool quoted = false;
  for (; pos + 1 < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '\n' || c == '\0') return;
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ':' || c == ';')) return;
  }
}

ScriptChecker::ScriptChecker(Engine& e) : e_(e) {
  for (const LabelEntry& entry : e.core.labels.entries) labels_.insert(entry.name);
}

std::vector<CheckFinding> ScriptChecker::Run() {
  Walk(true);
  // LabelLine() moves the phase during the first walk as well, so both fields go back to their
  // starting values or the second walk would begin in the block where the first one ended.
  phase_ = Phase::kNone;
  seen_start_ = false;
  Walk(false);
  CheckFixedLabels();
  // The first walk and CheckFixedLabels() append out of image order. A stable sort keeps findings
  // at the same offset in the order they were made, so a missing *define still comes before a
  // missing *start.
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.pos < b.pos; });
  // A member is not moved from implicitly on return, so the move avoids a copy. It also gives the
  // findings away: one checker serves one Run().
  return std::move(findings_);
}

void ScriptChecker::Report(uint32_t pos, std::string message) {
  findings_.push_back(CheckFinding{pos, std::move(message), {}, {}});
}

void ScriptChecker::ReportStop(uint32_t pos, std::string message, std::string title, std::string box) {
  findings_.push_back(CheckFinding{pos, std::move(message), std::move(title), std::move(box)});
}

namespace {

std::string UnknownCommandBox(std::string_view name) {
  return FormatMessage(Sjis("不正な命令\"%s\"です。"), name);
}

}  // namespace

// The main loop's reading of the image (blanks and separators, label and
// comment lines, commands, text lines), with no command run.
void ScriptChecker::Walk(bool declarations) {
  ScriptImage& s = e_.core.script;
  s.pos = 0;
  for (;;) {
    const char c = s.ByteAtPos();
    if (c == '\0') {
      // The image's own closing NUL is its last byte and is a normal end. A NUL before that has
      // text after it that is left unread, and the second walk alone reports it, so it appears
      // once.
      if (!declarations && s.pos + 1 < s.text.size())
        Report(s.pos, "a NUL byte: the game stops here with the end-of-script error");
      return;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == ':') {
      // SkipStatement() and SkipToLineEnd() stop in front of the colon or LF, and this step
      // consumes it; without it the loop would not advance.
      ++s.pos;
    } else if (c == '*') {
      LabelLine();
    } else if (c == ';') {
      SkipToLineEnd(e_);
    } else if (StartsCommand(c)) {
      Command(declarations);
    } else if (declarations) {
      SkipToLineEnd(e_);
    } else {
      CheckTextLine();
    }
  }
}

// A label line sets the phase; what follows its name on the line is read
// on, as a jump to the label runs it.
void ScriptChecker::LabelLine() {
  ReadBuffer name;
  std::string_view label;
  ReadFailure failure;
  if (!TryReadLabel(e_, name, &label, &failure)) {
    SkipToLineEnd(e_);  // the label scan has reported it already
    return;
  }
  // Other labels leave the phase as it is, so a block runs on through them until one of these two
  // names, or `game`, changes it.
  if (label == "define") phase_ = Phase::kDefine;
  if (label == "start") phase_ = Phase::kGame, seen_start_ = true;
}

void ScriptChecker::CheckTextLine() {
  const uint32_t at = e_.core.script.pos;
  if (phase_ == Phase::kDefine) {
    Report(at, "a text line in the define block (only commands may stand between *define and game)");
    SkipToLineEnd(e_);
    return;
  }
  velq::TextLine line;
  ReadFailure failure;
  if (!Keep(TryExpandTextLine(e_, line, &failure), failure)) ReportFailure(at);
}

void ScriptChecker::Command(bool declarations) {
  const uint32_t at = e_.core.script.pos;
  ReadBuffer token;
  ReadFailure failure;
  if (!TryReadToken(e_, token, &failure)) {
    if (declarations) {
      SkipToLineEnd(e_);  // the second walk reports it
    } else {
      Keep(false, failure);
      ReportFailure(at);
    }
    return;
  }
  const std::string name(token.view());
  const CommandEntry* entry = FindCommand(name);
  if (declarations) {
    if (entry) RunDeclaration(at, name);
    // After a failed declaration ReportFailure() already stands at the end of the line, and this
    // skip moves nothing. Unknown names are passed over silently here, since the second walk
    // reports them.
    SkipStatement(e_);
    return;
  }
  if (!entry) {
    ReportStop(at, "unknown command " + Quoted(name), Sjis(kSyntaxErrorTitle), UnknownCommandBox(name));
    SkipStatement(e_);
    return;
  }
  // The phase is checked before `game` changes it, so that `game` is judged by the block it stands
  // in. After it the phase is kGame if *start came earlier in the image; otherwise it is kNone,
  // where neither phase test applies, until *start is reached.
  CheckPhase(at, *entry);
  if (name == "game" && phase_ == Phase::kDefine) phase_ = seen_start_ ? Phase::kGame : Phase::kNone;
  if (FindDeclaration(name))
    SkipStatement(e_);  // read by the first walk
  else
    CheckParameters(name);
}

void ScriptChecker::RunDeclaration(uint32_t at, std::string_view name) {
  const Declaration declare = FindDeclaration(name);
  if (!declare) return;
  ReadFailure failure;
  if (!Keep(declare(e_, &failure), failure)) ReportFailure(at);
}

// The box is the one for an unknown command because ExecuteCommand() ends the run with that same
// message in both cases. The finding does not stop the statement: its parameters are still checked
// afterwards.
void ScriptChecker::CheckPhase(uint32_t at, const CommandEntry& entry) {
  const std::string title = Sjis(kSyntaxErrorTitle);
  if (phase_ == Phase::kDefine && entry.phase == CommandClass::kGameOnly)
    ReportStop(at, Quoted(entry.name) + " is a game command; the define block cannot use it", title,
               UnknownCommandBox(entry.name));
  if (phase_ == Phase::kGame && entry.phase == CommandClass::kDefineOnly)
    ReportStop(at, Quoted(entry.name) + " belongs in the define block; after *start it is an error", title,
               UnknownCommandBox(entry.name));
}

void ScriptChecker::CheckParameters(std::string_view name) {
  const uint32_t at = e_.core.script.pos;
  // fchk is refused inside the define block; the conditions read the mode.
  e_.core.run_mode = phase_ == Phase::kDefine ? RunMode::kDefine : RunMode::kGame;
  const bool checked = CheckCommandParameters(*this, name);
  // A failure is looked at before the result, because ReportFailure() does its own skipping. A
  // false result with no failure means the command has no check, so its parameters are still
  // unread and are skipped whole.
  if (Failed())
    ReportFailure(at);
  else if (!checked)
    SkipStatement(e_);
}

bool ScriptChecker::Keep(bool read, const ReadFailure& failure) {
  // A later failure of the same statement does not replace the first. The position is saved now,
  // while it still stands where the reader stopped.
  if (read || failure_) return read;
  failure_ = failure;
  failure_pos_ = e_.core.script.pos;
  return false;
}

void ScriptChecker::ReportFailure(uint32_t at) {
  ScriptImage& s = e_.core.script;
  // The offset is held to the image's last byte, so the text lookup below stays in range even when
  // a reader ran to the end.
  uint32_t pos = std::min<uint32_t>(failure_pos_, static_cast<uint32_t>(s.text.size() - 1));
  // A reader that took the line feed in a comma's place stopped on the line before.
  if (pos > at && s.text[pos - 1] == '\n') --pos;
  // Moving back matters as well as the place reported. With a command at 10, its LF at 15 and a
  // reader stopped at 16, the position returns to 15; from 16 the skip below would pass over the
  // next line unchecked.
  s.pos = std::max(pos, at);
  ReportStop(s.pos, FindingText(*failure_), failure_->title, failure_->message);
  failure_.reset();
  SkipToLineEnd(e_);
}

// Failed() is asked twice here and in the readers below: first so that nothing is read after a
// failure and the position stays put, then so that a value left by a failed read is not handed on.
int32_t ScriptChecker::Number() {
  int32_t value = 0;
  ReadFailure failure;
  if (!Failed()) Keep(TryReadNumber(e_, &value, &failure), failure);
  return Failed() ? 0 : value;
}

// The view points into `out`, so the caller's buffer must outlive it and must not be read into
// again while the view is in use.
std::string_view ScriptChecker::String(ReadBuffer& out) {
  ReadFailure failure;
  if (!Failed()) Keep(TryReadString(e_, out, &failure), failure);
  return Failed() ? std::string_view() : out.view();
}

std::string_view ScriptChecker::Token(ReadBuffer& out) {
  ReadFailure failure;
  if (!Failed()) Keep(TryReadToken(e_, out, &failure), failure);
  return Failed() ? std::string_view() : out.view();
}

std::string_view ScriptChecker::Label(ReadBuffer& out) {
  std::string_view name;
  ReadFailure failure;
  if (!Failed()) Keep(TryReadLabel(e_, out, &name, &failure), failure);
  return Failed() ? std::string_view() : name;
}

uint32_t ScriptChecker::ColorAtPos() {
  uint32_t color = 0;
  ReadFailure failure;
  if (!Failed()) Keep(TryReadColorAtPos(e_, &color, &failure), failure);
  return Failed() ? 0 : color;
}

int32_t ScriptChecker::VariableTarget(char marker, const char* utf8_message) {
  int32_t n = 0;
  ReadFailure failure;
  if (!Failed()) Keep(TryReadVariableTarget(e_, marker, utf8_message, &n, &failure), failure);
  return Failed() ? 0 : n;
}

// False means either that the condition does not hold or that it could not be read; Failed() tells
// the two apart.
bool ScriptChecker::Condition() {
  bool holds = false;
  ReadFailure failure;
  if (!Failed()) Keep(TryEvaluateCondition(e_, &holds, &failure), failure);
  return !Failed() && holds;
}

void ScriptChecker::Comma() {
  ReadFailure failure;
  if (!Failed()) Keep(TryExpectComma(e_, &failure), failure);
}

void ScriptChecker::CheckFixedLabels() {
  if (!labels_.count("define")) Report(0, "no label *define: the game has no define block to start from");
  if (!labels_.count("start")) Report(0, "no label *start: the game has nowhere to begin after the define block");
}

void ScriptChecker::CheckLabelParameter(std::string_view command) {
  SkipBlanks(e_);
  const uint32_t at = e_.core.script.pos;
  ReadBuffer buffer;
  // A label held in a variable is only known when the game runs.
  if (ByteAtPos(e_) == '$') {
    // The value is dropped. Reading it still moves past the parameter and catches a malformed one.
    String(buffer);
    return;
  }
  const std::string_view name = Label(buffer);
  if (Failed()) return;
  // The label table holds lower-case names, so `*Ending` is looked up as "ending", while the
  // messages keep the spelling of the script.
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  if (!labels_.count(folded))
    ReportStop(at, std::string(command) + ": no label *" + Utf8FromSjis(name) + " to jump to", Sjis("ラベルエラー"),
               FormatMessage(Sjis("ラベル*%sは存在しません"), name));
}

void ScriptChecker::CheckFileParameter(std::string_view command, FileKind kind) {
  SkipBlanks(e_);
  const uint32_t at = e_.core.script.pos;
  // This is noted before String() moves the position. What a variable holds now is not what it
  // will hold in the game, so its file is not looked up.
  const bool variable = ByteAtPos(e_) == '$';
  ReadBuffer buffer;
  const std::string name(String(buffer));
  if (Failed() || variable || name.empty()) return;
  const std::string cmd(command);
  switch (kind) {
    case FileKind::kPicture:
      return CheckPictureName(at, command, name);
    case FileKind::kMusic:
      if (name.starts_with('*')) {
        // `*5` asks for CD track 5. A track number of 0 is let through without a finding, and a
        // name with no asterisk falls through to the ordinary file lookup.
        const int32_t track = CdTrackNumber(std::string_view(name).substr(1));
        if (track != 0 && !CdTrackFile(track))
          Report(at, cmd + ": no file for CD track " + std::to_string(track) +
                         " (cd/trackNN.wav, .flac, .ogg or .mp3, NN the track in two digits)");
        return;
      }
      [[fallthrough]];
    case FileKind::kSound:
    case FileKind::kMovie:
    case FileKind::kCursor:
      if (!FileExists(name) && !ArchivesHold(e_, name)) Report(at, cmd + ": file " + Quoted(name) + " not found");
      return;
  }
}

void ScriptChecker::CheckPictureName(uint32_t at, std::string_view command, std::string_view name) {
  ImageTag tag;
  size_t file_start = 0;
  if (ParseImageTag(name, &tag, &file_start) != TagParse::kOk) {
    Report(at, std::string(command) + ": the picture tag of " + Quoted(name) + " is malformed");
    return;
  }
  const std::string file(name.substr(file_start));
  // A name that is all tag has no file to look for. The archives searched are those the first walk
  // registered.
  if (file.empty() || FileExists(file) || ArchivesHold(e_, file)) return;
  Report(at, std::string(command) + ": picture file " + Quoted(file) + " not found");
}

// `15,500,"m.bmp"` has its third value looked up as a picture, while with effect 10 the same value
// is read merely to get past it and catch a bad string. The list may end after the first or second
// number.
void ScriptChecker::CheckEffectParameter(std::string_view command) {
  const int32_t number = Number();
  if (Failed() || !TakeOptionalComma(e_)) return;
  Number();
  if (Failed() || !TakeOptionalComma(e_)) return;
  // Only the two mask effects open their picture.
  ReadBuffer mask;
  if (number == 15 || number == 18)
    CheckFileParameter(command, FileKind::kPicture);
  else
    String(mask);
}

}  // namespace velq
