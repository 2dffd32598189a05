#include "core/script_lines.h"

#include <algorithm>

#include "core/core_state.h"

namespace velq {
namespace {

// The source holding `pos`: the last one starting at or before it.
size_t SourceIndex(const std::vector<ScriptSource>& sources, uint32_t pos) {
  size_t index = 0;
  for (size_t i = 0; i < sources.size() && sources[i].start <= pos; ++i) index = i;
  return index;
}

uint32_t CountLineFeeds(const ScriptImage& script, uint32_t from, uint32_t to) {
  const char* text = script.text.data();
  return static_cast<uint32_t>(std::count(text + from, text + to, '\n'));
}

uint32_t Clamp(const ScriptImage& script, uint32_t pos) {
  const uint32_t last = script.text.empty() ? 0 : static_cast<uint32_t>(script.text.size() - 1);
  return std::min(pos, last);
}

// A position past the text of its file (on the LF added after the file,
// or the final NUL) names the file's last line, as an editor counts them.
uint32_t WithinFile(const ScriptImage& script, size_t source, uint32_t pos) {
  const std::vector<ScriptSource>& sources = script.sources;
  const size_t next = source + 1 < sources.size() ? sources[source + 1].start : script.text.size() - 1;
  if (next <= sources[source].start || pos + 1 < next) return pos;
  auto added_lf = static_cast<uint32_t>(next - 1);
  if (added_lf > sources[source].start && script.text[added_lf - 1] == '\n') --added_lf;
  return std::min(pos, added_lf);
}

}  // namespace

ScriptLocation LocateInScript(const ScriptImage& script, uint32_t pos) {
  ScriptLineCursor cursor(script);
  return cursor.Locate(pos);
}

ScriptLocation ScriptLineCursor::Locate(uint32_t pos) {
  const std::vector<ScriptSource>& sources = script_.sources;
  if (sources.empty()) return {};
  pos = Clamp(script_, pos);
  const size_t source = SourceIndex(sources, pos);
  pos = WithinFile(script_, source, pos);
  if (source != source_ || pos < pos_) {
    source_ = source;
    pos_ = std::min(sources[source].start, pos);
    line_ = 1;
  }
  line_ += CountLineFeeds(script_, pos_, pos);
  pos_ = pos;
  return {sources[source].name, line_};
}

}  // namespace velq
