// The platform a script check runs on: headless, silent, and keeping the
// last error the engine raised so the checker can report it as a finding.
// Nothing is shown, traced or played; no font is looked up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace velq {

// Draws nothing; the checker never shows text.
class NoGlyphs : public GlyphRenderer {
 public:
  void DrawCell(const GlyphRequest&, const char[2], int, const GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return {}; }
  bool Usable() override { return false; }
};

// Built before the headless base, which keeps a reference to the glyphs.
struct NoGlyphsHolder {
  NoGlyphs glyphs;
};

class CheckPlatform : private NoGlyphsHolder, public HeadlessPlatform {
 public:
  CheckPlatform();

  // A box is never shown: the checker reports what it meets as findings.
  void MessageBoxOk(std::string_view, std::string_view) override {}
  void Trace(std::string_view, std::string_view) override {}
  void ReportFatal(std::string_view) override {}  // the finding says it
};

}  // namespace velq
