// mousecursor: a cursor file (static or animated) handed to the platform,
// `off`, a file that is no cursor, and the two errors.
#include <gtest/gtest.h>

#include "command_harness.h"
#include "support/cursor_files.h"

namespace velq::test {
namespace {

TEST(MouseCursor, FilesOffAndBadFiles) {
  CommandHarness h;
  h.game().WriteBytes("Arrow.CUR", MakeCur());
  h.game().WriteBytes("hand.ani", MakeAni(AniLayout{{MakeCur(), MakeCur()}, 6, {}, {}, 1}));
  h.game().WriteBytes("broken.cur", "not a cursor at all");
  struct Step {
    const char* params;
    const char* cursor;  // the platform's cursor afterwards; empty: the standard arrow
    bool custom;
  } steps[] = {
      {"\"arrow.cur\"", "arrow.cur", true},  // found ignoring case, named as the script wrote it
      {"off", "", false},
      {"\"hand.ani\"", "hand.ani", true},
      {"\"broken.cur\"", "", false},  // no cursor in it: the standard arrow, and the game goes on
  };
  for (const Step& s : steps) {
    ASSERT_EQ(h.Run("mousecursor", s.params), "") << s.params;
    EXPECT_EQ(h.platform().CursorName(), s.cursor) << s.params;
    EXPECT_EQ(h.engine().graphics.custom_cursor, s.custom) << s.params;
  }
}

TEST(MouseCursor, Errors) {
  struct Case {
    const char* params;
    const char* fatal;
  } cases[] = {
      {"\"none.cur\"", "エラー: カーソルファイルが見つかりません。"},
      {"on", "エラー: mousecursorのパラメータは、offかファイル名です。"},
      {"offline", "エラー: mousecursorのパラメータは、offかファイル名です。"},
  };
  for (const Case& c : cases) {
    CommandHarness h;
    EXPECT_EQ(h.Run("mousecursor", c.params), c.fatal) << c.params;
    EXPECT_EQ(h.platform().CursorName(), "") << c.params;
  }
}

}  // namespace
}  // namespace velq::test
