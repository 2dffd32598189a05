// The Windows-style file lookup and the atomic writes.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/encoding.h"
#include "support/test_game.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : old_(fs::current_path()) { fs::current_path(game_.dir()); }
  ~FilesTest() override { fs::current_path(old_); }
  test::TempGame game_;
  fs::path old_;
};

TEST_F(FilesTest, FindsNamesLikeWindowsDoes) {
  game_.WriteBytes("Data/Bg/Title.BMP", "title");
  game_.WriteBytes("Data/Bg/title.bmp", "exact lower");
  game_.WriteBytes(Utf8FromSjis(Sjis("画像")) + "/" + Utf8FromSjis(Sjis("背景１.bmp")), "kanji");
  game_.WriteBytes("voice/A01.WAV", "voice");
  // "表" and "ソ" end in the byte of '\\'.
  game_.WriteBytes(Utf8FromSjis(Sjis("表示")) + "/" + Utf8FromSjis(Sjis("ソフト.txt")), "trail bytes");
  struct Case {
    std::string name, contents;
  } cases[] = {
      {"Data/Bg/Title.BMP", "title"},
      {"data\\bg\\title.bmp", "exact lower"},  // an exact match wins over a case-folded one
      {"DATA\\BG\\TITLE.BMP", "title"},        // several folded matches: the first name in byte order
      {"data\\\\bg//Title.BMP", "title"},      // doubled separators
      {".\\voice\\a01.wav", "voice"},
      {Sjis("画像\\背景１.bmp"), "kanji"},  // Shift-JIS names against UTF-8 names on disk
      {Sjis("画像/背景１.BMP"), "kanji"},
      {Sjis("表示\\ソフト.TXT"), "trail bytes"},
  };
  for (const Case& c : cases) {
    auto bytes = ReadWholeFile(c.name);
    ASSERT_TRUE(bytes) << c.name;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents) << c.name;
  }
  for (const char* missing : {"Data/Bg/none.bmp", "nodir\\title.bmp", "", "voice/A01.WAV/x"})
    EXPECT_FALSE(FileExists(missing)) << missing;
}

TEST_F(FilesTest, ReadTextFileTurnsCrLfIntoLf) {
  game_.WriteBytes("config.txt", "a\r\nb\rc\n\r\n");
  EXPECT_EQ(ReadTextFile("CONFIG.TXT").value(), "a\nb\rc\n\n");
  // Lone CRs stay, also at the very end and before a CR LF; a pair split
  // across the reader's 64 KiB chunks still becomes one LF.
  const std::string big(65535, 'x');
  const struct {
    std::string raw, text;
  } cases[] = {
      {"\r", "\r"},
      {"a\r", "a\r"},
      {"\r\r\n\r", "\r\n\r"},
      {"", ""},
      {big + "\r\ny", big + "\ny"},
      {big + "\r", big + "\r"},
      {big + "\r\r\n", big + "\r\n"},
      {big + "x\r\n", big + "x\n"},
  };
  for (const auto& c : cases) {
    game_.WriteBytes("t.txt", c.raw);
    EXPECT_EQ(ReadTextFile("t.txt").value(), c.text) << c.raw.size();
  }
}

TEST_F(FilesTest, ReadsStopAtTheirLimit) {
  game_.WriteBytes("t.txt", "ab\r\ncd\r\nef");
  EXPECT_EQ(ReadTextFile("t.txt", 4).value(), "ab\nc");
  EXPECT_EQ(ReadTextFile("t.txt", 0).value(), "");
  EXPECT_EQ(ReadTextFile("t.txt", 100).value(), "ab\ncd\nef");
  auto bytes = ReadWholeFile("t.txt", 3);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "ab\r");
  const std::string big(200000, 'z');
  game_.WriteBytes("big.dat", big);
  EXPECT_EQ(ReadWholeFile("big.dat", 70000).value().size(), 70000u);
  EXPECT_EQ(ReadWholeFile("big.dat").value().size(), big.size());
  EXPECT_EQ(ReadTextFile("big.dat", 70000).value(), std::string(70000, 'z'));
}

TEST_F(FilesTest, WriteReplacesTheExistingFileUnderAnotherCase) {
  game_.WriteBytes("SAVE1.DAT", "old");
  chmod((game_.dir() / "SAVE1.DAT").c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically("save1.dat", {'n', 'e', 'w'}));
  EXPECT_EQ(game_.ReadBytes("SAVE1.DAT"), "new");
  EXPECT_FALSE(fs::exists(game_.dir() / "save1.dat"));
  EXPECT_EQ(fs::status(game_.dir() / "SAVE1.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing is left beside it.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(game_.dir())) entries += entry.path().filename().string()[0] != '.';
  EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, WriteCreatesNewFilesInUtf8InsideExistingFolders) {
  fs::create_directories(game_.dir() / "Save");
  ASSERT_TRUE(WriteFileAtomically(Sjis("save\\記録.dat"), {'x'}));
  EXPECT_EQ(game_.ReadBytes("Save/" + Utf8FromSjis(Sjis("記録.dat"))), "x");
  EXPECT_FALSE(WriteFileAtomically("nofolder\\a.dat", {'x'}));
  EXPECT_TRUE(DeleteFile(Sjis("SAVE/記録.DAT")));
  EXPECT_FALSE(DeleteFile(Sjis("SAVE/記録.DAT")));
}

TEST(SafeFileName, KeepsOnlyAPlainName) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"bg.bmp", "bg.bmp"},
      {"..\\..\\etc\\passwd", "passwd"},
      {"/abs/x.wav", "x.wav"},
      {"dir/sub\\y.bmp", "y.bmp"},
      {"..", "_"},
      {"a/..", "_"},
      {"", "_"},
      {"a\tb\nc.txt", "abc.txt"},
      {"trail/", "_"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
  EXPECT_EQ(SafeFileName("x\\y\\"), "_");
  EXPECT_EQ(SafeFileName(Sjis("..\\表")), Sjis("表"));  // its second byte is no separator
  EXPECT_EQ(SafeFileName(Sjis("dir\\ソ")), Sjis("ソ"));
}

}  // namespace
}  // namespace velq
