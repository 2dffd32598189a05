// The pieces of the engine run, exposed for tests.
#pragma once

namespace velq {

struct Engine;

// Reads "config.txt" of the game folder: a line whose first nine bytes are
// "cdfadeoff" sets the CD fade-off switch; everything else is ignored, and
// a missing file changes nothing.
void ReadConfig(Engine& e);

// One start of the engine, up to and including showing the window: sound
// stopped, every subsystem's defaults, random seed, surfaces, global
// variables, menu, script and define block, file log, environment, timer.
void StartEngine(Engine& e);

}  // namespace velq
