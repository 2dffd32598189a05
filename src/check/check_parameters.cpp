// The parameters the checker reads of each command: the ones that name a
// label or a file, and what stands before them, read with the same readers
// in the same order as the command reads them, in their non-throwing form
// (ScriptChecker::Number and the others). A command not listed here has
// nothing to check; its statement is skipped whole.
#include <array>
#include <string_view>

#include "check/script_checker.h"
#include "core/engine.h"
#include "core/readers.h"

namespace velq {
namespace {

using Kind = ScriptChecker::FileKind;

struct Checker {
  ScriptChecker& c;
  std::string_view name;
  Engine& e() { return c.engine(); }
  void Comma() { c.Comma(); }
  int32_t Number() { return c.Number(); }
  void File(Kind kind) { c.CheckFileParameter(name, kind); }
  void Files(Kind kind, int count) {
    for (int i = 0; i < count && !c.Failed(); ++i) {
      if (i > 0) Comma();
      File(kind);
    }
  }
};

// `if` and `notif`: every condition (joined by & or &&); what follows is
// the statement they guard, read by the walk as any other.
bool Conditions(Checker& k) {
  Engine& e = k.e();
  for (;;) {
    k.c.Condition();
    if (k.c.Failed()) return true;
    SkipBlanks(e);
    if (ByteAtPos(e) != '&') return true;
    e.core.script.pos += e.core.script.text[e.core.script.pos + 1] == '&' ? 2 : 1;
  }
}

// The choice list of select and selgosub (text, target) or selnum (text):
// items separated by commas, continuing over line ends.
bool Choices(Checker& k, bool with_targets) {
  Engine& e = k.e();
  ReadBuffer text;
  for (bool first = true;; first = false) {
    if (!first) k.Comma();
    if (k.c.Failed()) return true;
    SkipBlanksAndNewlines(e);
    k.c.String(text);
    if (with_targets) {
      k.Comma();
      k.c.CheckLabelParameter(k.name);
    }
    if (k.c.Failed()) return true;
    SkipBlanksAndNewlines(e);
    if (ByteAtPos(e) != ',') return true;
  }
}

bool Trap(Checker& k) {
  SkipBlanks(k.e());
  if (ByteAtPos(k.e()) != '*') return false;
  k.c.CheckLabelParameter(k.name);
  return true;
}

// bg: a quoted picture, a #rrggbb colour, the words black and white, or a
// string variable or alias naming the picture; then the effect.
bool Background(Checker& k) {
  Engine& e = k.e();
  SkipBlanks(e);
  const uint32_t start = e.core.script.pos;
  if (ByteAtPos(e) == '#') {
    k.c.ColorAtPos();
  } else if (ByteAtPos(e) != '"') {
    ReadBuffer word;
    const std::string_view token = k.c.Token(word);
    if (token != "black" && token != "white") e.core.script.pos = start;
  }
  if (e.core.script.pos == start) k.File(Kind::kPicture);
  k.Comma();
  k.c.CheckEffectParameter(k.name);
  return true;
}

// The position letter of ld, cl and tal: l, c, r (cl also a), one byte.
bool StandingLetter(Engine& e, bool all_too) {
  SkipBlanks(e);
  const char c = ByteAtPos(e);
  if (c != '\0' && c != '\n') ++e.core.script.pos;
  const char folded = c | 0x20;
  return folded == 'l' || folded == 'c' || folded == 'r' || (all_too && folded == 'a');
}

bool Standing(Checker& k) {
  if (StandingLetter(k.e(), false)) {
    k.Comma();
    if (k.name == "ld")
      k.File(Kind::kPicture);
    else
      k.Number();
  }
  k.Comma();
  k.c.CheckEffectParameter(k.name);
  return true;
}

bool ClearStanding(Checker& k) {
  StandingLetter(k.e(), true);
  k.Comma();
  k.c.CheckEffectParameter(k.name);
  return true;
}

// A number, then the picture (lsp, lsph, setcursor, abssetcursor); the
// numbers behind it name no file.
bool NumberThenPicture(Checker& k) {
  k.Number();
  k.Comma();
  k.File(Kind::kPicture);
  return false;
}

bool MouseCursor(Checker& k) {
  SkipBlanks(k.e());
  if (ByteAtPos(k.e()) == 'o') return false;
  k.File(Kind::kCursor);
  return true;
}

// windoweffect and effect: the mask picture is read only for effects 15
// and 18, after a duration every effect but 1 takes.
bool MaskAfter(Checker& k, int32_t effect) {
  if (effect == 1) return true;
  k.Comma();
  k.Number();
  if (effect != 15 && effect != 18) return true;
  k.Comma();
  k.File(Kind::kPicture);
  return true;
}

bool WindowEffect(Checker& k) {
  return MaskAfter(k, k.Number());
}

bool Effect(Checker& k) {
  k.Number();
  k.Comma();
  return MaskAfter(k, k.Number());
}

// setwindow: eleven numbers, then a #colour or the window picture.
bool SetWindow(Checker& k) {
  for (int i = 0; i < 11; ++i) {
    if (i > 0) k.Comma();
    k.Number();
  }
  k.Comma();
  if (ByteAtPos(k.e()) != '#') k.File(Kind::kPicture);
  return false;
}

struct Row {
  std::string_view name;
  bool (*check)(Checker&);
};

constexpr std::array kRows = {
    Row{"goto", [](Checker& k) { return k.c.CheckLabelParameter(k.name), true; }},
    Row{"gosub", [](Checker& k) { return k.c.CheckLabelParameter(k.name), true; }},
    Row{"trap", Trap},
    Row{"if", Conditions},
    Row{"notif", Conditions},
    Row{"select", [](Checker& k) { return Choices(k, true); }},
    Row{"selgosub", [](Checker& k) { return Choices(k, true); }},
    Row{"selnum",
        [](Checker& k) {
          k.c.VariableTarget('%', "selnumの第一引数は数値変数です。");
          k.Comma();
          return Choices(k, false);
        }},
    Row{"bg", Background},
    Row{"ld", Standing},
    Row{"tal", Standing},
    Row{"cl", ClearStanding},
    Row{"print", [](Checker& k) { return k.c.CheckEffectParameter(k.name), true; }},
    Row{"lsp", NumberThenPicture},
    Row{"lsph", NumberThenPicture},
    Row{"setcursor", NumberThenPicture},
    Row{"abssetcursor", NumberThenPicture},
    Row{"btndef", [](Checker& k) { return k.File(Kind::kPicture), true; }},
    Row{"lookbackbutton", [](Checker& k) { return k.Files(Kind::kPicture, 4), true; }},
    Row{"mousecursor", MouseCursor},
    Row{"windoweffect", WindowEffect},
    Row{"effect", Effect},
    Row{"setwindow", SetWindow},
    Row{"play", [](Checker& k) { return k.File(Kind::kMusic), true; }},
    Row{"playonce", [](Checker& k) { return k.File(Kind::kMusic), true; }},
    Row{"wave", [](Checker& k) { return k.File(Kind::kSound), true; }},
    Row{"waveloop", [](Checker& k) { return k.File(Kind::kSound), true; }},
    Row{"mp3", [](Checker& k) { return k.File(Kind::kSound), true; }},
    Row{"mp3loop", [](Checker& k) { return k.File(Kind::kSound), true; }},
    Row{"avi", [](Checker& k) { return k.File(Kind::kMovie), false; }},
    Row{"clickvoice", [](Checker& k) { return k.Files(Kind::kSound, 2), true; }},
    Row{"selectvoice", [](Checker& k) { return k.Files(Kind::kSound, 3), true; }},
    Row{"menuselectvoice", [](Checker& k) { return k.Files(Kind::kSound, 7), true; }},
    Row{"lookbackvoice", [](Checker& k) { return k.Files(Kind::kSound, 1), true; }},
};

}  // namespace

bool CheckCommandParameters(ScriptChecker& checker, std::string_view name) {
  for (const Row& row : kRows) {
    if (row.name != name) continue;
    Checker k{checker, name};
    return row.check(k);
  }
  return false;
}

}  // namespace velq
