// A saved game with music playing: loaded, the same music plays again.
#include <gtest/gtest.h>

#include <filesystem>

#include "persist/persist_fixture.h"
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

}  // namespace
}  // namespace velq::test
