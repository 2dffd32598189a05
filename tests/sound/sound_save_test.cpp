// A saved game with music playing: loaded, the same music plays again.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "persist/persist_fixture.h"
#include "support/sound_fixtures.h"

namespace velq::test {
namespace {

// The sound lines before `marker`.
std::vector<std::string> SoundLinesBefore(const std::string& transcript, const std::string& marker) {
  std::vector<std::string> out;
  std::istringstream in(transcript.substr(0, transcript.find(marker)));
  for (std::string line; std::getline(in, line);)
    if (auto at = line.find(" sound: "); at != std::string::npos) out.push_back(line.substr(at + 8));
  return out;
}

TEST(SoundSave, ALoadRestartsTheMusicAndTheLoopingSoundsOfThePage) {
  TempGame game;
  std::filesystem::create_directories(game.dir() / "cd");
  game.WriteBytes("cd/track02.wav", ToneWave(3000));
  game.WriteBytes("bgm.mid", TinyMidi(8, 250));
  game.WriteBytes("se.wav", ToneWave(100));
  ASSERT_TRUE(EncodeTone(game.dir() / "m.mp3", 300));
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
  EXPECT_EQ(SoundLinesBefore(second.Transcript(), "load: 1"),
            (std::vector<std::string>{"cd loop 2", "midi play bgm.mid", "wave loop se.wav", "mp3 loop m.mp3"}));
}

}  // namespace
}  // namespace velq::test
