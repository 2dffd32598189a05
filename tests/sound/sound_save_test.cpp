// A saved game with music playing: loaded, the same music plays again.
#include <gtest/gtest.h>

#include <filesystem>

#include "persist/persist_fixture.h"
#include "shell/window.h"
#include "support/sound_fixtures.h"

namespace velq::test {
namespace {

TEST(SoundSave, ALoadRestartsTheMusicAndTheLoopingSoundsOfThePage) {
  TempGame game;
  ASSERT_TRUE(WriteSoundFiles(game.dir()));
  game.WriteScript("0.txt",
                   "*define\ngame\n*start\nplay \"*2\"\nplayonce \"bgm.mid\"\nwaveloop \"se.wav\"\n"
                   "mp3loop \"m.mp3\"\nあ\\\nend\n");
  ScopedChdir in(game.dir());
  InProcessGame first("", 500);
  first.Play();
  ASSERT_TRUE(SaveGame(first.e(), 1));

  InProcessGame second("", 300);
  ASSERT_TRUE(second.LoadAndPlay(1));
  // Each through its own play, the CD without a fade, in the load's order
  // (the load's own line follows when it is done).
  const std::string loaded = second.Transcript();
  EXPECT_EQ(SoundPayloads(loaded.substr(0, loaded.find("load: 1"))),
            (std::vector<std::string>{"cd loop 2", "midi play bgm.mid", "wave loop se.wav", "mp3 loop m.mp3"}));
}

// A WAVE played once is in the save but is not played again by the load:
// nothing of it shows after the load, not even a stop at the end.
TEST(SoundSave, AWavePlayedOnceIsNeitherRestartedNorStoppedAfterALoad) {
  TempGame game;
  ASSERT_TRUE(WriteSoundFiles(game.dir()));
  game.WriteScript("0.txt", "*define\ngame\n*start\nwave \"se.wav\"\nwait 100\nend\n");
  ScopedChdir in(game.dir());
  InProcessGame first("", 50);
  first.Play();
  ASSERT_TRUE(SaveGame(first.e(), 1));
  EXPECT_EQ(first.e().sound.wave_name, "se.wav");

  InProcessGame second("", 1000);
  ASSERT_TRUE(second.LoadAndPlay(1));
  RunDestructionSequence(second.e());  // the end of the run stops every channel
  const std::string loaded = second.Transcript();
  ASSERT_NE(loaded.find("load: 1"), std::string::npos) << loaded;
  EXPECT_EQ(SoundPayloads(loaded), std::vector<std::string>{}) << loaded;
}

}  // namespace
}  // namespace velq::test
