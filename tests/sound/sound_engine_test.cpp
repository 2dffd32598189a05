// The sound operations inside one engine: the CD fade's gain curve on the
// virtual clock, seen at the seam, and a loaded game's sound restarting.
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine.h"
#include "platform/headless/headless_platform.h"
#include "sound/sound.h"
#include "support/sound_fixtures.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

// Passes everything to the headless mixer and notes each gain change.
class GainRecorder : public AudioOutput {
 public:
  // Keeps references only, so the mixer and the platform must outlive the recorder.
  GainRecorder(MixerAudio& mixer, Platform& clock) : mixer_(mixer), clock_(clock) {}
  struct Change {
    uint32_t ms;
    AudioChannel channel;
    float gain;
  };
  std::vector<Change> changes;

  bool PlayWave(const std::vector<uint8_t>& image, bool loop) override { return mixer_.PlayWave(image, loop); }
  void StopWave() override { mixer_.StopWave(); }
  uint32_t WaveRounds() override { return mixer_.WaveRounds(); }
  bool OpenMidi(std::vector<uint8_t> file) override { return mixer_.OpenMidi(std::move(file)); }
  bool RestartMidi() override { return mixer_.RestartMidi(); }
  bool MidiPlaying() override { return mixer_.MidiPlaying(); }
  void CloseMidi() override { mixer_.CloseMidi(); }
  bool PlayTrack(const std::string& path) override { return mixer_.PlayTrack(path); }
  void StopTrack() override { mixer_.StopTrack(); }
  bool TrackPlaying() override { return mixer_.TrackPlaying(); }
  bool TakeTrackFinished() override { return mixer_.TakeTrackFinished(); }
  void SetGain(AudioChannel channel, float gain) override {
    changes.push_back({clock_.NowMs(), channel, gain});
    mixer_.SetGain(channel, gain);
  }
  std::shared_ptr<Mp3Playback> PlayMp3(std::vector<uint8_t> file, bool loop) override {
    return mixer_.PlayMp3(std::move(file), loop);
  }
  bool ConvertToWave(const std::string& source, const std::string& output) override {
    return mixer_.ConvertToWave(source, output);
  }
  std::unique_ptr<MovieSound> PlayMovieSound(const std::string& path) override { return mixer_.PlayMovieSound(path); }
  void ExpectSound() override { ++expected; }
  int expected = 0;

 private:
  MixerAudio& mixer_;
  Platform& clock_;
};

class RecordingAudioPlatform : public HeadlessPlatform {
 public:
  explicit RecordingAudioPlatform(GlyphRenderer& glyphs) : HeadlessPlatform(Options(), {}, glyphs) {}
  AudioOutput& Audio() override { return recorder; }
  void SetTimerWakes(uint32_t id, bool wakes) override { timer_wakes.emplace_back(id, wakes); }
  GainRecorder recorder{Mixer(), *this};
  std::vector<std::pair<uint32_t, bool>> timer_wakes;

 private:
  // Static because it is called for the base class, before the object itself exists.
  static HeadlessOptions Options() {
    HeadlessOptions o;
    o.transcript = stderr;
    return o;
  }
};

// An engine on the recording platform, in a game folder holding the
// generated sound files.
struct RecordingSoundGame {
  RecordingSoundGame() { EXPECT_TRUE(WriteSoundFiles(game.dir())); }
  TempGame game;
  ScopedChdir in_game{game.dir()};
  std::unique_ptr<GlyphRenderer> glyphs = CreateGlyphRenderer();
  RecordingAudioPlatform platform{*glyphs};
  Engine e{platform};
};

TEST(CdFade, NinetyNineStepsOfAHundredthThenTheGainComesBack) {
  RecordingSoundGame g;
  auto& platform = g.platform;
  Engine& e = g.e;
  e.sound.cd_fade_time_ms = 2000;
  PlayCd(e, 2, 1);
  const uint32_t start = platform.NowMs();
  StopCd(e);
  const auto& changes = platform.recorder.changes;
  ASSERT_EQ(changes.size(), 100u);
  for (int step = 0; step < 99; ++step) {
    EXPECT_EQ(changes[step].channel, AudioChannel::kCd);
    EXPECT_FLOAT_EQ(changes[step].gain, (99 - step) / 100.0f) << step;
    EXPECT_EQ(changes[step].ms, start + 20u * step) << step;
  }
  EXPECT_FLOAT_EQ(changes.back().gain, 1.0f);
  EXPECT_EQ(changes.back().ms, start + 1980);
  EXPECT_EQ(e.sound.cd_track, -1);
  EXPECT_FALSE(platform.Mixer().TrackPlaying());
}

// The main timer's ticks matter only to a looping MIDI piece: the platform
// is told whenever that changes, so an idle window need not wake for them.
TEST(MainTimerWork, OnlyALoopingMidiPieceNeedsTheTicks) {
  RecordingSoundGame g;
  auto& platform = g.platform;
  Engine& e = g.e;
  auto last = [&] { return platform.timer_wakes.back(); };
  using Wake = std::pair<uint32_t, bool>;
  ResetSoundAtEngineStart(e);
  EXPECT_EQ(last(), Wake(kMainTimerId, false));
  PlayMidi(e, "bgm.mid", 1);
  EXPECT_EQ(last(), Wake(kMainTimerId, true));
  PlayMidi(e, "bgm.mid", 0);  // played once: nothing to restart
  EXPECT_EQ(last(), Wake(kMainTimerId, false));
  PlayMidi(e, "bgm.mid", 1);
  StopEverySoundNow(e);
  EXPECT_EQ(last(), Wake(kMainTimerId, false));
}

// Checks the samples that come out of the mixer, without an engine: the recorded gains of the test
// above would mean little if the mixer did not scale by them.
TEST(CdFade, TheMixedLevelFollowsTheSteps) {
  TempGame game;
  game.WriteBytes("t.wav", ToneWave(3000));
  MixerAudio mixer({});
  ASSERT_TRUE(mixer.PlayTrack((game.dir() / "t.wav").string()));
  std::vector<float> out(2 * 4410);
  for (int k : {99, 50, 10}) {
    mixer.SetGain(AudioChannel::kCd, k / 100.0f);
    mixer.Render(out.data(), 4410);
    double sum = 0;
    // Only the left samples are summed, every second float. The first 441 of the 4410 frames are
    // left out, so the start of the block, right after the gain changed, does not count.
    for (size_t i = 441; i < 4410; ++i) sum += double{out[2 * i]} * out[2 * i];
    // 0.3536 is 0.5 divided by the square root of 2, the effective level of a sine with a peak of
    // 0.5. At k = 50 about 0.177 is expected.
    EXPECT_NEAR(std::sqrt(sum / (4410 - 441)), 0.3536 * k / 100, 0.004) << k;
  }
}

TEST(RestartSavedSound, EveryRestoredPieceStartsThroughItsOwnPlay) {
  TempGame game;
  ASSERT_TRUE(WriteSoundFiles(game.dir()));
  ScopedChdir in_game(game.dir());
  struct Case {
    int32_t loop_wave;
    std::vector<std::string> lines;
  } cases[] = {
      {1, {"cd loop 2", "midi play bgm.mid", "wave loop se.wav", "mp3 loop m.mp3"}},
      // A WAVE played once is not restarted.
      {0, {"cd loop 2", "midi play bgm.mid", "mp3 loop m.mp3"}},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    Engine& e = f.engine();
    // Starts each case with nothing playing, so the lines that follow come from the restart.
    StopEverySoundNow(e);
    // As a load leaves them: the names and flags of the file.
    e.sound.cd_track = 2;
    e.sound.loop_cd = 1;
    e.sound.midi_name = "bgm.mid";
    // Unlike a WAVE, a MIDI piece played once is restarted: both cases expect "midi play bgm.mid"
    // although this flag is 0.
    e.sound.loop_midi = 0;
    e.sound.wave_name = "se.wav";
    e.sound.loop_wave = c.loop_wave;
    e.sound.mp3_name = "m.mp3";
    e.sound.loop_mp3 = 1;
    const uint32_t before = f.platform().NowMs();
    RestartSavedSound(e);
    // A fade would spend virtual time, so an unchanged clock shows that there was none.
    EXPECT_EQ(f.platform().NowMs(), before);  // no fade anywhere
    EXPECT_EQ(SoundPayloads(f.Transcript()), c.lines);
    EXPECT_EQ(e.sound.wave_name, "se.wav");
    EXPECT_EQ(e.sound.cd_track, 2);
    StopEverySoundNow(e);
  }
}

TEST(Mp3Channel, APieceStillPlayingWhenTheEngineGoesIsStoppedFirst) {
  TempGame game;
  ASSERT_TRUE(WriteSoundFiles(game.dir()));
  ScopedChdir in_game(game.dir());
  // A run cut short (no stop of any channel): the engine, then the
  // platform with its mixer, go while the looping piece's threads run.
  for (int round = 0; round < 3; ++round) {
    // The fixture goes at the end of each round with the piece still looping. There is nothing to
    // compare: the test passes when the destructors return without a crash or a hang, and three
    // rounds give the threads more than one chance to meet them at a bad moment.
    EngineFixture f;
    PlayMp3(f.engine(), "m.mp3", 1);
    f.platform().SleepMs(200);
  }
  auto glyphs = CreateGlyphRenderer();
  // Both are held by pointer so that they can be destroyed in the opposite order to the usual one;
  // the engine's destructor must then cope with a mixer that has already gone.
  auto platform = std::make_unique<RecordingAudioPlatform>(*glyphs);
  auto engine = std::make_unique<Engine>(*platform);
  PlayMp3(*engine, "m.mp3", 1);
  platform->SleepMs(100);
  platform.reset();  // the mixer first, the engine after it
  engine.reset();
}

}  // namespace
}  // namespace velq::test

namespace velq::test {
namespace {

// The output is told to expect sound once a sound command's name comes
// into one of the looks ahead, and only once for the script.
TEST(SoundAhead, TheOutputExpectsSoundOnceANameComesIntoSight) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::pair<uint32_t, uint32_t>> looks;  // from, bytes
    int expected;
  };
  const std::string far(300u << 10, ';');
  const std::vector<Case> cases = {
      {"no sound command", "*start\nあいう@\nend\n", {{0, kSoundLookAtStartBytes}}, 0},
      {"each name", "*start\nwave \"a.wav\"\n", {{0, kSoundLookAtStartBytes}}, 1},
      {"play", "*start\nplay \"*2\"\n", {{0, kSoundLookAtStartBytes}}, 1},
      {"mp3loop", "*start\nmp3loop \"m.mp3\"\n", {{0, kSoundLookAtStartBytes}}, 1},
      {"avi", "*start\navi \"m.avi\",1\n", {{0, kSoundLookAtStartBytes}}, 1},
      {"a voice", "*define\nclickvoice \"c.wav\",\"\"\ngame\n", {{0, kSoundLookAtStartBytes}}, 1},
      {"beyond the look at the start", "*start\n" + far + "\nwave \"a.wav\"\n", {{0, kSoundLookAtStartBytes}}, 0},
      {"then near a wait",
       "*start\n" + far + "\nwave \"a.wav\"\n",
       {{0, kSoundLookAtStartBytes}, {290u << 10, kSoundLookAheadBytes}},
       1},
      {"across the edge of two looks", "0123456789wave", {{0, 12}, {12, 10}}, 1},
      {"once however often seen", "wave\nwave\n", {{0, 5}, {5, 5}, {0, 100}}, 1},
  };
  for (const Case& c : cases) {
    RecordingSoundGame g;
    g.e.core.script.text.assign(c.script.begin(), c.script.end());
    g.e.core.script.text.push_back('\0');
    g.e.sound.ahead = {};
    for (const auto& [from, bytes] : c.looks) LookAheadForSound(g.e, from, bytes);
    EXPECT_EQ(g.platform.recorder.expected, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace velq::test
