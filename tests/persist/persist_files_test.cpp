// The three files that outlive a run, in-process: their byte layouts, short
// files, damaged files refused whole, and the menu settings restored
// through posted menu commands.
#include "persist/persist_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "persist/persist.h"
#include "persist_fixture.h"
#include "platform/encoding.h"
#include "shell/engine_start.h"
#include "shell/shell_fixture.h"
#include "support/test_game.h"

namespace velq {
namespace {

namespace fs = std::filesystem;
using test::Le32;
using test::ShellFixture;
using test::TempGame;

// XOR with one fixed byte undoes itself, so the same function masks and unmasks. 'Z' is 0x5A and
// becomes a NUL, and a lower-case 'x' (0x78) would become a quote, the byte that delimits names in
// the log.
std::string Masked(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(c ^ 0x5A);
  return out;
}

const std::string kSjisName = Sjis("日本");

TEST(GlobalFile, HoldsOneRecordPerVariable200To4095) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f;
  auto& vars = f.e().core.vars;
  vars.num[199] = 9;  // not global: never written
  vars.str[199] = "local";
  vars.num[200] = -2;
  vars.str[201] = "abc";
  vars.num[4095] = 0x12345678;
  vars.str[4095] = kSjisName;
  WriteGlobalVariables(f.e());
  std::string expected;
  // Each record is a four-byte little-endian number followed by a NUL-terminated string, with no
  // index or header, so a variable is found only by its position. -2 is stored as 0xFFFFFFFE.
  for (int n = 200; n <= 4095; ++n) {
    expected += Le32(n == 200 ? 0xFFFFFFFE : n == 4095 ? 0x12345678 : 0);
    expected += n == 201 ? "abc" : n == 4095 ? kSjisName : "";
    expected += '\0';
  }
  EXPECT_EQ(game.ReadBytes("gloval.sav"), expected);

  // Read back at the next engine start.
  vars = {};
  // Set after the reset to show that reading overwrites values already in memory: the file holds 0
  // for this variable, so the 5 must go.
  vars.num[250] = 5;
  ReadGlobalVariables(f.e());
  EXPECT_EQ(vars.num[200], -2);
  EXPECT_EQ(vars.str[201], "abc");
  EXPECT_EQ(vars.num[4095], 0x12345678);
  EXPECT_EQ(vars.str[4095], kSjisName);
  EXPECT_EQ(vars.num[250], 0);
}

TEST(GlobalFile, WithEveryStringEmptyIs19480Bytes) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f;
  WriteGlobalVariables(f.e());
  // Variables 200 to 4095 make 3896 records, and each one is four number bytes plus the string's
  // NUL: 3896 * 5 = 19480.
  EXPECT_EQ(game.ReadBytes("gloval.sav"), std::string(19480, '\0'));
}

TEST(GlobalFile, StringsBeyondTheAreaLeaveTheOldFile) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  game.WriteBytes("gloval.sav", Le32(7));
  ShellFixture f;
  // 300 records of 4 + 255 + 1 bytes take 78000, and the other 3596 empty ones 17980, so 95980
  // bytes would be needed. That is well over the 65537 that the damaged-file cases already count
  // as too large, and the write is given up whole instead of being cut.
  for (int n = 200; n < 500; ++n) f.e().core.vars.str[n] = std::string(255, 'x');
  testing::internal::CaptureStderr();
  WriteGlobalVariables(f.e());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("gloval.sav is left as it was"), std::string::npos);
  EXPECT_EQ(game.ReadBytes("gloval.sav"), Le32(7));
}

// What the game writes and what it reads back have the same bound: a file
// that fills the area to its last byte is read whole at the next start.
TEST(GlobalFile, TheLargestFileTheGameWritesReadsBack) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f;
  const std::string longest(kGlobalAreaBytes - 19480 - 100, 'x');
  f.e().core.vars.str[200] = longest;
  f.e().core.vars.str[4095] = std::string(100, 'y');
  WriteGlobalVariables(f.e());
  ASSERT_EQ(game.ReadBytes("gloval.sav").size(), kGlobalAreaBytes);
  ShellFixture next;
  ReadGlobalVariables(next.e());
  EXPECT_EQ(next.e().core.vars.str[200], longest);
  EXPECT_EQ(next.e().core.vars.str[4095], std::string(100, 'y'));
  EXPECT_FALSE(next.e().persist.global_file_refused);
}

TEST(FileLog, CountLineThenMaskedQuotedNamesInOrder) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f;
  // Names are recorded only while this switch is on, so it has to be set before the first
  // LogImageName.
  f.e().persist.file_log_on = 1;
  LogImageName(f.e(), "bg/Day.bmp");
  LogImageName(f.e(), "BG/DAY.BMP");  // the same name: kept once
  LogImageName(f.e(), "puzzle.bmp");  // 'Z' masks to a NUL, which is written too
  // The second byte of "Ｙ" (0x78) would mask to a quote; upper-cased to
  // 0x58 it never does.
  LogImageName(f.e(), Sjis("Ｙ") + "x.bmp");
  WriteFileLog(f.e());
  // The count is 3 for four logged names because the two spellings of the day picture become one
  // once upper-cased. Names follow each other with no separator but their own quotes.
  const std::string expected =
      "3\n\"" + Masked("BG/DAY.BMP") + "\"\"" + Masked("PUZZLE.BMP") + "\"\"" + Masked("\x82\x58X.BMP") + "\"";
  EXPECT_EQ(game.ReadBytes("Velqflog.dat"), expected);
  EXPECT_NE(expected.find('\0'), std::string::npos);

  // Emptied first so that the names compared below can only have come from the file.
  f.e().persist.file_log.clear();
  ReadFileLog(f.e());
  EXPECT_EQ(f.e().persist.file_log, (std::vector<std::string>{"BG/DAY.BMP", "PUZZLE.BMP", "\x82\x58X.BMP"}));
  // A lookup ignores case but needs the whole name: the name without its extension is not a match.
  EXPECT_TRUE(FileLogContains(f.e(), "Puzzle.Bmp"));
  EXPECT_FALSE(FileLogContains(f.e(), "puzzle"));
}

TEST(FileLog, NamesAreUpperCasedByteByByteAndOnlyWhileTheLogIsOn) {
  ShellFixture f;
  LogImageName(f.e(), "a.bmp");
  EXPECT_TRUE(f.e().persist.file_log.empty());
  f.e().persist.file_log_on = 1;
  // 0x83 0x61 is a two-byte character; its second byte is upper-cased too.
  LogImageName(f.e(), "\x83\x61z.bmp");
  EXPECT_EQ(f.e().persist.file_log, std::vector<std::string>{"\x83\x41Z.BMP"});
}

TEST(FileLog, AFullLogTakesNoMoreNames) {
  ShellFixture f;
  f.e().persist.file_log_on = 1;
  // The numbers are all different, so none is dropped as a repeat. Names 0 to kFileLogCapacity - 1
  // fill the table, and the next one is the first to be turned away.
  for (size_t i = 0; i < kFileLogCapacity + 5; ++i) LogImageName(f.e(), std::to_string(i));
  EXPECT_EQ(f.e().persist.file_log.size(), kFileLogCapacity);
  EXPECT_FALSE(FileLogContains(f.e(), std::to_string(kFileLogCapacity)));
}

TEST(Environment, FourNumbersAndTheFaceName) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f;
  f.shell().full_screen = 1;
  f.shell().wave_enabled = 0;
  f.shell().text_speed_setting = 2;
  f.shell().page_mode = 1;
  f.e().text.selected_face = kSjisName;
  WriteEnvironment(f.e());
  // The order is screen mode, WAVE switch, text speed, page mode, then the face name with its NUL.
  // For this face that is 16 + 4 + 1 = 21 bytes.
  EXPECT_EQ(game.ReadBytes("envdata"), Le32(1) + Le32(0) + Le32(2) + Le32(1) + kSjisName + '\0');
}

// The menu commands ReadEnvironment posts, in order.
std::vector<uint32_t> PostedCommands(ShellFixture& f) {
  std::vector<uint32_t> ids;
  Message m;
  // The message is only peeked at, so its id can be noted before PumpOneMessage takes it and
  // carries it out. Draining the queue this way is also what applies the settings, so checks on
  // them belong after this call.
  while (f.platform().PeekMessage(&m)) {
    if (m.kind == MessageKind::kCommand) ids.push_back(m.param);
    PumpOneMessage(f.e());
  }
  return ids;
}

TEST(Environment, RestoresEachSettingThroughTheMenuInOrder) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f("", {"Mono", "Other"});
  game.WriteBytes("envdata", Le32(1) + Le32(0) + Le32(0) + Le32(1) + "Other" + '\0');
  ReadEnvironment(f.e());
  // Page mode is posted before text speed, although the file holds them the other way round: 40007
  // comes from page mode 1 and 40014 from text speed 0. The final 1 selects "Other", the second
  // font in the fixture's list.
  EXPECT_EQ(PostedCommands(f), (std::vector<uint32_t>{40002, 40018, 40007, 40014, 1}));
  EXPECT_EQ(f.shell().full_screen, 1);
  EXPECT_EQ(f.shell().wave_enabled, 0);
  EXPECT_EQ(f.shell().page_mode, 1);
  EXPECT_EQ(f.shell().text_speed_setting, 0);
  EXPECT_EQ(f.e().text.selected_face, "Other");
  for (uint32_t id : {40002, 40018, 40007, 40014, 1}) EXPECT_TRUE(f.platform().MenuChecked(id)) << id;
  for (uint32_t id : {40003, 40017, 40008, 40015, 40004}) EXPECT_FALSE(f.platform().MenuChecked(id)) << id;
}

TEST(Environment, DefaultsAndUnknownFontsPostNothing) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f("", {"Mono"});
  for (const std::string& face : {std::string("default face"), std::string("Gone"), std::string()}) {
    // 0, 1, 1, 0 are the defaults for screen mode, WAVE, text speed and page mode, so none of them
    // needs a command; the three faces are not in the font list either.
    game.WriteBytes("envdata", Le32(0) + Le32(1) + Le32(1) + Le32(0) + face + '\0');
    ReadEnvironment(f.e());
    EXPECT_TRUE(PostedCommands(f).empty()) << face;
  }
}

// Short files read what is there; the rest is 0 or empty.
TEST(ShortFiles, ReadWhatIsThere) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  ShellFixture f;
  auto& vars = f.e().core.vars;
  // The last literal is appended as a C string and stops at its NUL, so the file ends with 0x05
  // and the second string has no terminator. It is still read, as three bytes.
  game.WriteBytes("gloval.sav", Le32(3) + "ab" + '\0' + Le32(4) + "cd" + "\x05\x00");
  vars.num[202] = 8;
  ReadGlobalVariables(f.e());
  EXPECT_EQ(vars.num[200], 3);
  EXPECT_EQ(vars.str[200], "ab");
  EXPECT_EQ(vars.num[201], 4);
  EXPECT_EQ(vars.str[201], std::string("cd\x05\x00", 3));
  EXPECT_EQ(vars.num[202], 0);

  // A number cut short is 0: here the WAVE switch, which turns WAVE off.
  game.WriteBytes("envdata", Le32(1) + "\x01\x00");
  ReadEnvironment(f.e());
  // Only the screen mode is whole. The text speed is missing and reads as 0, which differs from
  // its default of 1 and posts 40014; a missing page mode also reads as 0, but that is its default
  // and posts nothing.
  EXPECT_EQ(PostedCommands(f), (std::vector<uint32_t>{40002, 40018, 40014}));

  // A file log with no count is no file; a count of 0 empties the log.
  f.e().persist.file_log = {"KEPT"};
  game.WriteBytes("Velqflog.dat", "");
  ReadFileLog(f.e());
  EXPECT_EQ(f.e().persist.file_log, std::vector<std::string>{"KEPT"});
  game.WriteBytes("Velqflog.dat", "0\n");
  ReadFileLog(f.e());
  EXPECT_TRUE(f.e().persist.file_log.empty());
}

TEST(DamagedFiles, AreLeftAsTheyAreAndTheRunStartsFromTheDefaults) {
  const std::string record = Le32(1) + '\0';
  std::string all_records;
  // 3896 records of 5 bytes are a complete file of 19480 bytes, so the one extra byte makes it
  // invalid long before the size limit could.
  for (int i = 0; i < 3896; ++i) all_records += record;
  // These are valid default settings, so in the cases that use them only the bytes after the
  // numbers can cause the refusal.
  const std::string good_env = Le32(0) + Le32(1) + Le32(1) + Le32(0);
  struct Case {
    const char* file;
    std::string bytes;
    const char* what;
  } cases[] = {
      {"gloval.sav", std::string(65537, '\0'), "larger than the area"},
      {"gloval.sav", all_records + "x", "a byte after the last record"},
      {"Velqflog.dat", "4001\n", "count above the table"},
      {"Velqflog.dat", "99999999999999999999\n", "count beyond any number"},
      {"Velqflog.dat", "-1\n", "negative count"},
      {"Velqflog.dat", "x\n", "no count"},
      {"Velqflog.dat", "2\n\"" + Masked("A") + "\"", "fewer names than the count"},
      {"Velqflog.dat", "1\n\"" + Masked("A"), "the file ends inside a name"},
      {"Velqflog.dat", "1\nA\"", "a name without its opening quote"},
      {"Velqflog.dat", "1\n\"" + std::string(512, 'a') + "\"", "a name over 511 bytes"},
      {"Velqflog.dat", "1\n\"a\"\"b\"", "a name after the counted ones"},
      {"Velqflog.dat", std::string(kFileLogMaxBytes + 1, ' '), "oversized"},
      {"envdata", Le32(2) + Le32(1) + Le32(1) + Le32(0), "screen mode out of range"},
      {"envdata", Le32(0) + Le32(0xFFFFFFFF) + Le32(1) + Le32(0), "WAVE switch out of range"},
      {"envdata", Le32(0) + Le32(1) + Le32(3) + Le32(0), "text speed out of range"},
      {"envdata", Le32(0) + Le32(1) + Le32(1) + Le32(7), "display style out of range"},
      {"envdata", good_env + std::string(256, 'F'), "a face name over 255 bytes"},
      {"envdata", good_env + "F" + '\0' + "x", "bytes after the face name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.what);
    TempGame game;
    test::ScopedChdir in(game.dir());
    game.WriteBytes(c.file, c.bytes);
    ShellFixture f;
    Engine& e = f.e();
    e.core.vars.num[300] = 5;
    e.persist.file_log = {"EARLIER"};
    // Both switches are on so that the writes further down are not skipped merely because saving
    // is off.
    e.persist.global_save_on = e.persist.file_log_on = 1;
    testing::internal::CaptureStderr();
    ReadGlobalVariables(e);
    ReadFileLog(e);
    ReadEnvironment(e);
    // The globals go back to 0 whether their file is damaged or absent, while the file log keeps
    // the names it already had.
    EXPECT_EQ(e.core.vars.num[300], 0);
    EXPECT_EQ(e.persist.file_log, std::vector<std::string>{"EARLIER"});
    EXPECT_TRUE(PostedCommands(f).empty());
    // Played, then ended: the files written at the end leave it alone.
    e.core.vars.num[300] = 6;
    // The refusal made while reading has to be remembered by the engine, since writing now would
    // replace the damaged file with a fresh one. That is why the reads must come before the
    // writes.
    WriteGlobalVariables(e);
    WriteEnvironment(e);
    WriteFileLog(e);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(std::string(c.file) + " is not used"), std::string::npos) << errors;
    EXPECT_EQ(game.ReadBytes(c.file), c.bytes);
  }
}

// A pipe or a folder where a file belongs is refused without waiting on it.
TEST(DamagedFiles, APipeOrAFolderIsRefusedWithoutBlocking) {
  for (bool pipe : {true, false}) {
    TempGame game;
    test::ScopedChdir in(game.dir());
    for (const char* name : {"gloval.sav", "Velqflog.dat", "envdata"}) {
      if (pipe) {
        // Nobody opens the other end, so an ordinary blocking open for reading would hang here
        // instead of failing.
        ASSERT_EQ(mkfifo(name, 0600), 0);
      } else {
        fs::create_directory(name);
      }
    }
    ShellFixture f;
    f.e().persist.file_log_on = 1;
    testing::internal::CaptureStderr();
    ReadGlobalVariables(f.e());
    ReadFileLog(f.e());
    ReadEnvironment(f.e());
    const std::string errors = testing::internal::GetCapturedStderr();
    for (const char* name : {"gloval.sav", "Velqflog.dat", "envdata"})
      EXPECT_NE(errors.find(std::string(name) + " is not used"), std::string::npos) << name << ": " << errors;
  }
}

// A definereset starts the engine again: the globals come back as the file
// holds them, and changes since are dropped.
TEST(EngineStart, ReadsTheGlobalsAgainAtEveryStart) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  game.WriteScript("0.txt", "*define\nglobalon\nfilelog\ngame\n*start\nend\n");
  // The file stops right after the number of variable 201, with no string for it; the 42 must
  // still be read.
  game.WriteBytes("gloval.sav", Le32(41) + "g" + '\0' + Le32(42));
  game.WriteBytes("Velqflog.dat", "1\n\"" + Masked("SEEN.BMP") + "\"");
  ShellFixture f;
  Engine& e = f.e();
  StartEngine(e);
  EXPECT_EQ(e.core.vars.num[200], 41);
  EXPECT_EQ(e.core.vars.str[200], "g");
  EXPECT_EQ(e.core.vars.num[201], 42);
  EXPECT_TRUE(FileLogContains(e, "seen.bmp"));
  e.core.vars.num[200] = 1;
  e.core.vars.num[300] = 2;
  // Pushed straight into the list, past LogImageName, so it has to be in upper case already for
  // the lookup to be able to find it.
  e.persist.file_log.push_back("NEW.BMP");
  // The second start must undo all three changes: variable 200 returns to the file's 41, variable
  // 300 lies beyond the stored records and becomes 0, and the added name disappears.
  StartEngine(e);
  EXPECT_EQ(e.core.vars.num[200], 41);
  EXPECT_EQ(e.core.vars.num[300], 0);
  EXPECT_FALSE(FileLogContains(e, "new.bmp"));
}

// A game whose folder is not writable writes into its own folder; a file
// not written there yet is read from the game folder.
TEST(WriteFolder, TheThreeFilesFollowTheGamesWriteFolder) {
  TempGame game;
  test::ScopedChdir in(game.dir());
  TempGame own;
  game.WriteBytes("gloval.sav", Le32(11));
  ShellFixture f;
  Engine& e = f.e();
  e.persist.write_folder = own.dir().string() + "/";
  // The write folder is still empty, so the read falls back to the game folder and finds 11.
  ReadGlobalVariables(e);
  EXPECT_EQ(e.core.vars.num[200], 11);
  e.core.vars.num[200] = 12;
  WriteGlobalVariables(e);
  WriteEnvironment(e);
  WriteFileLog(e);
  EXPECT_EQ(game.ReadBytes("gloval.sav"), Le32(11));
  for (const char* name : {"gloval.sav", "envdata", "Velqflog.dat"}) EXPECT_TRUE(fs::exists(own.dir() / name)) << name;
  // The write folder now has its own copy, and that one wins: 12 is read, although the game folder
  // still holds 11.
  ReadGlobalVariables(e);
  EXPECT_EQ(e.core.vars.num[200], 12);
}

// A read-only game folder that ships a damaged file: that file stays as it
// is, but it is not the one a write replaces, so the per-game folder gets
// the game's own copy (and the player a file they can move or delete). A
// damaged copy in the per-game folder is the one a write would replace,
// and is left alone.
TEST(WriteFolder, ADamagedFileOfTheGameFolderDoesNotStopThePerGameCopy) {
  const std::string bad_env = Le32(2) + Le32(1) + Le32(1) + Le32(0);
  struct Case {
    const char* file;
    std::string damaged;
  } cases[] = {
      {"gloval.sav", std::string(65537, '\0')},
      {"Velqflog.dat", "x\n"},
      {"envdata", bad_env},
  };
  for (const Case& c : cases) {
    for (bool in_own_folder : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (in_own_folder ? " damaged in the per-game folder" : " damaged in the game"));
      TempGame game;
      test::ScopedChdir in(game.dir());
      TempGame own;
      (in_own_folder ? own : game).WriteBytes(c.file, c.damaged);
      ShellFixture f;
      Engine& e = f.e();
      e.persist.write_folder = own.dir().string() + "/";
      e.persist.global_save_on = e.persist.file_log_on = 1;
      testing::internal::CaptureStderr();
      ReadGlobalVariables(e);
      ReadFileLog(e);
      ReadEnvironment(e);
      e.core.vars.num[300] = 7;
      e.persist.file_log = {"SEEN.BMP"};
      WriteGlobalVariables(e);
      WriteEnvironment(e);
      WriteFileLog(e);
      const std::string errors = testing::internal::GetCapturedStderr();
      EXPECT_NE(errors.find(std::string(c.file) + " is not used"), std::string::npos) << errors;
      if (in_own_folder) {
        EXPECT_EQ(own.ReadBytes(c.file), c.damaged);
        EXPECT_NE(errors.find(std::string(c.file) + " was not used at the start"), std::string::npos) << errors;
        continue;
      }
      EXPECT_EQ(game.ReadBytes(c.file), c.damaged);
      EXPECT_NE(errors.find("own copy is kept in " + own.dir().string()), std::string::npos) << errors;
      // The new copy is read at the next start, in place of the game's.
      ASSERT_TRUE(fs::exists(own.dir() / c.file));
      e.core.vars.num[300] = 0;
      e.persist.file_log.clear();
      testing::internal::CaptureStderr();
      ReadGlobalVariables(e);
      ReadFileLog(e);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(e.core.vars.num[300], 7);
      EXPECT_EQ(e.persist.file_log, std::vector<std::string>{"SEEN.BMP"});
    }
  }
}

}  // namespace
}  // namespace velq
