// The program's own icon, drawn from an SVG built into the binary so the
// window has it without an installed icon theme.
#pragma once

typedef struct _GdkPixbuf GdkPixbuf;

namespace velq {

// A new 128x128 pixbuf (the caller unrefs it), or nullptr when the SVG
// loader is missing.
GdkPixbuf* LoadAppIcon();

// The SVG text; data/velquorin.svg holds the same picture for installing.
extern const char kAppIconSvg[];

}  // namespace velq
