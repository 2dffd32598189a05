// The per-user settings store behind getreg and INI files behind getini.
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "platform/encoding.h"
#include "support/test_game.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

// A game folder as the current directory and a private config home.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    const char* old_config = getenv("XDG_CONFIG_HOME");
    if (old_config) old_config_ = old_config;
    setenv("XDG_CONFIG_HOME", config_.dir().c_str(), 1);
  }
  ~SettingsTest() override {
    if (old_config_)
      setenv("XDG_CONFIG_HOME", old_config_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  void WriteUserFile(const std::string& name, const std::string& text) {
    config_.WriteBytes("velquorin/" + name, text);
  }

  test::TempGame game_, config_, dotfiles_;
  test::ScopedChdir in_game_{game_.dir()};
  std::optional<std::string> old_config_;
};

TEST_F(SettingsTest, RegistryKeysAndValueNames) {
  // The text mixes the forms the reader must accept: LF and CR LF line ends, spaces around a name
  // and its value, quotes that keep inner spaces, "@" or an empty name for a key's default value,
  // and a key with backslashes at both ends.
  WriteUserFile("registry.ini",
                "; per-user store\n"
                "[Software\\Maker\\Game]\r\n"
                "@=the default\n"
                "InstallDir = C:\\Games\\Game \n"
                "\"Quoted Name\"=\"  spaced  \"\n"
                "Empty=\n"
                "Long=" +
                    std::string(256, 'x') +
                    "\n"
                    "Fits=" +
                    std::string(255, 'y') +
                    "\n"
                    "Name=" +
                    Utf8FromSjis(Sjis("名前")) +
                    "\n"
                    "[\\Software\\Other\\]\n"
                    "=other default\n");
  // An empty value name asks for the key's default value. Missing keys and values give an empty
  // string, the same as a value that is present but empty.
  struct Case {
    std::string key, value, expected;
  } cases[] = {
      {"Software\\Maker\\Game", "", "the default"},
      {"SOFTWARE\\maker\\GAME", "installdir", "C:\\Games\\Game"},
      {"Software\\Maker\\Game", "Quoted Name", "  spaced  "},
      {"Software\\Maker\\Game", "Empty", ""},
      {"Software\\Maker\\Game", "Long", ""},  // longer than the 255 bytes a value may have
      {"Software\\Maker\\Game", "Fits", std::string(255, 'y')},
      {"Software\\Maker\\Game", "Name", Sjis("名前")},  // stored UTF-8, handed out Shift-JIS
      {"Software\\Other", "", "other default"},
      {"Software\\NoSuchKey", "x", ""},
      {"Software\\Maker\\Game", "Missing", ""},
      {"Software\\Maker", "InstallDir", ""},  // a parent key does not see its children's values
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRegistryString(c.key, c.value), c.expected) << c.key << " " << c.value;
}

TEST_F(SettingsTest, RegistryWithoutAFileIsEmpty) {
  EXPECT_EQ(ReadRegistryString("Software\\Maker\\Game", ""), "");
}

TEST_F(SettingsTest, IniEntriesFromTheGameFolderThenThePerUserFolder) {
  game_.WriteBytes("Game.ini", "[Config]\nName=game folder\nFirst=1\nfirst=2\n;Hidden=3\n[Other]\nName=other\n");
  WriteUserFile("user.ini", "[Config]\nName=user folder\n");
  // Game.ini in the game folder already answers to "game.ini" whatever the case, so this copy in
  // the per-user folder must stay hidden.
  WriteUserFile("game.ini", "[Config]\nName=never read\n");
  // An INI value that is too long is cut, here from 300 to 255 bytes, whereas the registry reader
  // gives an empty string for one of 256.
  game_.WriteBytes("sub/deep.ini", "[S]\nK=\"quoted\"\nLong=" + std::string(300, 'z') + "\n");
  struct Case {
    std::string file, section, key, expected;
  } cases[] = {
      {"game.ini", "config", "NAME", "game folder"},
      {"game.ini", "Config", "first", "1"},  // the first of two entries
      {"game.ini", "Config", "Hidden", ""},
      {"game.ini", "Other", "Name", "other"},
      {"user.ini", "Config", "Name", "user folder"},
      {"sub\\deep.ini", "S", "K", "quoted"},
      {"sub\\deep.ini", "S", "Long", std::string(255, 'z')},
      {"none.ini", "Config", "Name", ""},
      {"game.ini", "Nope", "Name", ""},
      {"game.ini", "Config", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadIniString(c.file, c.section, c.key), c.expected) << c.file << " " << c.section << " " << c.key;
}

TEST_F(SettingsTest, IniValueIsNotCutInsideATwoByteCharacter) {
  // 254 ASCII bytes then a two-byte character: 256 bytes in all.
  game_.WriteBytes("jp.ini", "[S]\nK=" + std::string(254, 'a') + Sjis("あ") + "\n");
  // A cut at 255 bytes would keep the first half of the last character, so the result ends one
  // byte earlier, at 254.
  EXPECT_EQ(ReadIniString("jp.ini", "S", "K"), std::string(254, 'a'));
}

// The window's geometry is written into a store the player and games share:
// everything else in it stays as it was.
TEST_F(SettingsTest, WritingValuesKeepsTheRestOfTheFile) {
  const RegistryValue values[] = {{"WindowSize", "1280x960"}, {"WindowPosition", "-10,20"}};
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"no file", "", "[Software\\Velquorin]\nWindowSize=1280x960\nWindowPosition=-10,20\n"},
      {"other sections, no final line end", "; mine\n[Software\\Maker]\nA=1",
       "; mine\n[Software\\Maker]\nA=1\n[Software\\Velquorin]\nWindowSize=1280x960\nWindowPosition=-10,20\n"},
      {"values replaced in place, case and CR LF kept elsewhere",
       "[software\\VELQUORIN]\r\nSoundFont=/a.sf2\r\nwindowsize=1x1\r\n[Other]\r\nWindowPosition=5,5\r\n",
       "[software\\VELQUORIN]\r\nSoundFont=/a.sf2\r\nWindowSize=1280x960\r\nWindowPosition=-10,20\r\n"
       "[Other]\r\nWindowPosition=5,5\r\n"},
      {"a missing value goes after the section's last entry, the first line of a name wins",
       "\xEF\xBB\xBF[Software\\Velquorin]\nWindowPosition=1,1\nWindowPosition=2,2\n\n; next\n[B]\n",
       "\xEF\xBB\xBF[Software\\Velquorin]\nWindowPosition=-10,20\nWindowPosition=2,2\nWindowSize=1280x960\n\n; "
       "next\n[B]\n"},
      // A CR LF file cut after the last line's CR: the line end is made
      // whole, not doubled into CR CR LF.
      {"CR LF, the last line in our section ending in a lone CR", "[Software\\Velquorin]\r\nWindowSize=1x1\r",
       "[Software\\Velquorin]\r\nWindowSize=1280x960\r\nWindowPosition=-10,20\r\n"},
      {"CR LF, the last line elsewhere ending in a lone CR", "[Other]\r\nA=1\r",
       "[Other]\r\nA=1\r\n[Software\\Velquorin]\r\nWindowSize=1280x960\r\nWindowPosition=-10,20\r\n"},
      {"one line ending in a lone CR", "; mine\r",
       "; mine\r\n[Software\\Velquorin]\r\nWindowSize=1280x960\r\n"
       "WindowPosition=-10,20\r\n"},
      {"a lone CR kept where nothing follows", "[Software\\Velquorin]\r\nWindowPosition=1,1\r\nWindowSize=1x1\r",
       "[Software\\Velquorin]\r\nWindowPosition=-10,20\r\nWindowSize=1280x960\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithRegistryValues(c.before, "Software\\Velquorin", values), c.after) << c.name;
    // Written again, nothing changes.
    EXPECT_EQ(WithRegistryValues(c.after, "Software\\Velquorin", values), c.after) << c.name;
    WriteUserFile("registry.ini", c.before);
    if (c.before.empty()) fs::remove_all(config_.dir() / "velquorin");
    ASSERT_TRUE(WriteRegistryStrings("Software\\Velquorin", values)) << c.name;
    EXPECT_EQ(config_.ReadBytes("velquorin/registry.ini"), c.after) << c.name;
    EXPECT_EQ(ReadRegistryString("Software\\Velquorin", "WindowPosition"), "-10,20") << c.name;
  }
}

TEST_F(SettingsTest, WritingRefusesWhatItCannotKeepWhole) {
  // The line break would end the value early and let the rest be read as a new section header.
  const RegistryValue broken[] = {{"WindowSize", "1x1\n[Evil]"}};
  EXPECT_FALSE(WriteRegistryStrings("Software\\Velquorin", broken));
  // A file above the size limit is left alone rather than replaced by a
  // file holding only our values.
  const std::string huge = "[A]\nB=" + std::string(size_t{5} << 20, 'x') + "\n";
  WriteUserFile("registry.ini", huge);
  const RegistryValue values[] = {{"WindowSize", "640x480"}};
  EXPECT_FALSE(WriteRegistryStrings("Software\\Velquorin", values));
  EXPECT_EQ(fs::file_size(config_.dir() / "velquorin/registry.ini"), huge.size());
}

// Dotfile managers make registry.ini a link into the player's own folder
// of settings: it stays a link, and the file it leads to gets the values.
TEST_F(SettingsTest, ALinkedStoreStaysALinkAndItsFileIsReplaced) {
  const RegistryValue values[] = {{"WindowSize", "800x600"}};
  const fs::path link = config_.dir() / "velquorin/registry.ini";
  struct Case {
    const char* what;
    std::string target;  // as the link holds it
    bool chained;        // through a second link
  } cases[] = {
      {"absolute link", (dotfiles_.dir() / "registry.ini").string(), false},
      {"relative link", fs::relative(dotfiles_.dir() / "registry.ini", link.parent_path()).string(), false},
      {"a link to a link", (dotfiles_.dir() / "alias.ini").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dotfiles_.WriteBytes("registry.ini", "; mine\n[Software\\Velquorin]\nWindowSize=1x1\n");
    fs::remove(dotfiles_.dir() / "alias.ini");
    if (c.chained) fs::create_symlink(dotfiles_.dir() / "registry.ini", dotfiles_.dir() / "alias.ini");
    fs::create_directories(link.parent_path());
    fs::remove(link);
    fs::create_symlink(c.target, link);
    ASSERT_TRUE(WriteRegistryStrings("Software\\Velquorin", values));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), c.target);
    if (c.chained) {
      EXPECT_TRUE(fs::is_symlink(dotfiles_.dir() / "alias.ini"));
    }
    EXPECT_EQ(dotfiles_.ReadBytes("registry.ini"), "; mine\n[Software\\Velquorin]\nWindowSize=800x600\n");
    EXPECT_EQ(ReadRegistryString("Software\\Velquorin", "WindowSize"), "800x600");
    // No temporary left on either side.
    EXPECT_EQ(std::distance(fs::directory_iterator(link.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles_.dir()), fs::directory_iterator()), c.chained ? 2 : 1);
  }
}

// A link that leads nowhere or round in a loop holds nothing to keep the
// values in: the write fails softly, as for a store that cannot be
// written, and the link is left as it was.
TEST_F(SettingsTest, ALinkThatLeadsNowhereIsLeftAndTheWriteFails) {
  const RegistryValue values[] = {{"WindowSize", "800x600"}};
  const fs::path folder = config_.dir() / "velquorin";
  fs::create_directories(folder);
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"dangling", [&] { fs::create_symlink(dotfiles_.dir() / "missing.ini", folder / "registry.ini"); }},
      {"a loop of one", [&] { fs::create_symlink(folder / "registry.ini", folder / "registry.ini"); }},
      {"a loop of two",
       [&] {
         fs::create_symlink(folder / "other.ini", folder / "registry.ini");
         fs::create_symlink(folder / "registry.ini", folder / "other.ini");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.make();
    const fs::path before = fs::read_symlink(folder / "registry.ini");
    EXPECT_FALSE(WriteRegistryStrings("Software\\Velquorin", values));
    EXPECT_TRUE(fs::is_symlink(folder / "registry.ini"));
    EXPECT_EQ(fs::read_symlink(folder / "registry.ini"), before);
    EXPECT_FALSE(fs::exists(dotfiles_.dir() / "missing.ini"));
    EXPECT_EQ(ReadRegistryString("Software\\Velquorin", "WindowSize"), "");
  }
}

}  // namespace
}  // namespace velq
