// The parameters the checker reads of each command, every one of them, read
// with the same readers in the same order as the command reads them, in
// their non-throwing form (ScriptChecker::Number and the others): a bad
// number, string, colour, label or comma is reported with the game's own
// message where the game would stop. Labels and files are also looked up.
// What follows the last parameter is read by the walk as the next
// statement, as the main loop reads it.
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
  // `count` numbers, a comma between each two.
  bool Numbers(int count) {
    for (int i = 0; i < count && !c.Failed(); ++i) {
      if (i > 0) Comma();
      Number();
    }
    return true;
  }
  bool Strings(int count) {
    ReadBuffer buffer;
    for (int i = 0; i < count && !c.Failed(); ++i) {
      if (i > 0) Comma();
      c.String(buffer);
    }
    return true;
  }
  // A `%` variable target and, after a comma, `numbers` numbers.
  bool NumberTarget(const char* utf8_message, int numbers) {
    c.VariableTarget('%', utf8_message);
    if (numbers > 0) Comma();
    return Numbers(numbers);
  }
  // A `$` or `%` target, as `strings` strings or numbers after a comma.
  bool Target(char marker, const char* utf8_message, int values) {
    c.VariableTarget(marker, utf8_message);
    if (values == 0) return true;
    Comma();
    return marker == '$' ? Strings(values) : Numbers(values);
  }
};

bool Nothing(Checker&) {
  return true;
}

// A word (off, a kind, a mode): the command itself knows which it takes.
bool Word(Checker& k) {
  ReadBuffer word;
  k.c.Token(word);
  return true;
}

// mov and add: a number or a string after the target, by its kind.
bool EitherTarget(Checker& k, const char* utf8_message) {
  const char marker = TargetMarker(k.e()) == '$' ? '$' : '%';
  return k.Target(marker, utf8_message, 1);
}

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
  if (ByteAtPos(k.e()) != '*') return Word(k);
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

// lsp and lsph: number, picture, x, y [, alpha].
bool Sprite(Checker& k) {
  k.Number();
  k.Comma();
  k.File(Kind::kPicture);
  k.Comma();
  k.Numbers(2);
  if (!k.c.Failed() && TakeOptionalComma(k.e())) k.Number();
  return true;
}

// setcursor and abssetcursor: the cursor, its picture, two offsets.
bool Cursor(Checker& k) {
  k.Number();
  k.Comma();
  k.File(Kind::kPicture);
  k.Comma();
  return k.Numbers(2);
}

// msp: sprite, dx, dy [, alpha change].
bool MoveSprite(Checker& k) {
  k.Numbers(3);
  if (!k.c.Failed() && TakeOptionalComma(k.e())) k.Number();
  return true;
}

// inputstr and inputnum end in an optional layout of four numbers.
bool InputLayout(Checker& k) {
  if (!k.c.Failed() && TakeOptionalComma(k.e())) k.Numbers(4);
  return true;
}

bool InputString(Checker& k) {
  k.c.VariableTarget('$', "inputstrの第一引数は文字変数です。");
  k.Comma();
  k.Strings(1);
  k.Comma();
  k.Numbers(2);
  return InputLayout(k);
}

bool InputNumber(Checker& k) {
  k.c.VariableTarget('%', "inputnumの第一引数は数字変数です。");
  k.Comma();
  k.Strings(1);
  return InputLayout(k);
}

// monocro: #rrggbb right after the name's blanks, or the word off.
bool Monochrome(Checker& k) {
  if (ByteAtPos(k.e()) == '#') {
    k.c.ColorAtPos();
  } else {
    ReadBuffer word;
    k.c.Token(word);
  }
  return true;
}

// A colour whose `#` the command tests itself, then a comma right after it
// (selectcolor, menuselectcolor), as the command reads it: no blank between.
bool TightColors(Checker& k, int count) {
  Engine& e = k.e();
  SkipBlanks(e);
  for (int i = 0; i < count && !k.c.Failed(); ++i) {
    if (i > 0) {
      if (ByteAtPos(e) != ',') return true;  // the command's own error
      ++e.core.script.pos;
    }
    if (ByteAtPos(e) != '#') return true;
    k.c.ColorAtPos();
  }
  return true;
}

bool LookbackColor(Checker& k) {
  SkipBlanks(k.e());
  if (ByteAtPos(k.e()) == '#') k.c.ColorAtPos();
  return true;
}

// menusetwindow: six numbers, then a #rrggbb tint after the comma or not.
bool MenuWindow(Checker& k) {
  k.Numbers(6);
  k.Comma();
  if (!k.c.Failed() && ByteAtPos(k.e()) == '#') k.c.ColorAtPos();
  return true;
}

// rmenu: pairs of an entry's text and its kind's word.
bool RightMenu(Checker& k) {
  Engine& e = k.e();
  ReadBuffer word;
  for (bool first = true;; first = false) {
    if (!first) k.Comma();
    k.Strings(1);
    k.Comma();
    k.c.Token(word);
    if (k.c.Failed()) return true;
    SkipBlanks(e);
    // The line's end ends the list; anything else must be the comma before the next entry.
    if (ByteAtPos(e) == '\0' || ByteAtPos(e) == '\n') return true;
  }
}

bool MouseCursor(Checker& k) {
  SkipBlanks(k.e());
  if (ByteAtPos(k.e()) == 'o') return Word(k);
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

// setwindow: eleven numbers, then a #colour and the window's four sides,
// or the window picture and its top left corner.
bool SetWindow(Checker& k) {
  k.Numbers(11);
  k.Comma();
  if (k.c.Failed()) return true;
  if (ByteAtPos(k.e()) == '#') {
    k.c.ColorAtPos();
    k.Comma();
    return k.Numbers(4);
  }
  k.File(Kind::kPicture);
  k.Comma();
  return k.Numbers(2);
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
    Row{"lsp", Sprite},
    Row{"lsph", Sprite},
    Row{"setcursor", Cursor},
    Row{"abssetcursor", Cursor},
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
    Row{"avi",
        [](Checker& k) {
          k.File(Kind::kMovie);
          k.Comma();
          return k.Numbers(1);
        }},
    Row{"clickvoice", [](Checker& k) { return k.Files(Kind::kSound, 2), true; }},
    Row{"selectvoice", [](Checker& k) { return k.Files(Kind::kSound, 3), true; }},
    Row{"menuselectvoice", [](Checker& k) { return k.Files(Kind::kSound, 7), true; }},
    Row{"lookbackvoice", [](Checker& k) { return k.Files(Kind::kSound, 1), true; }},
    // Variables and arithmetic.
    Row{"mov", [](Checker& k) { return EitherTarget(k, "movの第一引数は数字／文字変数です。"); }},
    Row{"add", [](Checker& k) { return EitherTarget(k, "addの第一引数は数字／文字変数です。"); }},
    Row{"sub", [](Checker& k) { return k.NumberTarget("subの第一引数は数字変数です。", 1); }},
    Row{"mul", [](Checker& k) { return k.NumberTarget("mulの第一引数は数字変数です。", 1); }},
    Row{"div", [](Checker& k) { return k.NumberTarget("divの第一引数は数字変数です。", 1); }},
    Row{"mod", [](Checker& k) { return k.NumberTarget("modの第一引数は数字変数です。", 1); }},
    Row{"rnd", [](Checker& k) { return k.NumberTarget("rndの第一引数は数字変数です。", 1); }},
    Row{"rnd2", [](Checker& k) { return k.NumberTarget("rnd2の第一引数は数字変数です。", 2); }},
    Row{"inc", [](Checker& k) { return k.NumberTarget("incの引数は数字変数です。", 0); }},
    Row{"dec", [](Checker& k) { return k.NumberTarget("decの引数は数字変数です。", 0); }},
    Row{"len",
        [](Checker& k) {
          k.NumberTarget("lenの第一引数は数字変数です。", 0);
          k.Comma();
          return k.Strings(1);
        }},
    Row{"cmp",
        [](Checker& k) {
          k.NumberTarget("cmpの第一引数は数字変数です。", 0);
          k.Comma();
          return k.Strings(2);
        }},
    Row{"getreg", [](Checker& k) { return k.Target('$', "getregの第一引数は文字変数です。", 2); }},
    Row{"getini", [](Checker& k) { return k.Target('$', "getiniの第一引数は文字変数です。", 3); }},
    Row{"intlimit", [](Checker& k) { return k.Numbers(3); }},
    Row{"skip", [](Checker& k) { return k.Numbers(1); }},
    Row{"btnwait", [](Checker& k) { return k.NumberTarget("btnwaitの第一引数は数字変数です。", 0); }},
    Row{"clickpos",
        [](Checker& k) {
          k.NumberTarget("clickposの第一引数は数字変数です。", 0);
          k.Comma();
          return k.NumberTarget("clickposの第ニ引数は数字変数です。", 0);
        }},
    Row{"inputstr", InputString},
    Row{"inputnum", InputNumber},
    // Numbers only.
    Row{"savenumber", [](Checker& k) { return k.Numbers(1); }},
    Row{"defaultspeed", [](Checker& k) { return k.Numbers(3); }},
    Row{"cdfadeout", [](Checker& k) { return k.Numbers(1); }},
    Row{"effectblank", [](Checker& k) { return k.Numbers(1); }},
    Row{"humanz", [](Checker& k) { return k.Numbers(1); }},
    Row{"underline", [](Checker& k) { return k.Numbers(1); }},
    Row{"nega", [](Checker& k) { return k.Numbers(1); }},
    Row{"textmode", [](Checker& k) { return k.Numbers(1); }},
    Row{"textspeed", [](Checker& k) { return k.Numbers(1); }},
    Row{"erasetextwindow", [](Checker& k) { return k.Numbers(1); }},
    Row{"rmode", [](Checker& k) { return k.Numbers(1); }},
    Row{"killmenu", [](Checker& k) { return k.Numbers(1); }},
    Row{"autoclick", [](Checker& k) { return k.Numbers(1); }},
    Row{"waittimer", [](Checker& k) { return k.Numbers(1); }},
    Row{"delay", [](Checker& k) { return k.Numbers(1); }},
    Row{"wait", [](Checker& k) { return k.Numbers(1); }},
    Row{"csp", [](Checker& k) { return k.Numbers(1); }},
    Row{"locate", [](Checker& k) { return k.Numbers(2); }},
    Row{"vsp", [](Checker& k) { return k.Numbers(2); }},
    Row{"quakex", [](Checker& k) { return k.Numbers(2); }},
    Row{"quakey", [](Checker& k) { return k.Numbers(2); }},
    Row{"bgalia", [](Checker& k) { return k.Numbers(4); }},
    Row{"btn", [](Checker& k) { return k.Numbers(7); }},
    Row{"msp", MoveSprite},
    Row{"menusetwindow", MenuWindow},
    // Strings.
    Row{"caption", [](Checker& k) { return k.Strings(1); }},
    Row{"puttext", [](Checker& k) { return k.Strings(1); }},
    Row{"defaultfont", [](Checker& k) { return k.Strings(1); }},
    Row{"soundpressplgin", [](Checker& k) { return k.Strings(1); }},
    Row{"spi", [](Checker& k) { return k.Strings(1); }},
    Row{"versionstr", [](Checker& k) { return k.Strings(2); }},
    Row{"mesbox", [](Checker& k) { return k.Strings(2); }},
    Row{"savename", [](Checker& k) { return k.Strings(3); }},
    Row{"clickstr",
        [](Checker& k) {
          k.Strings(1);
          k.Comma();
          return k.Numbers(1);
        }},
    // Colours and words.
    Row{"monocro", Monochrome},
    Row{"selectcolor", [](Checker& k) { return TightColors(k, 2); }},
    Row{"menuselectcolor", [](Checker& k) { return TightColors(k, 3); }},
    Row{"lookbackcolor", LookbackColor},
    Row{"transmode", Word},
    Row{"systemcall", Word},
    Row{"rmenu", RightMenu},
    // No parameters.
    Row{"definereset", Nothing},
    Row{"end", Nothing},
    Row{"return", Nothing},
    Row{"game", Nothing},
    Row{"mode_ext", Nothing},
    Row{"globalon", Nothing},
    Row{"filelog", Nothing},
    Row{"rlookback", Nothing},
    Row{"roff", Nothing},
    Row{"reset", Nothing},
    Row{"texton", Nothing},
    Row{"textoff", Nothing},
    Row{"textclear", Nothing},
    Row{"br", Nothing},
    Row{"click", Nothing},
    Row{"resettimer", Nothing},
    Row{"lookbackflush", Nothing},
    Row{"wavestop", Nothing},
    Row{"stop", Nothing},
    Row{"playstop", Nothing},
    Row{"menu_full", Nothing},
    Row{"menu_window", Nothing},
    Row{"menu_click_page", Nothing},
    Row{"menu_click_def", Nothing},
};

}  // namespace

bool CommandHasParameterCheck(std::string_view name) {
  for (const Row& row : kRows)
    if (row.name == name) return true;
  return false;
}

bool CheckCommandParameters(ScriptChecker& checker, std::string_view name) {
  for (const Row& row : kRows) {
    if (row.name != name) continue;
    Checker k{checker, name};
    return row.check(k);
  }
  return false;
}

}  // namespace velq
