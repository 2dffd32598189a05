// title_game_files DIR: writes the title-screen game into DIR.
#include <cstdio>

#include "support/title_game.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: title_game_files DIR\n", stderr);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  velq::test::WriteTitleGame(argv[1]);
  return 0;
}
