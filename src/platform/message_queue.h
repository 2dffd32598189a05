// The queue of translated messages both backends keep: oldest first, with
// window-timer coalescing (at most one tick of an identifier is pending).
#pragma once

#include <algorithm>
#include <deque>
#include <initializer_list>

#include "platform/platform.h"

namespace velq {

class MessageQueue {
 public:
  bool Empty() const { return messages_.empty(); }
  void Push(const Message& message) { messages_.push_back(message); }

  bool Take(Message* out) {
    if (messages_.empty()) return false;
    *out = messages_.front();
    messages_.pop_front();
    return true;
  }

  bool Peek(Message* out) const {
    if (messages_.empty()) return false;
    *out = messages_.front();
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
  std::deque<Message> messages_;
};

}  // namespace velq
