// Variable storage rules shared by the commands and the other subsystems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velq {

struct Engine;
struct ReadFailure;

// Applies the intlimit bounds to every bounded numeric variable: above the
// upper bound becomes the upper bound, then below the lower bound becomes
// the lower bound. Call after every numeric assignment.
void ClampAllVariables(Engine& e);

// The longest value a string variable holds: far above any real game's
// text, low enough that a script growing one in a loop ends cleanly.
inline constexpr size_t kMaxStringBytes = size_t{4} << 20;

// Stores a copy of `text` in string variable `n` (0..4095); AppendString-
// Variable adds it at the end. A result longer than kMaxStringBytes is a
// fatal error, raised before anything is stored.
void SetStringVariable(Engine& e, int32_t n, std::string_view text);
void AppendStringVariable(Engine& e, int32_t n, std::string_view text);

// Stores `n` := value and clamps all variables.
void SetNumberVariable(Engine& e, int32_t n, int32_t value);

// The first alias of that (lower-case) name, in definition order; false
// when none matches. An empty name never matches.
bool FindNumberAlias(const Engine& e, std::string_view name, int32_t* value);
bool FindStringAlias(const Engine& e, std::string_view name, std::string_view* value);

// numalias and stralias as the script checker's first walk runs them: the
// command's reading and its alias, in the non-throwing form of the readers
// (core/readers.h); false with the command's error in `*failure`.
bool TryDeclareNumberAlias(Engine& e, ReadFailure* failure);
bool TryDeclareStringAlias(Engine& e, ReadFailure* failure);

// The C library generator: seed := seed * 214013 + 2531011 (mod 2^32),
// result bits 16..30, 0..32767. The shell seeds it at every engine start.
void SeedRandom(Engine& e, uint32_t seed);
int32_t NextRandom(Engine& e);

// What the core sets at every start of the engine: no bounds, no aliases,
// no labels, the restart flag cleared, an empty gosub stack, no trap.
void ResetCoreAtEngineStart(Engine& e);

// What the core's part of the play reset clears: numeric variables 0..199
// to 0, string variables 0..199 to "", the gosub depth to 0, the trap.
void ResetCoreForPlay(Engine& e);

}  // namespace velq
