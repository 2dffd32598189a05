#include "platform/desktop/app_icon.h"

#include <gtk/gtk.h>

#include <cstring>

namespace velq {

const char kAppIconSvg[] = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <rect x="4" y="4" width="120" height="120" rx="20" fill="#23265e"/>
  <circle cx="94" cy="32" r="14" fill="#f4d77a"/>
  <circle cx="100" cy="27" r="12" fill="#23265e"/>
  <path d="M22 22 L42 66 L62 22" fill="none" stroke="#ffffff" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>
  <rect x="14" y="76" width="100" height="38" rx="8" fill="#ffffff" fill-opacity="0.9"/>
  <rect x="24" y="86" width="62" height="6" rx="3" fill="#23265e"/>
  <rect x="24" y="99" width="44" height="6" rx="3" fill="#23265e"/>
  <path d="M96 95 L106 95 L101 103 Z" fill="#d9484c"/>
</svg>
)svg";

GdkPixbuf* LoadAppIcon() {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", nullptr);
  if (!loader) return nullptr;
  const char* svg = kAppIconSvg + 1;  // past the raw string's first line feed
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(svg), std::strlen(svg), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace velq
