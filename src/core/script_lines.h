// Where a position of the script image came from: the file on disk and the
// line in it. The image is the script files one after another, each ended
// by one LF, so a position maps back by counting line feeds from the start
// of its file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velq {

struct ScriptImage;

// One script file in the image: its name as found on disk and the image
// offset of its first byte. LoadScript records them in image order.
struct ScriptSource {
  std::string name;
  uint32_t start = 0;
};

// A line of a UTF-8 script file that is not UTF-8, read as Shift-JIS as
// it stands: where it starts in the image, and what is said of it (UTF-8,
// naming its file and line as the loader's own messages do).
struct ScriptEncodingNote {
  uint32_t pos = 0;
  std::string message;
};

struct ScriptLocation {
  std::string file;   // as on disk; empty when the image has no file
  uint32_t line = 0;  // 1-based
};

// The file and line of image offset `pos` (a position past the end counts
// as the last byte). Cost: one pass over the file's bytes before `pos`.
ScriptLocation LocateInScript(const ScriptImage& script, uint32_t pos);

// The same for positions asked in increasing order, each answer counting
// on from the one before, so a run of them costs one pass over the image.
class ScriptLineCursor {
 public:
  explicit ScriptLineCursor(const ScriptImage& script) : script_(script) {}
  ScriptLocation Locate(uint32_t pos);

 private:
  const ScriptImage& script_;
  size_t source_ = 0;
  uint32_t pos_ = 0, line_ = 1;
};

}  // namespace velq
