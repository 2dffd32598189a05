// The statement walk behind CheckGameScript: the main loop's view of the
// script, with the command table's phases and each command's label and file
// parameters read by the interpreter's own readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/command_table.h"
#include "core/readers.h"

namespace velq {

struct Engine;

struct CheckFinding {
  uint32_t pos = 0;     // image offset the finding is about
  std::string message;  // UTF-8
  // When the game itself would end the run here: its box's title and
  // message (Shift-JIS); empty for what the game would get past.
  std::string title, box;
};

class ScriptChecker {
 public:
  // `e` holds a loaded and scanned script.
  explicit ScriptChecker(Engine& e);

  // Two walks over the whole image: the first takes the declarations the
  // define block makes before any game statement runs (aliases, archives),
  // the second checks every statement. Findings come back in image order.
  std::vector<CheckFinding> Run();

  // Used by the parameter checks (check_parameters.cpp).
  void Report(uint32_t pos, std::string message);
  // A finding where the game ends the run with the box `title`/`box`.
  void ReportStop(uint32_t pos, std::string message, std::string title, std::string box);
  // A label parameter: reports a literal one that names no label.
  void CheckLabelParameter(std::string_view command);
  // A string parameter naming a file of `kind`; reports a literal one
  // that cannot be found.
  enum class FileKind { kPicture, kSound, kMusic, kMovie, kCursor };
  void CheckFileParameter(std::string_view command, FileKind kind);
  // The trailing effect of the picture commands: number [, ms [, mask]].
  void CheckEffectParameter(std::string_view command);
  void CheckPictureName(uint32_t at, std::string_view command, std::string_view name);
  Engine& engine() { return e_; }

  // The readers the checks read parameters with, in their non-throwing
  // form (core/readers.h). The first failure of a statement is kept with
  // the place where its reader stopped; every read after it returns an
  // empty value at once without reading, and the statement is reported
  // when its check returns. A check that loops or reports looks at
  // Failed() first.
  int32_t Number();
  std::string_view String(ReadBuffer& out);
  std::string_view Token(ReadBuffer& out);
  std::string_view Label(ReadBuffer& out);
  uint32_t ColorAtPos();
  int32_t VariableTarget(char marker, const char* utf8_message);
  bool Condition();
  void Comma();
  bool Failed() const { return failure_.has_value(); }

 private:
  enum class Phase { kNone, kDefine, kGame };

  void Walk(bool declarations);
  void LabelLine();
  void CheckTextLine();
  void Command(bool declarations);
  void RunDeclaration(uint32_t at, std::string_view name);
  void CheckPhase(uint32_t at, const CommandEntry& entry);
  void CheckParameters(std::string_view name);
  // Keeps `failure` as the statement's when `read` is false and none is
  // kept yet; returns `read`.
  bool Keep(bool read, const ReadFailure& failure);
  // The kept failure as a finding at the place its reader stopped (not
  // before `at`, where the statement began); the rest of that line is not
  // read.
  void ReportFailure(uint32_t at);
  void CheckFixedLabels();

  Engine& e_;
  std::unordered_set<std::string> labels_;
  std::vector<CheckFinding> findings_;
  Phase phase_ = Phase::kNone;
  bool seen_start_ = false;
  std::optional<ReadFailure> failure_;
  uint32_t failure_pos_ = 0;
};

// "title: message" of an error the engine would end the run with, UTF-8.
std::string FindingText(const ReadFailure& failure);

// Moves the read position to the end of the statement: the next LF, `:` or
// `;` outside a quoted string (not consumed), or the end of the image.
void SkipStatement(Engine& e);

// The parameters of the command `name` (read after its name), checked in
// place; false for a command with nothing to check, whose parameters are
// skipped as a whole statement.
bool CheckCommandParameters(ScriptChecker& checker, std::string_view name);
// Whether CheckCommandParameters reads the parameters of `name`.
bool CommandHasParameterCheck(std::string_view name);

}  // namespace velq
