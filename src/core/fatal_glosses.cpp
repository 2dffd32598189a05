/*
 * Finds an English explanation for a fatal error from its Japanese title and message. GlossFatal()
 * converts both from Shift-JIS to UTF-8, then goes through the rows with that title until Match()
 * fits a row's pattern to the message. The values Match() cuts out, such as a file name or a line
 * number, are put into the row's English text by Fill(). With no fitting row the result is empty,
 * and the caller prints the error without a gloss.
 */
#include "core/fatal_glosses.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/encoding.h"

namespace velq {
namespace {

// These are UTF-8 like the rest of the table, which is why messages are converted before they are
// compared.
constexpr std::string_view kSyntax = "構文エラー";
constexpr std::string_view kError = "エラー";

// A row applies only while its title and pattern agree byte for byte with what FatalError() is
// given, apart from the marked values; reword one side alone and the gloss disappears. The title
// matters: the same "ファイル%sを開けません。" is a script file under one title and another file under
// "ロードエラー". Values fill the English markers from left to right, so both texts must name them in
// the same order, though the English may use fewer.
constexpr std::array kRows = {
    FatalGloss{kSyntax, "不正な命令\"%s\"です。", "unknown command \"%s\""},
    FatalGloss{kSyntax, "数字がくるべきところに数字がありません。", "no number where a number belongs"},
    FatalGloss{kSyntax, "数字が長すぎます。:%s", "a number of 19 digits or more"},
    FatalGloss{kSyntax, "文字列が来るべきところに文字列がありません。", "no string where a string belongs"},
    FatalGloss{kSyntax, "文字列中に改行が有ります。", "a string not closed on its line"},
    FatalGloss{kSyntax, "文字列が長すぎます。:%s", "a string literal over 254 bytes"},
    FatalGloss{kSyntax, "ラベル名が来るべきところにラベル名が来ませんでした。", "no label where a label belongs"},
    FatalGloss{kSyntax, "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。",
               "a bad colour: write it #rrggbb"},
    FatalGloss{kSyntax, "コンマが必要なところにコンマが有りません。", "a comma missing"},
    FatalGloss{kSyntax, "変数番号%dは範囲外です（0～4095）。", "variable number %d outside 0-4095"},
    FatalGloss{kSyntax, "表示文が長すぎます（503バイトまで）。", "a text line over 503 bytes after expansion"},
    FatalGloss{kSyntax, "SKIPがスクリプトの範囲を飛び出しました。", "skip went outside the script"},
    FatalGloss{kSyntax, "%sの第一引数は数字変数です。", "the first parameter of %s must be a numeric variable"},
    FatalGloss{kSyntax, "%sの第一引数は数値変数です。", "the first parameter of %s must be a numeric variable"},
    FatalGloss{kSyntax, "%sの第ニ引数は数字変数です。", "the second parameter of %s must be a numeric variable"},
    FatalGloss{kSyntax, "%sの引数は数字変数です。", "the parameter of %s must be a numeric variable"},
    FatalGloss{kSyntax, "%sの第一引数は文字変数です。", "the first parameter of %s must be a string variable"},
    FatalGloss{kSyntax, "%sの第一引数は数字／文字変数です。",
               "the first parameter of %s must be a numeric or string variable"},
    FatalGloss{kSyntax, "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。",
               "monocro needs a #rrggbb colour or off"},
    FatalGloss{"命令エラー", "長すぎるトークンです:%s", "a name over 254 characters"},
    FatalGloss{"実行時エラー",
               "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。",
               "a string given for a label does not start with *"},
    FatalGloss{"ラベルエラー", "ラベル*%sは存在しません", "no label *%s"},
    FatalGloss{"スクリプトエラー", "ファイルの終端に達しました。", "the script ran off its end"},
    FatalGloss{"定義ブロックエラー", "*defineブロックには、表示文はおけません。", "a text line in the define block"},
    FatalGloss{"スタックエラー", "gosub文のせいでスタックが溢れました。", "1000 gosub calls open"},
    FatalGloss{"スタックエラー", "returnとgosub文が正しく対応していません。", "return without gosub"},
    FatalGloss{"０除算エラー", "０で除算しました。", "div by 0"},
    FatalGloss{"０除算エラー", "０で剰余演算しました。", "mod by 0"},
    FatalGloss{"０除算エラー", "rndの範囲が０です。", "rnd with a range of 0"},
    FatalGloss{"０除算エラー", "rnd2の範囲が空です。", "rnd2 with an empty range"},
    FatalGloss{"パラメータエラー", "effect命令の第一パラメータは2～49です。", "the effect slot must be 2-49"},
    FatalGloss{"タグエラー", "タグの指定がおかしいです。", "a bad image tag"},
    FatalGloss{"ロードエラー", "ファイル%sを開けません。", "cannot open the file %s"},
    FatalGloss{"ロードエラー", "ファイル%sの形式が正しくありません。",
               "the file %s is damaged or of an unknown format"},
    FatalGloss{"CD-DA再生エラー", "トラック%dのファイルを再生できません。", "no file to play for CD track %d"},
    FatalGloss{"エラー！", "文字がウィンドウからはみ出ました", "a character outside the text window"},
    FatalGloss{"エラー！", "textmodeが非表示設定なのに文字を書こうとしました。", "text drawn under textmode 0"},
    FatalGloss{kError, "シナリオが長すぎます。", "the script is over 5 MiB"},
    FatalGloss{kError, "ファイル%sを開けません。", "cannot read the script file %s"},
    FatalGloss{kError,
               "フォルダ%sにシナリオファイルがありません（0.txt～99.txt、velq_sec.dat、velqsrc.datを探しました）。",
               "no script in the folder %s"},
    FatalGloss{kError, "%sの%d行目はUTF-8として正しくありません。", "%s, line %d: not valid UTF-8"},
    FatalGloss{kError, "%sの%d行目の文字%sはShift-JISで表せません。",
               "%s, line %d: the character %s has no Shift-JIS form"},
    FatalGloss{kError, "ラベル*%sの多重定義です。", "label *%s defined twice"},
    FatalGloss{kError, "ラベルが5000を超えました。", "more than 5000 labels"},
    FatalGloss{kError, "文字列変数が長すぎます。", "a string variable over 4 MiB"},
    FatalGloss{kError, "数字エイリアスが多すぎます。", "more than 4096 number aliases"},
    FatalGloss{kError, "文字列エイリアスが多すぎます。", "more than 4096 string aliases"},
    FatalGloss{kError, "数字エイリアス%sが二重定義されています。", "number alias %s defined twice"},
    FatalGloss{kError, "文字列エイリアス%sが二重定義されています。", "string alias %s defined twice"},
    FatalGloss{kError, "if条件式が間違っています。", "a wrong if/notif condition"},
    FatalGloss{kError, "fchk条件式は、定義ブロックでは使えません。", "fchk in the define block"},
    FatalGloss{kError, "未定義のエフェクトを使いました", "an effect slot never defined, or outside 0-49"},
    FatalGloss{kError, "不正なエフェクト番号です。EFFECT命令をチェックしてください。",
               "a transition number outside 0-18"},
    FatalGloss{kError, "ロード失敗!", "a picture that could not be decoded"},
    FatalGloss{kError, "humanz指定が範囲外です。", "humanz outside 0-255"},
    FatalGloss{kError, "スプライト番号%dが範囲外です。", "sprite number %d outside 0-255"},
    FatalGloss{kError, "定義されていないスプライト%dを使おうとしました。", "sprite %d is not loaded"},
    FatalGloss{kError, "SPI設定が多すぎます。", "more than 50 spi or arc"},
    FatalGloss{kError, "Sound press plug-in設定が多すぎます。", "more than 50 soundpressplgin"},
    FatalGloss{kError, "mousecursorのパラメータは、offかファイル名です。", "mousecursor takes off or a file name"},
    FatalGloss{kError, "カーソルファイルが見つかりません。", "cursor file not found"},
    FatalGloss{kError, "文字が枠をはみ出してしまいました。", "the text ran past the last row of the window"},
    FatalGloss{kError, "表示文中の、/の次は改行文字でなければなりません。", "in text, / must end the line"},
    FatalGloss{kError, "setwindowの縦横文字数指定が間違っています。", "negative columns or rows in setwindow"},
    FatalGloss{kError, "カーソルは０（通常）と１（クリック消去用）です。", "the cursor is 0 (normal) or 1 (page end)"},
    FatalGloss{kError, "選択肢が多すぎます（50個まで）。", "more than 50 choices"},
    FatalGloss{kError, "選択肢がひとつもありません。", "a choice with nothing to show"},
    FatalGloss{kError, "selectcolorのパラメータが違います。", "a bad selectcolor"},
    FatalGloss{kError, "menuselectcolorのパラメータが違います。", "a bad menuselectcolor"},
    FatalGloss{kError, "lookbackcolorのパラメータは#rrggbbの色指定です。", "lookbackcolor takes a #rrggbb colour"},
    FatalGloss{kError, "rmenu命令へのパラメータが間違っています。", "an unknown rmenu kind"},
    FatalGloss{kError, "rmenu命令の項目が多すぎます（50個まで）。", "more than 50 rmenu entries"},
    FatalGloss{kError, "systemcall命令へのパラメータが間違っています。", "an unknown systemcall kind"},
    FatalGloss{kError, "trap命令のパラメータは、offもしくは*ラベル名です。", "trap takes off or *label"},
    FatalGloss{kError, "総トラック数が取得できません。恐らくCDが入っていません。",
               "no cd/trackNN files for the CD tracks"},
    FatalGloss{kError,
               "文字を表示できる日本語フォントが見つかりません。IPAゴシックなどの等幅の日本語フォントをインストールして"
               "ください。",
               "no Japanese font installed (install fonts-ipafont-gothic)"},
    FatalGloss{"error", "DISP_CHANGE_FAILED", "full screen could not be entered"},
};

// Accepts ASCII digits with at most one leading minus: "-12" passes, while "", "-" and "+5" do
// not. The length is not limited, since the value is never converted.
bool IsNumber(std::string_view s) {
  if (s.starts_with('-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The values `message` carries where `pattern` has %s or %d, or nothing
// when it is not that message. A value ends at the first place the text
// after it matches: the values are names and numbers, never the fixed text.
std::optional<std::vector<std::string_view>> Match(std::string_view pattern, std::string_view message) {
  // For "%sの%d行目は…" against "0.txtの18行目は…", the first pass ends the value at "の" and takes
  // "0.txt". The second pass checks that "の", ends the value at the text from "行目は" on and takes
  // "18". The third finds no marker left, and the remaining texts must be equal.
  std::vector<std::string_view> values;
  for (;;) {
    const size_t mark = pattern.find('%');
    // A pattern without markers is settled here on the first pass by plain equality and gives an
    // empty list, which still counts as a match. A lone % at the very end is treated as ordinary
    // text.
    if (mark == std::string_view::npos || mark + 1 >= pattern.size()) {
      if (pattern != message) return std::nullopt;
      return values;
    }
    // A message shorter than the fixed text cannot equal it, so past this test the message has at
    // least `mark` bytes to remove.
    if (message.substr(0, mark) != pattern.substr(0, mark)) return std::nullopt;
    const bool number = pattern[mark + 1] == 'd';
    message.remove_prefix(mark);
    pattern.remove_prefix(mark + 2);
    const size_t next = pattern.find('%');
    const std::string_view literal = pattern.substr(0, next);
    // With nothing after the marker, as in "数字が長すぎます。:%s", the value is the whole rest of the
    // message.
    size_t end = literal.empty() ? message.size() : message.find(literal);
    // The last value runs to the last place where the closing text occurs, so a name that happens
    // to contain that text is still taken whole. Ending at an earlier place would leave extra text
    // and fail the final comparison.
    if (next == std::string_view::npos && !literal.empty()) end = message.rfind(literal);
    if (end == std::string_view::npos) return std::nullopt;
    // The values are views into the caller's message, not copies, so they are good only as long as
    // that string lives.
    const std::string_view value = message.substr(0, end);
    if (number && !IsNumber(value)) return std::nullopt;
    values.push_back(value);
    // Only the value is removed. The fixed text after it stays at the front of both strings for
    // the next pass to compare.
    message.remove_prefix(end);
  }
}

// Either marker takes the next value whatever its letter, because the values are already text.
// Once the values run out, a marker is copied as it stands, and values left over are dropped.
std::string Fill(std::string_view gloss, const std::vector<std::string_view>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < gloss.size(); ++i) {
    const bool mark = gloss[i] == '%' && i + 1 < gloss.size() && (gloss[i + 1] == 's' || gloss[i + 1] == 'd');
    if (mark && next < values.size()) {
      out += values[next++];
      ++i;
    } else {
      out += gloss[i];
    }
  }
  return out;
}

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run; its texts are
// UTF-8.
std::span<const FatalGloss> FatalGlosses() {
  return kRows;
}

std::string GlossFatal(std::string_view title_sjis, std::string_view message_sjis) {
  const std::string title = Utf8FromSjis(title_sjis);
  const std::string message = Utf8FromSjis(message_sjis);
  for (const FatalGloss& row : kRows) {
    if (row.title != title) continue;
    // The test is on the optional and not on the list, so a message with no values matches too.
    // Fill() builds its own string before `message`, which the values point into, goes away.
    if (auto values = Match(row.message, message)) return Fill(row.gloss, *values);
  }
  return {};
}

}  // namespace velq
