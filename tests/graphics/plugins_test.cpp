// spi and arc, the plug-in slots, and pictures read through the built-in
// providers from disk and from archives.
#include "graphics/plugins.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "command_harness.h"
#include "media/media_writer.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own game folder with the temporary folder inside it, so extracted members
// can be looked at on disk.
class PluginTest : public ::testing::Test {
 protected:
  PluginTest() {
    // A "." in the folder's own path must not be taken for the extension
    // of the pictures extracted into it.
    temp_ = h_.game().dir() / "run.1" / "temp" / "Velq";
    fs::create_directories(temp_);
    // The trailing slash matters: the path of an extract is this string followed directly by the
    // file name.
    h_.engine().shell.temp_dir = temp_.string() + "/";
  }
  Engine& e() { return h_.engine(); }
  // Runs in define mode because spi and arc are refused in the game block, as the first test
  // shows.
  std::string Define(const std::string& command, const std::string& param) {
    return h_.Run(command, "\"" + param + "\"", RunMode::kDefine);
  }
  // Effect 1 shows the picture at once, so the window can be read right after the call.
  std::string Load(const std::string& name) { return h_.Run("bg", "\"" + name + "\",1"); }
  bool TempEmpty() const { return fs::is_empty(temp_); }

  CommandHarness h_;
  fs::path temp_;
};

// A spi entry is library|extension and an arc entry archive|library. The second png entry is
// accepted without an error, but the lookup still finds the first.
TEST_F(PluginTest, RegistrationsAreLowerCasedAndTheFirstExtensionWins) {
  EXPECT_EQ(Define("spi", "IFPNG.SPI|PNG"), "");
  EXPECT_EQ(Define("spi", "other.spi|png"), "");
  EXPECT_EQ(Define("arc", "Data.ARC|AX.SPI"), "");
  EXPECT_EQ(FindImagePlugin(e(), "png"), "ifpng.spi");
  EXPECT_EQ(e().graphics.archives, std::vector<std::string>{"data.arc|ax.spi"});
  EXPECT_EQ(h_.Run("spi", "\"x|y\""), "構文エラー: 不正な命令\"spi\"です。");
}

// The limit of 50 counts registrations, not distinct libraries, and each command has its own: arc
// still takes 50 after spi is full.
TEST_F(PluginTest, TheFiftyFirstRegistrationIsAnErrorEvenForTheSameLibrary) {
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Define("spi", "same.spi|png"), "");
  EXPECT_EQ(Define("spi", "same.spi|png"), "エラー: SPI設定が多すぎます。");
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Define("arc", "a.zip|z.spi"), "");
  EXPECT_EQ(Define("arc", "a.zip|z.spi"), "エラー: SPI設定が多すぎます。");
}

TEST_F(PluginTest, ALibraryNamedTwiceSharesOneSlotAndAFullTableFailsQuietly) {
  EXPECT_EQ(LoadPlugin(e(), "ax.spi"), 0u);
  EXPECT_EQ(LoadPlugin(e(), "ifpng.spi"), 1u);
  EXPECT_EQ(LoadPlugin(e(), "ax.spi"), 0u);
  // Slots 0 and 1 are taken, so these 254 names fill the table of 256. A name already in it still
  // finds its slot afterwards.
  for (int i = 2; i < 256; ++i) LoadPlugin(e(), "lib" + std::to_string(i));
  EXPECT_EQ(LoadPlugin(e(), "ifpng.spi"), 1u);
  EXPECT_FALSE(LoadPlugin(e(), "one.more"));
  // A picture whose plug-in finds no slot is the failed load.
  h_.game().WriteBytes("p.png", media::EncodePng(media::RgbPicture(4, 4, 0xFF0000)));
  // Registering takes no slot, so it succeeds with the table full; the failure only shows when the
  // picture is loaded.
  EXPECT_EQ(Define("spi", "one.more|png"), "");
  EXPECT_EQ(Load("p.png"), "エラー: ロード失敗!");
}

// Each format decoded by content: a JPEG named .png reads as well.
TEST_F(PluginTest, PicturesOfEachFormatAreShown) {
  EXPECT_EQ(Define("spi", "ifpng.spi|png"), "");
  EXPECT_EQ(Define("spi", "ifjpeg.spi|jpg"), "");
  EXPECT_EQ(Define("spi", "ifgif.spi|gif"), "");
  // The picture is as large as the window, so (10,10) in the window is (10,10) in the picture,
  // well away from the grey corner block.
  media::RgbPicture picture(640, 480, 0x2040C0);
  picture.FillRect(600, 440, 40, 40, 0xE0E0E0);
  struct Case {
    std::string file, bytes;
  } cases[] = {
      {"a.png", media::EncodePng(picture)},
      {"b.jpg", media::EncodeJpeg(picture, 95)},
      {"c.gif", media::EncodeGif(640, 480, std::vector<uint8_t>(640 * 480, 1), {0, 0x2040C0})},
      {"d.png", media::EncodeJpeg(picture, 95)},
  };
  for (const Case& c : cases) {
    h_.game().WriteBytes(c.file, c.bytes);
    ASSERT_EQ(Load(c.file), "") << c.file;
    const uint32_t got = h_.Window(10, 10);
    // JPEG is lossy, so a channel may be off by up to 6: red 0x20 passes from 26 to 38.
    EXPECT_NEAR(static_cast<int>(got >> 16), 0x20, 6) << c.file;
    EXPECT_NEAR(static_cast<int>(got & 0xFF), 0xC0, 6) << c.file;
  }
  h_.game().WriteBytes("e.png", "not a picture");
  EXPECT_EQ(Load("e.png"), "エラー: ロード失敗!");
}

// The archives are tried in the order registered, and one that is absent or lacks the member does
// not end the search. Both the archive name and the member name match ignoring case.
TEST_F(PluginTest, MembersAreFoundInLaterArchivesWithSlashesReadAsBackslashes) {
  media::RgbPicture picture(640, 480, 0x30A050);
  h_.game().WriteBytes("first.zip", media::EncodeArchive("zip", {{"other.png", "x"}}));
  h_.game().WriteBytes("Second.LZH", media::EncodeLzh({{"pics\\Green.png", media::EncodePng(picture)}}));
  EXPECT_EQ(Define("arc", "broken.zip|ax.spi"), "");  // not there: passed over
  EXPECT_EQ(Define("arc", "first.zip|ax.spi"), "");
  EXPECT_EQ(Define("arc", "second.lzh|lzh.spi"), "");
  EXPECT_EQ(Define("spi", "ifpng.spi|png"), "");
  EXPECT_EQ(Load("pics/green.png"), "");
  EXPECT_EQ(h_.Window(320, 240), 0x30A050u);
  EXPECT_TRUE(TempEmpty());  // the extract is deleted after loading
  // A name found neither on disk nor in an archive gives the cannot-open message with the script's
  // own spelling, unlike the decode failure above.
  EXPECT_EQ(Load("pics/blue.png"), "ロードエラー: ファイルpics/blue.pngを開けません。");
}

TEST_F(PluginTest, AMemberNamedToClimbOutIsExtractedIntoTheTemporaryFolder) {
  h_.game().WriteBytes("a.zip", media::EncodeArchive("zip", {{"..\\..\\x.png", "evil"}}));
  EXPECT_EQ(Define("arc", "a.zip|ax.spi"), "");
  std::string name = "..\\..\\x.png";
  // FetchFromArchive is called directly here, not through Run, so the test itself enters the
  // folder that holds a.zip.
  ScopedChdir in(h_.game().dir());
  // On success the name is replaced by the path of the extract. Only the last part of the member
  // name is kept, so both parent steps are dropped, and the extract stays on disk for the caller.
  ASSERT_TRUE(FetchFromArchive(e(), &name));
  EXPECT_EQ(name, temp_.string() + "/x.png");
  EXPECT_EQ(h_.game().ReadBytes("run.1/temp/Velq/x.png"), "evil");
  EXPECT_FALSE(fs::exists(h_.game().dir().parent_path() / "x.png"));
}

}  // namespace
}  // namespace velq::test
