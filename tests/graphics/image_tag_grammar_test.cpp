// The corners of the tag grammar: what is skipped between its parts, what
// any single character may separate, and which tags carry a load time.
#include <gtest/gtest.h>

#include "graphics/image_tag.h"

namespace velq::test {
namespace {

TEST(ImageTagGrammar, SkippedTextSeparatorsAndLoadTime) {
  struct Case {
    const char* name;
    int cells, time, anim;
    std::vector<int32_t> list;
    size_t file_start;
    bool stamped, has_mode;
  } cases[] = {
      {":/3abc,100xyz,2 junk;s.bmp", 3, 100, 2, {}, 21, true, false},
      {":/3,<10x20y30>,0;s.bmp", 3, -1, 0, {10, 20, 30}, 17, true, false},
      {":/2,<1,2>zz,1;s.bmp", 2, -1, 1, {1, 2}, 14, true, false},
      {":/2,10,0/3,20,1;s.bmp", 3, 20, 1, {}, 16, true, false},  // the last animation part counts
      {": x;s.bmp", 1, 0, 0, {}, 4, true, false},
      {":;s.bmp", 1, 0, 0, {}, 2, false, false},
      {":!;s.bmp", 1, 0, 0, {}, 3, false, true},
      {":#ABCDEF;s.bmp", 1, 0, 0, {}, 9, false, true},
  };
  for (const Case& c : cases) {
    ImageTag tag;
    size_t start = 0;
    ASSERT_EQ(ParseImageTag(c.name, &tag, &start), TagParse::kOk) << c.name;
    EXPECT_EQ(tag.cell_count, c.cells) << c.name;
    EXPECT_EQ(tag.cell_time_ms, c.time) << c.name;
    EXPECT_EQ(tag.animation_mode, c.anim) << c.name;
    EXPECT_EQ(tag.cell_time_list, c.list) << c.name;
    EXPECT_EQ(start, c.file_start) << c.name;
    EXPECT_EQ(tag.stamped, c.stamped) << c.name;
    EXPECT_EQ(tag.has_mode, c.has_mode) << c.name;
  }
  ImageTag tag;
  size_t start = 0;
  ASSERT_EQ(ParseImageTag(":#ABCDEF;s.bmp", &tag, &start), TagParse::kOk);
  EXPECT_EQ(tag.key_red, 0xAB);
  EXPECT_EQ(tag.key_blue, 0xEF);
  // A list entry followed by the end of the name, and a last entry not
  // closed by '>', are malformed.
  for (const char* name : {":/2,<5", ":/2,<5,6,1;s.bmp", ":/2,10", ":/", ":/3;s.bmp"})
    EXPECT_EQ(ParseImageTag(name, &tag, &start), TagParse::kTagError) << name;
}

}  // namespace
}  // namespace velq::test
