// The program's own icon, drawn with cairo so that the window has it
// without an installed icon theme or an SVG loader (which alone would add
// several MiB to the resident size). data/velquorin.svg is the same picture
// for installing beside the .desktop file.
#pragma once

typedef struct _GdkPixbuf GdkPixbuf;

namespace velq {

// A new 128x128 pixbuf; the caller unrefs it.
GdkPixbuf* LoadAppIcon();

}  // namespace velq
