// The queue of translated messages both backends keep: oldest first, timer
// ticks after everything else, and at most one tick of an identifier pending.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <initializer_list>

#include "platform/platform.h"

namespace velq {

class MessageQueue {
 public:
  bool Empty() const { return messages_.empty(); }
  void Push(const Message& message) { messages_.push_back(message); }

  // Timer ticks come last, as window timers do: a tick is taken only when
  // nothing else is waiting, so input is never held up behind one.
  bool Take(Message* out) {
    const size_t i = NextIndex();
    if (i == messages_.size()) return false;
    *out = messages_[i];
    messages_.erase(messages_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }

  bool Peek(Message* out) const {
    const size_t i = NextIndex();
    if (i == messages_.size()) return false;
    *out = messages_[i];
    return true;
  }

  // Removes pending messages of the given kinds, oldest first; `limit` 0
  // removes all. Returns how many went.
  int Remove(std::initializer_list<MessageKind> kinds, int limit = 0) {
    int removed = 0;
    for (auto it = messages_.begin(); it != messages_.end() && (limit == 0 || removed < limit);) {
      if (std::find(kinds.begin(), kinds.end(), it->kind) != kinds.end()) {
        it = messages_.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
    return removed;
  }

  // A tick of timer `id`, unless one is already waiting.
  void PushTimerTick(uint32_t id) {
    const bool pending = std::any_of(messages_.begin(), messages_.end(),
                                     [id](const Message& m) { return m.kind == MessageKind::kTimer && m.param == id; });
    if (!pending) messages_.push_back({MessageKind::kTimer, 0, 0, id});
  }

  // Drops the pending ticks of timer `id` only.
  void DropTimerTicks(uint32_t id) {
    std::erase_if(messages_, [id](const Message& m) { return m.kind == MessageKind::kTimer && m.param == id; });
  }

 private:
  // The oldest message that is not a timer tick, else the oldest tick;
  // size() when the queue is empty.
  size_t NextIndex() const {
    for (size_t i = 0; i < messages_.size(); ++i)
      if (messages_[i].kind != MessageKind::kTimer) return i;
    return 0;  // the oldest tick, or size() itself when the queue is empty
  }

  std::deque<Message> messages_;
};

}  // namespace velq
