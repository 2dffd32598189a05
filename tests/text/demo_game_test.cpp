// The demo game as the build puts it together: its play-through (the input
// file shipped beside its script) plays both branches, a save and a load,
// music, a voice, the movie and the picture buttons to `end`; its text
// follows the player's text speed; its standing pictures have clean edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "../graphics/graphics_test_util.h"
#include "graphics/bmp_reader.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

void CopyDemo(const TempGame& game) {
  const auto source = std::filesystem::path(VELQ_DEMO_DIR);  // as the build put it together
  for (const auto& entry : std::filesystem::directory_iterator(source))
    std::filesystem::copy_file(entry.path(), game.dir() / entry.path().filename());
}

size_t Count(const std::vector<std::string>& lines, const std::string& payload) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), payload));
}

bool HasWhite(const PngImage& shot, int left, int top, int width, int height) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      if (shot.At(x, y) == 0xFFFFFFu) return true;
  return false;
}

TEST(DemoGame, PlaysThroughBothBranchesWithASaveAndALoad) {
  TempGame game;
  CopyDemo(game);
  const std::string input = ReadSource("examples/demo/play-through.txt");
  ASSERT_FALSE(input.empty());
  const std::string first = (game.dir() / "first.png").string();
  const RunResult r = RunHeadless(game, {"--until", "300000"}, input + "2500 shot " + first + "\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{});
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"});
  const std::string places = "丘の上の公園へ | 野原の小道へ";
  // The choice, the right-click menu over it, the choice again after the load.
  EXPECT_EQ(r.Lines("choice"),
            (std::vector<std::string>{places, "セーブ | ロード | 回想 | ウィンドウを消す | はじめから", places}));
  EXPECT_EQ(r.Lines("save"), std::vector<std::string>{"1"});
  EXPECT_EQ(r.Lines("load"), std::vector<std::string>{"1"});
  EXPECT_EQ(r.Lines("movie"), (std::vector<std::string>{"opening.avi", "opening.avi"}));
  EXPECT_EQ(Count(r.Lines("wait"), "button"), 2u);
  const auto texts = r.Lines("text");
  EXPECT_EQ(texts.size(), 25u);
  EXPECT_EQ(Count(texts, "リン「あ、今なにか光った_！」"), 1u);                // the park, the first time
  EXPECT_EQ(Count(texts, "リン「わあ、広い野原_！　風が気持ちいいね」"), 1u);  // the field, after the load
  const auto sounds = r.Lines("sound");
  for (const char* sound : {"midi loop theme.mid", "wave play ohayo.wav", "wave play se/chime.wav"})
    EXPECT_GE(Count(sounds, sound), 1u) << sound;
  EXPECT_TRUE(std::filesystem::exists(game.dir() / "save1.dat"));

  PngImage shot;
  ASSERT_TRUE(shot.Load(first));
  // The tinted window band over the day background is darker than the sky
  // above it, and the first line's first cell holds white text.
  const uint32_t band = shot.At(600, 460), sky = shot.At(600, 10);
  EXPECT_LT(band & 0xFF, sky & 0xFF);
  EXPECT_TRUE(HasWhite(shot, 24, 330, 26, 26));
}

// The text window asks for the menu's speed, and no line sets one of its
// own: shortly after the first line starts, the fast setting has drawn all
// of it and the slow one only its beginning.
TEST(DemoGame, TextFollowsTheSpeedMenu) {
  struct Case {
    const char* menu_id;
    bool line_end_drawn;
  };
  for (const Case c : {Case{"40014", false}, Case{"40016", true}}) {
    TempGame game;
    CopyDemo(game);
    const std::string shot_path = (game.dir() / "speed.png").string();
    const RunResult r =
        RunHeadless(game, {"--until", "2300"}, std::string("0 menu ") + c.menu_id + "\n2200 shot " + shot_path + "\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    PngImage shot;
    ASSERT_TRUE(shot.Load(shot_path));
    EXPECT_TRUE(HasWhite(shot, 24, 330, 26, 26)) << c.menu_id;  // the line has begun
    // The 17th cell of the first row, the だ of 天気だね.
    EXPECT_EQ(HasWhite(shot, 24 + 16 * 26, 330, 26, 26), c.line_end_drawn) << c.menu_id;
  }
}

// A picture the build drew for the demo, read by the player's own reader.
Surface DemoPicture(const std::string& name) {
  std::ifstream file(std::string(VELQ_DEMO_DIR) + "/" + name, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Surface picture;
  EXPECT_TRUE(ReadBmp(bytes, picture)) << name;
  return picture;
}

// Counts the edge pixels whose colour the figure has nowhere inside: a
// pixel blended toward what surrounds the figure (the key, or black) is such
// a colour, while the figure's own colours and the blends between its parts
// also occur inside.
template <typename Edge, typename Inside>
int ColoursOnlyAtTheEdge(const Surface& picture, int width, Edge edge, Inside inside, size_t* edges) {
  std::set<uint32_t> colours;
  std::vector<uint32_t> at_edge;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < width; ++x) {
      if (inside(x, y)) colours.insert(PixelOf(picture, x, y));
      if (edge(x, y)) at_edge.push_back(PixelOf(picture, x, y));
    }
  *edges = at_edge.size();
  int only_at_edge = 0;
  for (uint32_t c : at_edge) only_at_edge += colours.count(c) == 0;
  return only_at_edge;
}

// Left-up transparency: the key colour shows what lies below, so an edge
// pixel half hair and half key shows as a fringe of the key's colour.
TEST(DemoGame, TheLeftUpStandingPictureHasNoFringeOfItsKeyColour) {
  const Surface mio = DemoPicture("mio.bmp");
  ASSERT_EQ(mio.width, 200);
  auto at = [&](int x, int y) { return PixelOf(mio, x, y); };
  const uint32_t key = at(0, 0);
  auto beside_key = [&](int x, int y) {
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < mio.width && ny < mio.height && at(nx, ny) == key) return true;
    }
    return false;
  };
  size_t edges = 0;
  const int fringe = ColoursOnlyAtTheEdge(
      mio, 200, [&](int x, int y) { return at(x, y) != key && beside_key(x, y); },
      [&](int x, int y) { return at(x, y) != key && !beside_key(x, y); }, &edges);
  EXPECT_GT(edges, 100u);
  EXPECT_EQ(fringe, 0);
}

// The alpha picture (colour on the left half, the mask on the right, black
// showing the figure): where the mask's soft edge lets part of the figure
// through, the colour half holds the figure's own colour, not one darkened
// toward the black around it.
TEST(DemoGame, TheAlphaStandingPictureHasNoDarkRim) {
  const Surface rin = DemoPicture("rin.bmp");
  ASSERT_EQ(rin.width, 400);
  auto mask = [&](int x, int y) { return PixelOf(rin, 200 + x, y) & 0xFF; };
  size_t edges = 0;
  const int rim = ColoursOnlyAtTheEdge(
      rin, 200, [&](int x, int y) { return mask(x, y) > 0 && mask(x, y) < 255; },
      [&](int x, int y) { return mask(x, y) == 0; }, &edges);
  EXPECT_GT(edges, 100u);
  EXPECT_EQ(rim, 0);
}

}  // namespace
}  // namespace velq::test
