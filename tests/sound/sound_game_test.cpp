// Whole games played headless: what the sound channels do, as the
// transcript's `sound:` lines show it, with the virtual clock's times.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/sound_fixtures.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

struct Timed {
  uint32_t ms;
  std::string line;
};

// The sound lines with their times.
std::vector<Timed> SoundLines(const RunResult& r) {
  // Each line begins with its time, and stoul stops at the space after the digits. " sound: " is 8
  // characters long, so "250 sound: cd stop 2" becomes 250 and "cd stop 2".
  std::vector<Timed> out;
  std::istringstream in(r.transcript);
  std::string line;
  while (std::getline(in, line)) {
    const size_t sp = line.find(" sound: ");
    if (sp != std::string::npos) out.push_back({static_cast<uint32_t>(std::stoul(line)), line.substr(sp + 8)});
  }
  return out;
}

std::vector<std::string> Texts(const std::vector<Timed>& lines) {
  std::vector<std::string> out;
  for (const Timed& t : lines) out.push_back(t.line);
  return out;
}

// The whole text must be equal; "cd loop 1" does not count "cd loop 10".
int Count(const std::vector<Timed>& lines, const std::string& text) {
  int n = 0;
  for (const Timed& t : lines) n += t.line == text;
  return n;
}

// A game folder with a short tone, a tiny MIDI piece, an MP3 and two CD tracks.
class SoundGame : public ::testing::Test {
 protected:
  // The lengths matter to the tests: CD track 1 lasts 200 ms, track 2 300 ms and the MIDI piece
  // two notes of 150 ms. If the MP3 cannot be encoded, the fatal failure here keeps the test body
  // from running.
  void SetUp() override {
    game_.WriteBytes("se.wav", ToneWave(100));
    game_.WriteBytes("bgm.mid", TinyMidi(2, 150));
    std::filesystem::create_directories(game_.dir() / "CD");
    game_.WriteBytes("CD/Track01.wav", ToneWave(200));
    game_.WriteBytes("CD/track02.wav", ToneWave(300));
    ASSERT_TRUE(EncodeTone(game_.dir() / "m.mp3", 300));
  }
  // `define` goes ahead of the `game` line and `body` after the start label, each bringing its own
  // line ends. The closing "end" is added here, so sounds still playing are stopped there and
  // leave a stop line last.
  RunResult Play(const std::string& define, const std::string& body, const std::string& input = "",
                 const std::vector<std::string>& args = {}) {
    game_.WriteScript("0.txt", "*define\n" + define + "game\n*start\n" + body + "end\n");
    return RunHeadless(game_, args, input);
  }
  TempGame game_;
};

TEST_F(SoundGame, EveryPlayAndStopCommandShowsInTheTranscript) {
  const RunResult r = Play("",
                           "play \"bgm.mid\"\nplayonce \"bgm.mid\"\nplay \"*2\"\nwave \"se.wav\"\nwaveloop \"se.wav\"\n"
                           "wavestop\nmp3loop \"m.mp3\"\nmp3 \"\"\nmp3 \"m.mp3\"\nplaystop\nwave \"se.wav\"\nstop\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  // The channels are independent: the CD and the wave start while the MIDI piece goes on. An empty
  // name stops the MP3. `playstop` ends the CD, with a fade, and the MIDI piece but not the MP3,
  // which plays on until `stop`.
  const std::vector<std::string> expected = {
      "midi loop bgm.mid", "midi stop bgm.mid", "midi play bgm.mid", "cd loop 2",         "wave play se.wav",
      "wave stop se.wav",  "wave loop se.wav",  "wave stop se.wav",  "mp3 loop m.mp3",    "mp3 stop m.mp3",
      "mp3 play m.mp3",    "cd fade 2",         "cd stop 2",         "midi stop bgm.mid", "wave play se.wav",
      "wave stop se.wav",  "mp3 stop m.mp3"};
  EXPECT_EQ(Texts(SoundLines(r)), expected);
}

TEST_F(SoundGame, CdTrackNumbersPickTheirFileOrEndTheRun) {
  struct Case {
    const char* body;
    std::vector<std::string> sound;
    const char* fatal;
  } cases[] = {
      // Already playing: no change. The stop is the end of the game.
      {"play \"*1\"\nplay \"*1\"\nplayonce \"*1\"\n", {"cd loop 1", "cd stop 1"}, nullptr},
      {"play \"*7\"\n", {"cd loop 2", "cd stop 2"}, nullptr},      // the last track
      {"play \"*+2xyz\"\n", {"cd loop 2", "cd stop 2"}, nullptr},  // read as atoi reads
      {"play \"*2\"\nplay \"*0\"\n", {"cd loop 2", "cd fade 2", "cd stop 2"}, nullptr},
      {"play \"*-1\"\n", {}, "CD-DA再生エラー: トラック-1のファイルを再生できません。"},
  };
  // With two tracks in the folder, 7 falls back to track 2. 0 fades out the playing track and
  // starts none, while a negative number ends the run with its message. A stop at the end of the
  // game shows no fade line, unlike one made by a command.
  for (const Case& c : cases) {
    const RunResult r = Play("", c.body);
    EXPECT_EQ(Texts(SoundLines(r)), c.sound) << c.body;
    EXPECT_EQ(r.Lines("fatal"), c.fatal ? std::vector<std::string>{c.fatal} : std::vector<std::string>{}) << c.body;
  }
  // With the folder gone there is no track to count, and the run ends with a different message
  // from that of a bad number.
  std::filesystem::remove_all(game_.dir() / "CD");
  const RunResult none = Play("", "play \"*2\"\n");
  EXPECT_EQ(none.Lines("fatal"),
            std::vector<std::string>{"エラー: 総トラック数が取得できません。恐らくCDが入っていません。"});
}

TEST_F(SoundGame, ALoopingCdTrackRestartsAtItsEndWithoutAFadeAndAOnceTrackStays) {
  const RunResult loop = Play("", "play \"*1\"\nwait 700\n");
  const auto lines = SoundLines(loop);
  // A 200 ms track started at 0 comes round near 200, 400 and 600 within the 700 ms wait, so three
  // starts leave one to spare. The check must stop the test, since lines[2] is read below.
  ASSERT_GE(Count(lines, "cd loop 1"), 3) << loop.transcript;
  EXPECT_EQ(Count(lines, "cd fade 1"), 0);
  // The 200 ms track comes round within a timer tick of its end.
  EXPECT_NEAR(static_cast<double>(lines[2].ms - lines[0].ms), 200, 15);

  const RunResult once = Play("", "playonce \"*1\"\nwait 700\n");
  // The track is over after 200 ms, but its stop line is written once and no second start follows.
  EXPECT_EQ(Texts(SoundLines(once)), (std::vector<std::string>{"cd play 1", "cd stop 1"}));
}

TEST_F(SoundGame, FadeTimeAndConfigDecideHowLongAStopTakes) {
  struct Case {
    const char* define;
    bool fadeoff;
    uint32_t stop_ms;  // from the stop command to the track's stop
  } cases[] = {{"", false, 990},
               {"cdfadeout 2000\n", false, 1980},
               {"cdfadeout 0\n", false, 0},
               {"cdfadeout 2000\n", true, 0},
               {"cdfadeout 50\n", false, 99}};
  // The stop takes 99 steps of a hundredth of the fade time: 2000 gives 99 * 20 = 1980, and 990
  // without a setting matches 1000. For 50 a hundredth would be less than a millisecond, yet the
  // result is 99, so a step lasts at least 1 ms.
  for (const Case& c : cases) {
    if (c.fadeoff) game_.WriteBytes("config.txt", "cdfadeoff=1\n");
    const RunResult r = Play(c.define, "play \"*2\"\nwait 10\nstop\n");
    // Removed after every case, or the switched-off fade would carry over to the next one.
    std::filesystem::remove(game_.dir() / "config.txt");
    const auto lines = SoundLines(r);
    ASSERT_EQ(lines.back().line, "cd stop 2") << c.define;
    // The first line is the start of the track and the last its stop; taking off the script's wait
    // of 10 leaves the time of the stop command alone.
    EXPECT_EQ(lines.back().ms - lines.front().ms - 10, c.stop_ms) << c.define << c.fadeoff;
    EXPECT_EQ(Count(lines, "cd fade 2"), c.stop_ms > 0 ? 1 : 0) << c.define;
  }
}

TEST_F(SoundGame, MidiLoopsAtItsEndAndAPieceOnceStaysStopped) {
  const RunResult loop = Play("", "play \"bgm.mid\"\nwait 1000\n");
  const auto lines = SoundLines(loop);
  // Even at the slowest pace allowed below, 400 ms apart, starts at 0, 400 and 800 fit into the
  // 1000 ms wait.
  ASSERT_GE(Count(lines, "midi loop bgm.mid"), 3) << loop.transcript;
  // The 300 ms piece restarts within the 100 ms poll of its end.
  const uint32_t gap = lines[1].ms - lines[0].ms;
  EXPECT_GE(gap, 300u);
  EXPECT_LE(gap, 400u);
  const RunResult once = Play("", "playonce \"bgm.mid\"\nwait 1000\n");
  EXPECT_EQ(Texts(SoundLines(once)), (std::vector<std::string>{"midi play bgm.mid", "midi stop bgm.mid"}));
}

TEST_F(SoundGame, WaveSwitchAndSkipModePlayNothingButLeaveAPlayingSoundAlone) {
  // Off from the menu at 100: the loop goes on (the 100 ms sound comes
  // round) until the next `wave` at 200, which stops it and plays nothing;
  // on again at 300, `wave` plays.
  const RunResult r = Play("", "waveloop \"se.wav\"\nwait 200\nwave \"se.wav\"\nwait 200\nwave \"se.wav\"\n",
                           "100 menu 40018\n300 menu 40017\n");
  const auto lines = SoundLines(r);
  ASSERT_EQ(Texts(lines), (std::vector<std::string>{"wave loop se.wav", "wave loop se.wav", "wave stop se.wav",
                                                    "wave play se.wav", "wave stop se.wav"}));
  EXPECT_EQ(lines[2].ms, lines[0].ms + 200);

  const RunResult skip = Play("", "wait 200\nwave \"se.wav\"\n", "100 menu 40006\n");
  EXPECT_TRUE(SoundLines(skip).empty()) << skip.transcript;
}

TEST_F(SoundGame, ClickVoicesReplaceALoopAndAnUnsetVoiceLeavesItAlone) {
  // The @ waits for the click at 100. With no voice set the click leaves the loop running, and its
  // only stop is that of the game's end.
  const RunResult unset = Play("", "waveloop \"se.wav\"\nあ@\n", "100 click 10 10\n");
  EXPECT_EQ(Texts(SoundLines(unset)), (std::vector<std::string>{"wave loop se.wav", "wave stop se.wav"}));
  // Only the first of the two voices is named. It takes over the wave channel, so the loop stops
  // before the voice plays.
  const RunResult set = Play("clickvoice \"se.wav\",\"\"\n", "waveloop \"se.wav\"\nあ@\n", "100 click 10 10\n");
  EXPECT_EQ(Texts(SoundLines(set)),
            (std::vector<std::string>{"wave loop se.wav", "wave stop se.wav", "wave play se.wav", "wave stop se.wav"}));
}

TEST_F(SoundGame, SoundPluginsAreLookedUpByTheirExactExtension) {
  ASSERT_TRUE(EncodeTone(game_.dir() / "v.ogg", 100));
  game_.WriteBytes("v.flac", "x");
  // This file and v.flac do exist, so their load errors come from the extension and not from a
  // missing file.
  game_.WriteBytes("X.WAV", ToneWave(50));
  game_.WriteBytes("a.b.mid", TinyMidi(1, 100));
  std::string many;
  // Fifty settings are accepted and the fifty-first ends the run; the last two cases sit on either
  // side of that limit.
  for (int i = 0; i < 50; ++i) many += "soundpressplgin \"p.dll|x" + std::to_string(i) + "\"\n";
  struct Case {
    std::string define, body;
    std::vector<std::string> sound;
    const char* fatal;
  } cases[] = {
      {"soundpressplgin \"Pack.DLL|OGG\"\n", "wave \"v.ogg\"\n", {"wave play v.ogg", "wave stop v.ogg"}, nullptr},
      {"soundpressplgin \"pack.dll|ogg\"\n", "wave \"v.flac\"\n", {}, "ロードエラー: ファイルv.flacを開けません。"},
      {"", "wave \"X.WAV\"\n", {}, "ロードエラー: ファイルX.WAVを開けません。"},
      {"", "play \"a.b.mid\"\n", {}, "ロードエラー: ファイルa.b.midを開けません。"},
      {"", "wave \"none.wav\"\n", {}, "ロードエラー: ファイルnone.wavを開けません。"},
      // A plug-in for MIDI cannot be served: the piece is not played, the game goes on.
      {"soundpressplgin \"m.dll|b.mid\"\n", "play \"a.b.mid\"\n", {}, nullptr},
      {many, "", {}, nullptr},
      {many + "soundpressplgin \"one.dll|more\"\n", "", {}, "エラー: Sound press plug-in設定が多すぎます。"},
  };
  // For "a.b.mid" the extension begins at the first dot: it is "b.mid", which is why the plain
  // MIDI load fails and a setting for "b.mid" matches. Capitals in a setting still serve v.ogg,
  // but capitals in a file name are not matched to "wav".
  for (const Case& c : cases) {
    const RunResult r = Play(c.define, c.body);
    EXPECT_EQ(Texts(SoundLines(r)), c.sound) << c.define << c.body;
    EXPECT_EQ(r.Lines("fatal"), c.fatal ? std::vector<std::string>{c.fatal} : std::vector<std::string>{}) << c.body;
  }
}

// A looping WAVE or MP3 shows another `loop` line each time it comes
// round, on the main timer's next tick (as a looping MIDI piece restarts
// on it), from the length its file gives: 250 ms of WAVE, 300 ms of MP3.
TEST_F(SoundGame, LoopingWaveAndMp3ShowEachRound) {
  game_.WriteBytes("q.wav", ToneWave(250));
  struct Case {
    const char* body;
    const char* loop;
    uint32_t length_ms;
  } cases[] = {{"waveloop \"q.wav\"\nwait 875\nwavestop\n", "wave loop q.wav", 250},
               {"mp3loop \"m.mp3\"\nwait 1050\nmp3 \"\"\n", "mp3 loop m.mp3", 300}};
  for (const Case& c : cases) {
    const RunResult r = Play("", c.body);
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto lines = SoundLines(r);
    ASSERT_EQ(lines.size(), 5u) << r.transcript;  // the start, three rounds, the stop
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(lines[k].line, c.loop) << k;
      const uint32_t after = lines[k].ms - lines[0].ms;
      // Seen on the first tick at or after the round (ticks come every
      // 100 ms); an MP3's frames may end a little after its 300 ms.
      EXPECT_GE(after, k * c.length_ms) << c.loop << k;
      EXPECT_LE(after, k * (c.length_ms + 10) + 100) << c.loop << k;
    }
  }
  // Played once, each ends by itself and says nothing more until stopped,
  // as a MIDI piece or CD track played once does.
  const RunResult once = Play("", "wave \"q.wav\"\nmp3 \"m.mp3\"\nwait 900\n");
  EXPECT_EQ(Texts(SoundLines(once)),
            (std::vector<std::string>{"wave play q.wav", "mp3 play m.mp3", "wave stop q.wav", "mp3 stop m.mp3"}));
}

// A sound that never played has no `stop` line: a WAVE the mixer cannot
// play, and an MP3 that holds no sound.
TEST_F(SoundGame, ASoundThatNeverPlayedIsNeverStopped) {
  game_.WriteBytes("bad.wav", "RIFF but nothing after it");
  game_.WriteBytes("bad.mp3", std::string(3000, '\x55'));
  const RunResult r = Play("", "wave \"bad.wav\"\nmp3loop \"bad.mp3\"\nwait 100\nwave \"se.wav\"\nwait 300\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(Texts(SoundLines(r)), (std::vector<std::string>{"wave play se.wav", "wave stop se.wav"}));
}

TEST_F(SoundGame, Mp3StopsInTheMiddleAndLoopsWithoutHanging) {
  const RunResult r = Play("", "mp3loop \"m.mp3\"\nwait 1000\nmp3 \"m.mp3\"\nwait 100\nmp3 \"\"\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  // The 300 ms piece comes round three times in the second.
  EXPECT_EQ(Texts(SoundLines(r)),
            (std::vector<std::string>{"mp3 loop m.mp3", "mp3 loop m.mp3", "mp3 loop m.mp3", "mp3 loop m.mp3",
                                      "mp3 stop m.mp3", "mp3 play m.mp3", "mp3 stop m.mp3"}));
}

}  // namespace
}  // namespace velq::test
