// Shared pieces of the fuzz targets: a private scratch folder that the
// process works in (a game folder rebuilt for every input), and one
// headless run of the engine over a bounded virtual time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velq::fuzz {

// Makes a private folder in memory (/dev/shm; else under $TMPDIR or
// /tmp), moves into it and
// returns its path; the same folder for the whole process, removed when
// the process ends normally. Since the process works there, the corpus
// folders and inputs a target is given must be absolute paths: a
// relative one is not found after the first input.
const std::string& ScratchFolder();

// Empties the scratch folder: files an earlier input's game wrote (save
// files, the environment file) must not change how the next one runs.
void ClearScratchFolder();

void WriteScratchFile(const std::string& name, std::string_view bytes);

// The bytes of a checked-in seed, by its path below tests/fuzz/corpus/
// ("picture/rgb24.bmp"); aborts when it is missing.
std::string SeedFile(const std::string& relative);

// Plays the game in the scratch folder headless until `until_ms` of
// virtual time on one engine kept for the whole process (each call is a
// start of it, as after a definereset, on a fresh headless platform), with a left click every `click_every_ms` and a
// right click now and then, the transcript thrown away. However the run ends (a fatal error, the end, --until) it
// returns; a crash is the finding.
void PlayScratchGame(uint32_t until_ms, uint32_t click_every_ms);

}  // namespace velq::fuzz
