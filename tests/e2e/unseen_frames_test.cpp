// Headless runs draw a transition's frames only when something looks at
// them. The same game and input played with every frame drawn
// (--every-frame) must give the same transcript and the same pictures at
// every moment: screenshots inside every kind of transition and movie,
// clicks, keys and right clicks falling inside them, the F12 screenshot the
// engine takes itself, and runs cut off by --until in the middle of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/graphics_test_util.h"
#include "media/media_set.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// Every transition, on the whole screen and on the text window's area,
// with an animated sprite, text, a clickable movie and a short fade.
constexpr const char* kScript = R"(*define
effectblank 20
effect 2,2,160
effect 3,5,170
effect 4,6,240
effect 5,9,250
effect 6,10,150
effect 7,11,160
effect 8,14,160
effect 9,15,150,"mask.bmp"
effect 10,16,100
effect 11,17,100
effect 12,18,200,":c;mask.bmp"
effect 13,12,160
effect 14,13,160
effect 15,10,37
effect 16,3,150
effect 17,4,150
effect 18,7,240
effect 19,8,240
windoweffect 10,120
game
*start
bg "bg.bmp",6
lsp 1,":c/3,100,2;strip.bmp",600,10
print 5
ld c,":c;stand.bmp",4
最初の行です。\
bg white,7
bg "bg.bmp",8
print 9
print 10
print 11
bg black,12
bg "bg.bmp",13
print 14
ld l,":c;stand.bmp",16
ld r,":c;stand.bmp",17
cl l,18
cl r,19
bg #204060,15
avi "opening.avi",1
bg "bg.bmp",6
二つ目の行。\
print 3
end
)";

// The movie and pictures of the media set, made once for every run.
const fs::path& MediaFolder() {
  static TempGame media;
  static const bool written = media::WriteMediaSet(media.dir().string());
  EXPECT_TRUE(written);
  return media.dir();
}

void WriteGame(TempGame& g) {
  fs::copy(MediaFolder(), g.dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  g.WriteScript("0.txt", kScript);
  BmpLayout bg;
  bg.width = 640, bg.height = 480;
  bg.color = [](int x, int y) { return static_cast<uint32_t>((x / 3) << 16 | (y / 2) << 8 | 0x40); };
  g.WriteBytes("bg.bmp", MakeBmp(bg));
  BmpLayout stand;
  stand.width = 100, stand.height = 200;
  stand.color = [](int x, int y) { return static_cast<uint32_t>(0x00C000 + x + 0x010000 * (y & 0x7F)); };
  g.WriteBytes("stand.bmp", MakeBmp(stand));
  BmpLayout strip;
  strip.width = 30, strip.height = 10;
  strip.color = [](int x, int) { return x < 10 ? 0xFF0000u : x < 20 ? 0x00FF00u : 0x0000FFu; };
  g.WriteBytes("strip.bmp", MakeBmp(strip));
  BmpLayout mask;
  mask.width = 32, mask.height = 32;
  mask.color = [](int x, int y) { return static_cast<uint32_t>(((x + y) * 4) & 0xFF) * 0x010101u; };
  g.WriteBytes("mask.bmp", MakeBmp(mask));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Play {
  RunResult run;
  std::vector<std::string> shots;  // the bytes of each shot, in time order
  std::vector<std::string> f12;    // the F12 screenshots, in the order taken
};

// The F12 lines name files after the real time they were taken at: only
// their place in the transcript is compared.
std::string WithoutScreenshotNames(const std::string& transcript) {
  std::string out;
  size_t at = 0;
  while (at < transcript.size()) {
    size_t end = transcript.find('\n', at);
    if (end == std::string::npos) end = transcript.size();
    std::string line = transcript.substr(at, end - at);
    if (const size_t kind = line.find(" screenshot: "); kind != std::string::npos) line.resize(kind + 12);
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

// Plays the game in a folder of its own (each run writes its settings
// there) with shots at `shot_times` and the events of `input`.
Play PlayGame(bool every_frame, const std::vector<uint32_t>& shot_times, const std::string& input,
              std::vector<std::string> args = {}) {
  TempGame game;
  WriteGame(game);
  std::string events = input;
  for (size_t i = 0; i < shot_times.size(); ++i)
    events +=
        std::to_string(shot_times[i]) + " shot " + (game.dir() / ("shot" + std::to_string(i) + ".png")).string() + "\n";
  const fs::path pictures = game.dir() / "pictures";
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  if (every_frame) args.push_back("--every-frame");
  args.push_back("--screenshot");
  args.push_back((game.dir() / "final.png").string());
  Play play;
  play.run = RunHeadless(game, args, events);
  unsetenv("XDG_PICTURES_DIR");
  for (const std::string& path : play.run.Lines("screenshot")) play.f12.push_back(ReadFile(path));
  play.run.transcript = WithoutScreenshotNames(play.run.transcript);
  for (size_t i = 0; i < shot_times.size(); ++i)
    play.shots.push_back(ReadFile(game.dir() / ("shot" + std::to_string(i) + ".png")));
  play.shots.push_back(ReadFile(game.dir() / "final.png"));
  return play;
}

void ExpectSamePlay(const Play& held, const Play& drawn, const std::vector<uint32_t>& shot_times) {
  EXPECT_EQ(held.run.status, drawn.run.status);
  EXPECT_EQ(held.run.transcript, drawn.run.transcript);
  EXPECT_EQ(held.run.errors, drawn.run.errors);
  ASSERT_EQ(held.shots.size(), drawn.shots.size());
  // Shots due before the run ended were all written.
  const size_t exit_at = drawn.run.transcript.rfind(" exit: ");
  const size_t line_at = drawn.run.transcript.rfind('\n', exit_at) + 1;
  const uint32_t end_ms = static_cast<uint32_t>(std::stoul(drawn.run.transcript.substr(line_at, exit_at - line_at)));
  for (size_t i = 0; i < held.shots.size(); ++i) {
    if (i >= shot_times.size() || shot_times[i] < end_ms) {
      EXPECT_FALSE(held.shots[i].empty()) << i;
    }
    EXPECT_TRUE(held.shots[i] == drawn.shots[i])
        << "the picture at " << (i < shot_times.size() ? std::to_string(shot_times[i]) + " ms" : "the end");
  }
  ASSERT_EQ(held.f12.size(), drawn.f12.size());
  for (size_t i = 0; i < held.f12.size(); ++i) EXPECT_TRUE(held.f12[i] == drawn.f12[i]) << "F12 screenshot " << i;
}

// Shots every 13 ms through the first transitions, then every 29 ms to
// the end (past the game's end): each kind of transition and the
// movie are caught at several of their frames.
std::vector<uint32_t> ShotTimes() {
  std::vector<uint32_t> times;
  for (uint32_t t = 0; t < 1000; t += 13) times.push_back(t);
  for (uint32_t t = 1000; t < 5700; t += 29) times.push_back(t);
  return times;
}

TEST(UnseenFrames, EveryMomentLooksTheSameAsWithEveryFrameDrawn) {
  const std::vector<uint32_t> shots = ShotTimes();
  // Clicks, keys and a right click inside transitions and the movie, F12
  // inside a cross-fade and a mask fade, advances for the click waits.
  const std::string input =
      "0 advance\n0 advance\n"
      "101 click 320 240\n150 key f12\n333 rclick 10 10\n404 key space\n"
      "1250 move 300 300\n1777 key f12\n2100 click 5 5\n2600 key f12\n3003 click 100 100\n"
      "4321 key f12\n5000 click 5 5\n6000 click 5 5\n";
  const Play held = PlayGame(false, shots, input);
  const Play drawn = PlayGame(true, shots, input);
  ASSERT_EQ(drawn.run.Lines("exit"), std::vector<std::string>{"end"}) << drawn.run.transcript << drawn.run.errors;
  EXPECT_EQ(drawn.run.Lines("movie"), std::vector<std::string>{"opening.avi"});
  EXPECT_GE(drawn.f12.size(), 3u) << drawn.run.transcript;
  ExpectSamePlay(held, drawn, shots);
}

// A run cut off in the middle of a transition ends on the frame that was
// up then: the final screenshot is the same either way.
TEST(UnseenFrames, ARunCutOffInsideATransitionEndsOnTheSameFrame) {
  for (uint32_t until : {40u, 610u, 1400u, 1900u, 2600u, 3500u}) {
    const std::vector<std::string> args = {"--until", std::to_string(until)};
    const Play held = PlayGame(false, {}, "0 advance\n", args);
    const Play drawn = PlayGame(true, {}, "0 advance\n", args);
    SCOPED_TRACE("--until " + std::to_string(until));
    EXPECT_EQ(drawn.run.Lines("exit"), std::vector<std::string>{"until"});
    ExpectSamePlay(held, drawn, {});
  }
}

}  // namespace
}  // namespace velq::test
