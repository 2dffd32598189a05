// Tables of state fields for the reset tests: each entry gives a field a
// value no reset gives it and compares it with a freshly made state, so a
// test can say which field a reset forgot (or wrongly put back).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velq::test {

template <typename State>
struct ResetField {
  std::string name;
  std::function<void(State&)> scribble;                        // a value that is no default
  std::function<bool(const State&, const State&)> same_value;  // live against fresh
};

// An entry for `state.PATH`, scribbled with VALUE.
#define VELQ_RESET_FIELD(State, path, value)                                                             \
  ::velq::test::ResetField<State> {                                                                      \
#path, [](State & s) { s.path = value; }, [](const State& live,                                      \
                                                 const State& fresh) { return live.path == fresh.path; } \
  }

// Scribbles every field of `restored` and of `kept`, runs `reset`, and
// expects each field of `restored` to equal a fresh State's and each of
// `kept` to keep its scribble.
template <typename State>
void ExpectResetRestores(State& live, const std::function<void()>& reset,
                         const std::vector<ResetField<State>>& restored, const std::vector<ResetField<State>>& kept,
                         const std::string& what) {
  const State fresh{};
  for (const auto* table : {&restored, &kept})
    for (const ResetField<State>& f : *table) {
      f.scribble(live);
      ASSERT_FALSE(f.same_value(live, fresh)) << what << ": the scribble of " << f.name << " is its default";
    }
  reset();
  for (const ResetField<State>& f : restored)
    EXPECT_TRUE(f.same_value(live, fresh)) << what << " does not put back " << f.name;
  for (const ResetField<State>& f : kept) EXPECT_FALSE(f.same_value(live, fresh)) << what << " puts back " << f.name;
}

}  // namespace velq::test
