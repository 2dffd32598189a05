/*
 * Keeps the engine's numbered variables, their aliases and the random seed, all held in `e.core`.
 * Numeric writes pass through the clamp and string writes through the length check, while the two
 * resets write the state directly. Variable numbers are used as indexes unchecked, so callers must
 * pass valid ones.
 */
#include "core/variables.h"

#include <algorithm>

#include "core/engine.h"
#include "core/fatal.h"
#include "platform/encoding.h"

namespace velq {

void ClampAllVariables(Engine& e) {
  Variables& v = e.core.vars;
  for (uint16_t n : v.bounded) {
    // An upper bound of -1 switches off both bounds, so a lower bound set alone has no effect.
    if (v.upper[n] == -1) continue;
    if (v.num[n] > v.upper[n]) v.num[n] = v.upper[n];
    // Tested last, so the lower bound wins when the two cross: with bounds 10 and 5, a 7 becomes
    // 5, then 10.
    if (v.num[n] < v.lower[n]) v.num[n] = v.lower[n];
  }
}

namespace {

void CheckStringLength(Engine& e, size_t bytes) {
  if (bytes > kMaxStringBytes) FatalError(e, Sjis(kErrorTitle), Sjis("文字列変数が長すぎます。"));
}

}  // namespace

void SetStringVariable(Engine& e, int32_t n, std::string_view text) {
  CheckStringLength(e, text.size());
  e.core.vars.str[n].assign(text);
}

void AppendStringVariable(Engine& e, int32_t n, std::string_view text) {
  std::string& value = e.core.vars.str[n];
  CheckStringLength(e, value.size() + text.size());
  value.append(text);
}

void SetNumberVariable(Engine& e, int32_t n, int32_t value) {
  e.core.vars.num[n] = value;
  ClampAllVariables(e);
}

bool FindNumberAlias(const Engine& e, std::string_view name, int32_t* value) {
  if (name.empty()) return false;
  for (const NumAliasEntry& alias : e.core.vars.num_aliases) {
    if (alias.name == name) {
      *value = alias.value;
      return true;
    }
  }
  return false;
}

bool FindStringAlias(const Engine& e, std::string_view name, std::string_view* value) {
  if (name.empty()) return false;
  for (const StrAliasEntry& alias : e.core.vars.str_aliases) {
    if (alias.name == name) {
      *value = alias.value;
      return true;
    }
  }
  return false;
}

void SeedRandom(Engine& e, uint32_t seed) {
  e.core.random_seed = seed;
}

int32_t NextRandom(Engine& e) {
  // Unsigned arithmetic gives the wrap modulo 2^32; from seed 0 the new seed is 2531011 and the
  // result 38.
  e.core.random_seed = e.core.random_seed * 214013u + 2531011u;
  return static_cast<int32_t>((e.core.random_seed >> 16) & 0x7FFF);
}

void ResetCoreAtEngineStart(Engine& e) {
  CoreState& c = e.core;
  std::fill(c.vars.lower.begin(), c.vars.lower.end(), -1);
  std::fill(c.vars.upper.begin(), c.vars.upper.end(), -1);
  c.vars.bounded.clear();
  c.vars.num_aliases.clear();
  c.vars.str_aliases.clear();
  c.labels.entries.clear();
  c.labels.count = 0;
  c.restart_flag = false;
  c.define_done = false;
  c.gosub.depth = 0;
  c.trap_label.clear();
}

void ResetCoreForPlay(Engine& e) {
  CoreState& c = e.core;
  for (int i = 0; i < kLocalVariableCount; ++i) {
    // Written without clamping, so a variable whose lower bound is 10 holds 0 until the next
    // SetNumberVariable.
    c.vars.num[i] = 0;
    c.vars.str[i].clear();
  }
  c.gosub.depth = 0;
  c.trap_label.clear();
}

}  // namespace velq
