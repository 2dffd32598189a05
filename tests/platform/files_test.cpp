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
  test::TempGame game_;
  test::ScopedChdir in_game_{game_.dir()};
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
    auto bytes = ReadWholeFile(c.name, kTextFileLimit);
    ASSERT_TRUE(bytes) << c.name;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents) << c.name;
  }
  for (const char* missing : {"Data/Bg/none.bmp", "nodir\\title.bmp", "", "voice/A01.WAV/x"})
    EXPECT_FALSE(FileExists(missing)) << missing;
}

// A folder listed once finds every name as a lookup of its own would,
// in the current folder and in a folder named.
TEST_F(FilesTest, FolderListingFindsWhatResolvePathFinds) {
  for (const char* name : {"0.txt", "1.TXT", "2.txt", "2.TXT", "4.TXT", "sub/a.txt"}) game_.WriteBytes(name, name);
  game_.WriteBytes(Utf8FromSjis(Sjis("背景.txt")), "kanji");
  fs::create_symlink("nowhere", game_.dir() / "3.txt");  // dangling: listed, yet no file
  fs::create_symlink("nowhere", game_.dir() / "4.txt");  // dangling beside a file in another case
  fs::create_symlink("0.txt", game_.dir() / "5.txt");
  const std::string names[] = {"0.txt",
                               "0.TXT",
                               "1.txt",
                               "2.txt",
                               "2.Txt",
                               "3.txt",
                               "4.txt",
                               "5.txt",
                               "6.txt",
                               "sub",
                               "SUB",
                               ".",
                               "..",
                               "",
                               "./0.txt",
                               "sub/A.TXT",
                               "sub\\a.txt",
                               "../0.txt",
                               "/0.txt",
                               "c:0.txt",
                               Sjis("背景.TXT"),
                               std::string("0.txt\0x", 7)};
  for (const std::string& folder : {std::string(), game_.dir().string()}) {
    const FolderListing listing(folder);
    for (const std::string& name : names)
      EXPECT_EQ(listing.Find(name), ResolvePath(name, folder)) << name << " in " << folder;
  }
  // The folder as it was listed: a file made afterwards is not in it.
  const FolderListing before;
  game_.WriteBytes("7.txt", "late");
  EXPECT_FALSE(before.Find("7.txt"));
  EXPECT_TRUE(FolderListing().Find("7.txt"));
}

TEST_F(FilesTest, ReadTextFileTurnsCrLfIntoLf) {
  game_.WriteBytes("config.txt", "a\r\nb\rc\n\r\n");
  EXPECT_EQ(ReadTextFile("CONFIG.TXT", kTextFileLimit).value(), "a\nb\rc\n\n");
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
    EXPECT_EQ(ReadTextFile("t.txt", kTextFileLimit).value(), c.text) << c.raw.size();
  }
}

// The same text appended where it is used: after what the buffer held,
// the limit counting only what is added; a refusal leaves the buffer as it
// was. A large file (whose room is made at once) comes out whole.
TEST_F(FilesTest, AppendTextFileAddsTheTextOrNothing) {
  game_.WriteBytes("t.txt", "ab\r\ncd\r\nef");
  const std::string big = std::string(3 << 20, 'q') + "\r\nend";
  game_.WriteBytes("big.txt", big);
  const std::vector<char> held = {'o', 'l', 'd', '\n'};
  const struct {
    const char* name;
    size_t limit;
    bool ok;
    FileError why;
    std::string added;
  } cases[] = {
      {"T.TXT", 8, true, FileError::kNotFound, "ab\ncd\nef"},
      {"t.txt", 7, false, FileError::kTooLarge, ""},
      {"none.txt", 100, false, FileError::kNotFound, ""},
      {"big.txt", big.size(), true, FileError::kNotFound, std::string(3 << 20, 'q') + "\nend"},
      {"big.txt", 70000, false, FileError::kTooLarge, ""},
  };
  for (const auto& c : cases) {
    std::vector<char> text = held;
    FileError why = FileError::kNotFound;
    EXPECT_EQ(AppendTextFile(c.name, c.limit, text, &why), c.ok) << c.name << " " << c.limit;
    EXPECT_EQ(why, c.why) << c.name << " " << c.limit;
    EXPECT_EQ(std::string(text.begin(), text.end()), "old\n" + c.added) << c.name << " " << c.limit;
  }
}

// A limit bounds the text after CR LF pairs became LFs; one byte beyond it
// refuses the file rather than cutting it short.
TEST_F(FilesTest, ReadsRefuseWhatPassesTheirLimit) {
  game_.WriteBytes("t.txt", "ab\r\ncd\r\nef");
  FileError why = FileError::kNotFound;
  EXPECT_EQ(ReadTextFile("t.txt", 8).value(), "ab\ncd\nef");
  EXPECT_FALSE(ReadTextFile("t.txt", 7, &why));
  EXPECT_EQ(why, FileError::kTooLarge);
  EXPECT_EQ(ReadWholeFile("t.txt", 10).value().size(), 10u);
  why = FileError::kNotFound;
  EXPECT_FALSE(ReadWholeFile("t.txt", 9, &why));
  EXPECT_EQ(why, FileError::kTooLarge);
  const std::string big(200000, 'z');
  game_.WriteBytes("big.dat", big);
  EXPECT_EQ(ReadWholeFile("big.dat", big.size()).value().size(), big.size());
  EXPECT_EQ(ReadTextFile("big.dat", big.size()).value(), big);
  EXPECT_FALSE(ReadTextFile("big.dat", 70000));
  EXPECT_FALSE(ReadWholeFile("big.dat", 70000));
  // A file that reports no size (as those of /proc do) is read to its end
  // all the same, and held to the limit too.
  auto status = ReadBoundedFile("/proc/self/status", kTextFileLimit);
  ASSERT_TRUE(status);
  EXPECT_NE(std::string(status->begin(), status->end()).find("Name:"), std::string::npos);
  why = FileError::kNotFound;
  EXPECT_FALSE(ReadBoundedFile("/proc/self/status", 10, &why));
  EXPECT_EQ(why, FileError::kTooLarge);
}

// Files no game holds: each read returns at once with its reason, reads
// nothing from a device and never blocks on a pipe nobody writes to.
TEST_F(FilesTest, OnlyRegularFilesWithinTheLimitAreRead) {
  ASSERT_EQ(mkfifo((game_.dir() / "pipe.bmp").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", game_.dir() / "zero.txt");
  fs::create_directories(game_.dir() / "folder.txt");
  {
    // 40 GiB that take no room on disk.
    FILE* f = std::fopen((game_.dir() / "sparse.bmp").c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(ftruncate(fileno(f), off_t{40} << 30), 0);
    std::fclose(f);
  }
  game_.WriteBytes("locked.txt", "secret");
  chmod((game_.dir() / "locked.txt").c_str(), 0);
  const bool root = geteuid() == 0;  // root reads through any permission
  const struct {
    const char* name;
    FileError why;
  } cases[] = {
      {"pipe.bmp", FileError::kNotRegular},   {"zero.txt", FileError::kNotRegular},
      {"folder.txt", FileError::kNotRegular}, {"sparse.bmp", FileError::kTooLarge},
      {"none.txt", FileError::kNotFound},     {"locked.txt", FileError::kUnreadable},
  };
  for (const auto& c : cases) {
    if (root && c.why == FileError::kUnreadable) continue;
    FileError binary = FileError::kNotFound, text = FileError::kNotFound;
    EXPECT_FALSE(ReadWholeFile(c.name, kPictureFileLimit, &binary)) << c.name;
    EXPECT_FALSE(ReadTextFile(c.name, kTextFileLimit, &text)) << c.name;
    EXPECT_EQ(binary, c.why) << c.name;
    EXPECT_EQ(text, c.why) << c.name;
  }
}

// Names a script gives stay in the game folder; links placed inside it are
// followed, and ".." is taken away before them.
TEST_F(FilesTest, NamesStayInsideTheirFolder) {
  test::TempGame outside;
  outside.WriteBytes("secret.txt", "outside");
  outside.WriteBytes("disk/bg.bmp", "moved");
  game_.WriteBytes("data/a.txt", "inside");
  game_.WriteBytes("b.txt", "top");
  fs::create_directory_symlink(outside.dir() / "disk", game_.dir() / "moved");
  const std::string abs = (outside.dir() / "secret.txt").string();
  for (const std::string& name :
       {abs, std::string("../") + outside.dir().filename().string() + "/secret.txt", std::string("..\\x.txt"),
        std::string("data/../../b.txt"), std::string("C:\\b.txt"), std::string("c:b.txt"), std::string("\\b.txt"),
        std::string("moved/../../x.txt"), std::string("..")}) {
    FileError why = FileError::kUnreadable;
    EXPECT_FALSE(ReadWholeFile(name, kTextFileLimit, &why)) << name;
    EXPECT_EQ(why, FileError::kNotFound) << name;
    EXPECT_FALSE(FileExists(name)) << name;
  }
  const struct {
    std::string name, contents;
  } found[] = {{"data/../b.txt", "top"},
               {"data\\..\\data\\A.TXT", "inside"},
               {"MOVED/bg.bmp", "moved"},
               {"moved/../b.txt", "top"}};
  for (const auto& c : found) {
    auto bytes = ReadWholeFile(c.name, kTextFileLimit);
    ASSERT_TRUE(bytes) << c.name;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents) << c.name;
  }
  // A folder the program names itself holds names the same way.
  EXPECT_EQ(ResolvePath("SECRET.TXT", outside.dir().string()), (outside.dir() / "secret.txt").string());
  EXPECT_FALSE(ResolvePath("../secret.txt", (outside.dir() / "disk").string()));
  EXPECT_FALSE(WriteFileAtomically("../escaped.txt", {'x'}));
  EXPECT_FALSE(fs::exists(game_.dir().parent_path() / "escaped.txt"));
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
