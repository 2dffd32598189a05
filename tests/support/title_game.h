// The title-screen game of tests/games/title_screen, put together in a
// folder: its script, the title picture with three unlit buttons, the lit
// buttons and an animated cursor. Headless tests and the window test play
// the same folder.
#pragma once

#include <cstdint>
#include <filesystem>

namespace velq::test {

// Where the buttons are and how they look.
inline constexpr int kTitleButtonX = 220, kTitleButtonWidth = 200, kTitleButtonHeight = 40;
inline constexpr int kTitleButtonY[3] = {220, 280, 340};
inline constexpr uint32_t kTitleBackground = 0x102040, kTitleUnlit = 0x606060;
inline constexpr uint32_t kTitleLit[3] = {0xFFD000, 0x00C0FF, 0xFF40A0};
// The cursor's frames: the body of the arrow at (4, 12) in each colour.
inline constexpr uint32_t kTitleCursorColors[4] = {0xFFFFFF, 0xFFFF00, 0xFF8000, 0xFF0000};

// Writes the game into `dir` (which must exist); the script from the source tree.
void WriteTitleGame(const std::filesystem::path& dir);

}  // namespace velq::test
