/*
 * Drives the picture, sprite, effect and filter commands through the harness, then checks the
 * window's pixels and the engine's graphics state. Run gives back an empty string when the command
 * succeeds and the fatal message otherwise, so each step checks its own outcome. Steps within a
 * test build on each other: a picture loaded, an effect defined or a filter set by one line is
 * what later lines see. An effect number of 0 leaves the window as it was until a print, while 1
 * shows the change before Run returns, so the pixel checks follow one or the other.
 */
#include <gtest/gtest.h>

#include "command_harness.h"

namespace velq::test {
namespace {

class PictureCommands : public ::testing::Test {
 protected:
  // Sizes are picked against the 640x480 window: one picture fits inside, one exceeds it both
  // ways, one is tall enough to stand in it. Each has its own colour, so a single pixel tells
  // which picture is on top.
  void SetUp() override {
    h_.WriteSolid("small.bmp", 100, 50, 0xFF0000);
    h_.WriteSolid("big.bmp", 800, 600, 0x00FF00);
    h_.WriteSolid("tall.bmp", 200, 400, 0x0000FF);
    h_.WriteSolid("spr.bmp", 10, 10, 0xFFFF00);
  }
  Engine& e() { return h_.engine(); }
  PictureState& p() { return e().graphics.pictures; }
  CommandHarness h_;
};

// A 100x50 picture is placed at (640-100)/2 = 270 and (480-50)/2 = 215, so it covers columns 270
// to 369 and rows 215 to 264, with black around it.
TEST_F(PictureCommands, BackgroundsAreCentredOnBlackAndColoursFill) {
  EXPECT_EQ(h_.Run("bg", "\"small.bmp\",1"), "");
  EXPECT_EQ(h_.Window(270, 215), 0xFF0000u);  // top-left corner of the centred picture
  EXPECT_EQ(h_.Window(269, 215), 0u);
  EXPECT_EQ(h_.Window(369, 264), 0xFF0000u);
  EXPECT_EQ(h_.Window(370, 264), 0u);
  EXPECT_EQ(p().background_name, "small.bmp");
  EXPECT_EQ(h_.Run("bg", "\"big.bmp\",1"), "");  // cropped around its centre
  EXPECT_EQ(h_.Window(0, 0), 0x00FF00u);
  EXPECT_EQ(h_.Window(639, 479), 0x00FF00u);
  EXPECT_EQ(h_.Run("bg", "#336699,1"), "");
  EXPECT_EQ(h_.Window(5, 5), 0x336699u);
  EXPECT_EQ(p().background_name, "#336699");
  EXPECT_EQ(h_.Run("bg", "white,1"), "");
  EXPECT_EQ(h_.Window(5, 5), 0xFFFFFFu);
  e().core.vars.str[3] = "small.bmp";
  EXPECT_EQ(h_.Run("bg", "$3,1"), "");  // a string variable names the picture
  EXPECT_EQ(h_.Window(300, 240), 0xFF0000u);
}

// bg empties the standing slots, both the name and the surface; the sprite, at 0,0 and 10 pixels
// wide, still covers (5,5) over the new black background.
TEST_F(PictureCommands, BackgroundRemovesStandingPicturesButKeepsSprites) {
  EXPECT_EQ(h_.Run("ld", "c,\":c;tall.bmp\",0"), "");
  EXPECT_EQ(h_.Run("lsp", "3,\":c;spr.bmp\",0,0"), "");
  EXPECT_EQ(h_.Run("bg", "black,1"), "");
  EXPECT_TRUE(p().standing[1].name.empty());
  EXPECT_FALSE(e().graphics.standing_surfaces[1].HasImage());
  EXPECT_EQ(h_.Window(5, 5), 0xFFFF00u);
  EXPECT_EQ(h_.Window(320, 300), 0u);
}

// bgalia takes x, y, width and height, so the background covers columns 100 to 299 and rows 50 to
// 149 and the rest stays black.
TEST_F(PictureCommands, BackgroundOffsetMakesAnOffsetSizedPicture) {
  EXPECT_EQ(h_.Run("bgalia", "100,50,200,100", RunMode::kDefine), "");
  EXPECT_EQ(h_.Run("bg", "white,1"), "");
  EXPECT_EQ(e().graphics.background.width, 200);
  EXPECT_EQ(h_.Window(99, 50), 0u);
  EXPECT_EQ(h_.Window(100, 50), 0xFFFFFFu);
  EXPECT_EQ(h_.Window(299, 149), 0xFFFFFFu);
  EXPECT_EQ(h_.Window(300, 149), 0u);
}

// A standing picture is centred on its column and stands on the bottom line. In the centre,
// tall.bmp gets x = 320-100 = 220 and y = 480-400 = 80. Once underline is 400, the 10x10 picture
// on the left gets x = 160-5 = 155 and y = 400-10 = 390. Slot 0 is left, slot 1 the centre.
TEST_F(PictureCommands, StandingPicturesArePlacedClearedAndFaded) {
  EXPECT_EQ(h_.Run("ld", "C,\":c;tall.bmp\",1"), "");
  EXPECT_EQ(p().standing[1].x, 220);
  EXPECT_EQ(p().standing[1].y, 80);
  EXPECT_EQ(h_.Window(220, 80), 0x0000FFu);
  EXPECT_EQ(h_.Run("underline", "400", RunMode::kDefine), "");
  EXPECT_EQ(h_.Run("ld", "l,\":c;spr.bmp\",1"), "");
  EXPECT_EQ(p().standing[0].x, 155);
  EXPECT_EQ(p().standing[0].y, 390);
  EXPECT_EQ(h_.Run("tal", "c,128,1"), "");
  EXPECT_EQ(h_.Window(220, 80), 0x000080u);  // T[255][128] + T[0][127]
  // An opacity above 255 is clamped, not refused.
  EXPECT_EQ(h_.Run("tal", "c,999,1"), "");
  EXPECT_EQ(e().graphics.standing_surfaces[1].alpha, 255);
  EXPECT_EQ(h_.Run("cl", "a,1"), "");
  EXPECT_EQ(h_.Window(220, 80), 0u);
  EXPECT_TRUE(p().standing[0].name.empty());
}

// Until the print, the changes only gather in the dirty area; one print then shows both the
// standing picture and the sprite and leaves that area empty.
TEST_F(PictureCommands, EffectZeroWaitsForPrint) {
  EXPECT_EQ(h_.Run("ld", "c,\":c;tall.bmp\",0"), "");
  EXPECT_EQ(h_.Window(320, 300), 0u);
  EXPECT_FALSE(e().graphics.dirty.Empty());
  EXPECT_EQ(h_.Run("lsp", "0,\":c;spr.bmp\",5,5"), "");
  EXPECT_EQ(h_.Run("print", "1"), "");
  EXPECT_EQ(h_.Window(320, 300), 0x0000FFu);
  EXPECT_EQ(h_.Window(5, 5), 0xFFFF00u);
  EXPECT_TRUE(e().graphics.dirty.Empty());
}

// A number alone looks up the effect table, whose entries 2 to 49 the script defines; a number
// with a duration after it names a built-in effect directly.
TEST_F(PictureCommands, EffectNumbersAndTheLongForm) {
  EXPECT_EQ(h_.Run("effect", "5,10,1000", RunMode::kDefine), "");
  EXPECT_EQ(h_.Run("effect", "6,15,500,\"m.bmp\"", RunMode::kDefine), "");
  EXPECT_EQ(h_.Run("effect", "7,1", RunMode::kDefine), "");
  EXPECT_EQ(e().graphics.effect_table[5].duration_ms, 1000);
  EXPECT_EQ(e().graphics.effect_table[6].mask, "m.bmp");
  EXPECT_EQ(e().graphics.effect_table[7].builtin, 1);
  const uint32_t start = h_.platform().NowMs();
  EXPECT_EQ(h_.Run("bg", "white,5"), "");  // cross-fade of about a second
  EXPECT_NEAR(h_.platform().NowMs() - start, 1030u, 5u);
  // Entry 4 was not defined in this test, so this works only because the duration makes 4 a
  // built-in number.
  EXPECT_EQ(h_.Run("bg", "black,4,800"), "");  // long form: built-in 4
  EXPECT_EQ(h_.Window(0, 0), 0u);
  EXPECT_EQ(h_.Run("effectblank", "0", RunMode::kDefine), "");
  EXPECT_EQ(e().graphics.effect_blank_ms, 0);
  EXPECT_EQ(h_.Run("effect", "1,10,100", RunMode::kDefine),
            "パラメータエラー: effect命令の第一パラメータは2～49です。");
  EXPECT_EQ(h_.Run("print", "9"), "エラー: 未定義のエフェクトを使いました");
  EXPECT_EQ(h_.Run("print", "50"), "エラー: 未定義のエフェクトを使いました");
  // The duration makes 30 a built-in number too, so the message is about an invalid effect, not an
  // undefined table entry as for 9 and 50.
  EXPECT_EQ(h_.Run("print", "30,0"), "エラー: 不正なエフェクト番号です。EFFECT命令をチェックしてください。");
}

TEST_F(PictureCommands, SpritesLoadHideShowMoveAndClear) {
  EXPECT_EQ(h_.Run("lsp", "7,\":c;spr.bmp\",20,30,100"), "");
  EXPECT_EQ(e().graphics.sprite_surfaces[7].alpha, 100);
  EXPECT_EQ(p().sprites[7].visible, 1);
  // Loading into a used slot replaces its settings: the alpha of 100 is gone, and -1 stands for no
  // alpha given.
  EXPECT_EQ(h_.Run("lsph", "7,\":c;spr.bmp\",20,30"), "");
  EXPECT_EQ(p().sprites[7].visible, 0);
  EXPECT_EQ(e().graphics.sprite_surfaces[7].alpha, -1);
  EXPECT_EQ(h_.Run("print", "1"), "");
  EXPECT_EQ(h_.Window(25, 35), 0u);
  EXPECT_EQ(h_.Run("vsp", "7,1"), "");
  // msp adds to the current values. The position goes from 20,30 to 30,20, and the unset alpha
  // counts as 255, giving 255-55 = 200, which over black turns 0xFF into 0xC8.
  EXPECT_EQ(h_.Run("msp", "7,10,-10,-55"), "");
  EXPECT_EQ(e().graphics.sprite_surfaces[7].alpha, 200);
  EXPECT_EQ(h_.Run("print", "1"), "");
  EXPECT_EQ(h_.Window(30, 20), 0xC8C800u);
  EXPECT_EQ(h_.Window(25, 35), 0u);
  // The alpha sum 200-500 is clamped at 0.
  EXPECT_EQ(h_.Run("msp", "7,0,0,-500"), "");
  EXPECT_EQ(e().graphics.sprite_surfaces[7].alpha, 0);
  // -1 clears the sprites as a whole; other numbers outside 0 to 255, such as -2 below, are
  // errors.
  EXPECT_EQ(h_.Run("csp", "-1"), "");
  EXPECT_FALSE(e().graphics.sprite_surfaces[7].HasImage());
  EXPECT_EQ(h_.Run("print", "1"), "");
  EXPECT_EQ(h_.Window(30, 20), 0u);
  EXPECT_EQ(h_.Run("vsp", "7,1"), "エラー: 定義されていないスプライト7を使おうとしました。");
  EXPECT_EQ(h_.Run("msp", "7,1,1"), "エラー: 定義されていないスプライト7を使おうとしました。");
  EXPECT_EQ(h_.Run("lsp", "256,\":c;spr.bmp\",0,0"), "エラー: スプライト番号256が範囲外です。");
  EXPECT_EQ(h_.Run("csp", "-2"), "エラー: スプライト番号-2が範囲外です。");
}

TEST_F(PictureCommands, FiltersAndDefineSettings) {
  EXPECT_EQ(h_.Run("bg", "#808080,1"), "");
  EXPECT_EQ(h_.Run("monocro", "#ff0000"), "");
  EXPECT_EQ(h_.Run("print", "1"), "");
  EXPECT_EQ(h_.Window(0, 0), 0x800000u);
  // Mode 2 inverts after the tint: 0x800000 becomes 0x7FFFFF. Inverting first would have given
  // 0x7F0000.
  EXPECT_EQ(h_.Run("nega", "2"), "");
  EXPECT_EQ(h_.Run("print", "1"), "");
  EXPECT_EQ(h_.Window(0, 0), 0x7FFFFFu);
  // Filters leave the loaded background untouched, so switching both off brings 0x808080 back
  // without another bg.
  EXPECT_EQ(h_.Run("monocro", "off"), "");
  EXPECT_EQ(h_.Run("nega", "0"), "");
  EXPECT_EQ(h_.Run("print", "1"), "");
  EXPECT_EQ(h_.Window(0, 0), 0x808080u);
  const std::string monocro_error =
      "構文エラー: monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。";
  EXPECT_EQ(h_.Run("monocro", "on"), monocro_error);
  // Colour names that bg accepts are not taken here.
  EXPECT_EQ(h_.Run("monocro", "red"), monocro_error);
  EXPECT_EQ(h_.Run("humanz", "256", RunMode::kDefine), "エラー: humanz指定が範囲外です。");
  EXPECT_EQ(h_.Run("humanz", "10", RunMode::kDefine), "");
  EXPECT_EQ(p().humanz, 10);
  EXPECT_EQ(h_.Run("transmode", "copy", RunMode::kDefine), "");
  EXPECT_EQ(e().graphics.transparency_default, TransparencyMode::kCopy);
  // The keyword is matched ignoring case; an unknown one is reported as if transmode itself were
  // an invalid command.
  EXPECT_EQ(h_.Run("transmode", "ALPHA", RunMode::kDefine), "");
  EXPECT_EQ(e().graphics.transparency_default, TransparencyMode::kAlpha);
  EXPECT_EQ(h_.Run("transmode", "keyed", RunMode::kDefine), "構文エラー: 不正な命令\"transmode\"です。");
  EXPECT_EQ(h_.Run("humanz", "10"), "構文エラー: 不正な命令\"humanz\"です。");  // define block only
}

}  // namespace
}  // namespace velq::test
