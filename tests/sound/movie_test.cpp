// Movies played headless: frames on the virtual clock, clicks, archives and
// the errors of a movie that cannot be played.
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/fatal.h"
#include "graphics/graphics.h"
#include "media/media_writer.h"
#include "shell/shell_fixture.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// One second at 10 frames a second, 160x120 (scaled up to the window):
// red for the first half, blue for the second.
bool WriteOpening(const fs::path& path, const std::string& codec, int tone_hz = 0) {
  // Ten frames at 10 a second give exactly 1000 ms. Frames 0 to 4 are red and 5 to 9 blue, so the
  // colour changes at 500 ms, and the tests' shot times and time limits are built on these two
  // figures.
  return media::WriteAvi(
      path.string(), codec, 160, 120, 10, 10,
      [](int i) { return media::RgbPicture(160, 120, i < 5 ? 0xE00000 : 0x0000E0); }, tone_hz);
}

// The virtual time of the first transcript line of `kind`; -1 when none.
long TimeOf(const RunResult& r, const std::string& kind) {
  // For "1500 text: abc" the first space is at 4, so "text:" is compared from position 5 and the
  // 1500 before the space is returned. The colon is part of the comparison so that a longer kind
  // with the same beginning does not match.
  std::istringstream lines(r.transcript);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    if (line.compare(space + 1, kind.size() + 1, kind + ":") == 0) return std::stol(line.substr(0, space));
  }
  return -1;
}

// The limits are loose because lossy codecs and scaling shift the colours a little: the written
// red is 0xE0, and 0xA1 would still do. Green is not looked at.
bool Reddish(uint32_t rgb) {
  return (rgb >> 16) > 0xA0 && (rgb & 0xFF) < 0x40;
}
bool Bluish(uint32_t rgb) {
  return (rgb & 0xFF) > 0xA0 && (rgb >> 16) < 0x40;
}

// The wait after the movie is what makes its end measurable: the text line comes at least 500 ms
// after the movie has let go.
const char* kScript = "*define\ngame\n*start\navi \"op.avi\",%d\nwait 500\n終わり\nend\n";

std::string Script(int clickable) {
  char text[128];
  std::snprintf(text, sizeof text, kScript, clickable);
  return text;
}

class MovieCodecTest : public ::testing::TestWithParam<std::string> {};

// Runs once for each codec name below, with the same timing expected of all three.
TEST_P(MovieCodecTest, FramesShowOnTheVirtualClockAndTheWindowComesBack) {
  TempGame game;
  // Only the msvideo1 movie gets a tone, so the frame times are checked both with a sound track
  // and without one.
  ASSERT_TRUE(WriteOpening(game.dir() / "op.avi", GetParam(), GetParam() == "msvideo1" ? 440 : 0));
  game.WriteScript("0.txt", Script(0));
  const std::string early = (game.dir() / "early.png").string(), late = (game.dir() / "late.png").string(),
                    after = (game.dir() / "after.png").string();
  // 250 and 750 fall in the middle of the red and the blue half, well away from the change at 500.
  // 1200 falls in the script's wait, after the movie's 1000 ms and before the text at 1500.
  const RunResult r = RunHeadless(game, {}, "250 shot " + early + "\n750 shot " + late + "\n1200 shot " + after + "\n");
  EXPECT_EQ(r.Lines("movie"), std::vector<std::string>{"op.avi"});
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{});
  PngImage png;
  ASSERT_TRUE(png.Load(early));
  // Opposite corners of the 640x480 window are both red only if the 160x120 picture was scaled to
  // fill it.
  EXPECT_TRUE(Reddish(png.At(0, 0)) && Reddish(png.At(639, 479))) << std::hex << png.At(0, 0);
  ASSERT_TRUE(png.Load(late));
  EXPECT_TRUE(Bluish(png.At(320, 240))) << std::hex << png.At(320, 240);
  ASSERT_TRUE(png.Load(after));
  EXPECT_EQ(png.At(320, 240), 0u);  // the engine's own black picture again
  // 1000 ms of movie and 500 ms of wait; an earlier text would mean that frames were dropped or
  // the wait was cut.
  EXPECT_GE(TimeOf(r, "text"), 1500);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieCodecTest, ::testing::Values("msvideo1", "mjpeg", "cinepak"));

TEST(MovieTest, AClickEndsOnlyAClickableMovieAndStaysPending) {
  TempGame game;
  ASSERT_TRUE(WriteOpening(game.dir() / "op.avi", "mjpeg"));
  // The same movie and the same click at 300 are used twice, so the number in the script is the
  // only difference between the two results.
  for (int clickable : {0, 1}) {
    game.WriteScript("0.txt", Script(clickable));
    const RunResult r = RunHeadless(game, {}, "300 click 10 10\n");
    const long text_ms = TimeOf(r, "text");
    if (clickable) {
      EXPECT_GE(text_ms, 800);  // the movie ended at 300, then the 500 ms wait
      EXPECT_LT(text_ms, 1000);
    } else {
      // The click at 300 did nothing: the full 1000 ms and then the wait have passed.
      EXPECT_GE(text_ms, 1500);
    }
  }
}

TEST(MovieTest, MissingAndDamagedMoviesEndTheRunWithTheirTitles) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\navi \"nope.avi\",0\nend\n");
  EXPECT_EQ(RunHeadless(game).Lines("fatal"), std::vector<std::string>{"ロードエラー: ファイルnope.aviを開けません。"});
  game.WriteBytes("bad.avi", "RIFF\x10\0\0\0AVI LIST garbage that is no movie");
  game.WriteScript("0.txt", "*define\ngame\n*start\navi \"bad.avi\",0\nend\n");
  const std::vector<std::string> fatal = RunHeadless(game).Lines("fatal");
  // This has to stop the test on failure, since fatal[0] is read next. Of the message only the
  // beginning is compared, so the text after the number may change freely.
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_TRUE(fatal[0].starts_with("AVI Error 1: ")) << fatal[0];
}

TEST(MovieTest, AMovieFromAnArchivePlaysAndItsCopyIsDeleted) {
  TempGame game;
  const fs::path temp = game.dir() / "temp" / "Velq";
  fs::create_directories(temp);
  // The movie is first written into the temp folder, read back into the archive and then removed.
  // The folder must be empty before playing, or the check at the end could not tell a leftover
  // copy from this one.
  ASSERT_TRUE(WriteOpening(temp / "made.avi", "mjpeg"));
  // The entry is stored with a backslash and capitals but asked for as "movie/op.avi", so the test
  // also covers a lookup that ignores case and the kind of slash.
  game.WriteBytes("movies.zip", media::EncodeArchive("zip", {{"movie\\OP.AVI", game.ReadBytes("temp/Velq/made.avi")}}));
  fs::remove(temp / "made.avi");
  EngineFixture fx;
  Engine& e = fx.engine();
  CreateScreenSurfaces(e);
  e.shell.temp_dir = temp.string() + "/";
  e.graphics.archives = {"movies.zip|ax.spi"};
  // The archive is named without a folder, so it is found only while the game folder is the
  // current one.
  ScopedChdir in(game.dir());
  EXPECT_EQ(PlayMovie(e, "movie/op.avi", 0), 1);
  // PlayMovie returns after the movie is over, so the virtual clock has moved by at least its
  // whole second.
  EXPECT_GE(fx.platform().NowMs(), 1000u);
  EXPECT_FALSE(e.sound.movie_playing);
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_NE(fx.Transcript().find("movie: movie/op.avi"), std::string::npos);
}

HeadlessOptions WritingTo(FILE* transcript) {
  HeadlessOptions options;
  options.transcript = transcript;
  return options;
}

// Asks for a repaint as the movie shows its first frame, and looks at the
// window picture when the engine next waits: the repaint must have left the
// movie on screen.
class RepaintDuringMovie : public HeadlessPlatform {
 public:
  RepaintDuringMovie(GlyphRenderer& glyphs, FILE* transcript) : HeadlessPlatform(WritingTo(transcript), {}, glyphs) {}
  // It watches each frame presented, so none is held back.
  bool HoldFrame(HeldFrame*) override { return false; }
  void Present(const PixelRect& area) override {
    if (presents++ == 0) PostMessage(Message{MessageKind::kPaint});
    HeadlessPlatform::Present(area);
  }
  void WaitMessage(uint32_t deadline_ms) override {
    Message pending;
    if (presents == 1 && !PeekMessage(&pending)) {
      const uint8_t* p = Picture().PixelAt(320, 240);
      seen_after_paint = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    HeadlessPlatform::WaitMessage(deadline_ms);
  }
  int presents = 0;
  uint32_t seen_after_paint = 0;
};

TEST(MovieTest, TheWindowIsNotRepaintedOverTheMovie) {
  TempGame game;
  ASSERT_TRUE(WriteOpening(game.dir() / "op.avi", "mjpeg"));
  ListedFonts fonts;
  FILE* transcript = std::tmpfile();
  RepaintDuringMovie platform(fonts, transcript);
  // Declared after the platform it refers to, so that it is destroyed before it.
  auto e = std::make_unique<Engine>(platform);
  CreateScreenSurfaces(*e);
  ScopedChdir in(game.dir());
  PlayMovie(*e, "op.avi", 0);
  EXPECT_TRUE(Reddish(platform.seen_after_paint)) << std::hex << platform.seen_after_paint;
  std::fclose(transcript);
}

// Notes whether the mixer plays anything while the engine waits.
class ListeningPlatform : public HeadlessPlatform {
 public:
  ListeningPlatform(GlyphRenderer& glyphs, FILE* transcript) : HeadlessPlatform(WritingTo(transcript), {}, glyphs) {}
  void WaitMessage(uint32_t deadline_ms) override {
    // Once set, the flag stays set: a single wait with sound is enough, and the silence after the
    // track cannot clear it. It is read before the base class wait moves the clock on.
    sounding = sounding || !Mixer().Silent();
    HeadlessPlatform::WaitMessage(deadline_ms);
  }
  bool sounding = false;
};

TEST(MovieTest, ASoundTrackPlaysThroughTheMixerAndAMovieWithoutOnePlaysSilently) {
  // A tone of 0 Hz writes a movie without a sound track, for which no wait may find the mixer
  // sounding.
  for (int tone_hz : {440, 0}) {
    TempGame game;
    ASSERT_TRUE(WriteOpening(game.dir() / "op.avi", "msvideo1", tone_hz));
    ListedFonts fonts;
    FILE* transcript = std::tmpfile();
    ListeningPlatform platform(fonts, transcript);
    auto e = std::make_unique<Engine>(platform);
    CreateScreenSurfaces(*e);
    ScopedChdir in(game.dir());
    PlayMovie(*e, "op.avi", 0);
    EXPECT_EQ(platform.sounding, tone_hz != 0) << tone_hz;
    EXPECT_GE(platform.NowMs(), 1000u);      // the whole second, paced by the track or the clock
    EXPECT_TRUE(platform.Mixer().Silent());  // the track stops with the movie
    std::fclose(transcript);
  }
}

}  // namespace
}  // namespace velq::test
