/*
 * Saves a window picture as a PNG with a dated name, in a Velquorin folder inside the user's
 * pictures folder. SaveScreenshot first has ScreenshotFolder find and create that folder, then
 * picks a name and writes the picture; a failure at either step gives nothing.
 */
#include "platform/screenshots.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/headless/headless_platform.h"

namespace fs = std::filesystem;

namespace velq {
namespace {

// Unset and empty variables both come back empty, so PicturesFolder moves on to its next source
// for either.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The pictures folder the desktop's user-dirs names, through its own tool;
// empty when the tool is missing or says nothing.
std::string UserDirPictures() {
  FILE* pipe = popen("xdg-user-dir PICTURES 2>/dev/null", "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (out.size() < 4096) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, pipe);
    if (n == 0) break;
    out.append(buffer, n);
  }
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // A relative path would depend on the working directory, so it counts as no answer and
  // PicturesFolder falls back to HOME.
  return out.empty() || out.front() != '/' ? std::string() : out;
}

std::string PicturesFolder() {
  if (std::string dir = Env("XDG_PICTURES_DIR"); !dir.empty()) return dir;
  if (std::string dir = UserDirPictures(); !dir.empty()) return dir;
  if (std::string home = Env("HOME"); !home.empty()) return home + "/Pictures";
  return {};
}

std::string DateName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "Velquorin %Y-%m-%d %H.%M.%S", &local);
  return name;
}

}  // namespace

std::optional<std::string> ScreenshotFolder(std::string* error) {
  const std::string pictures = PicturesFolder();
  if (pictures.empty()) {
    *error = "no pictures folder is known (HOME is not set)";
    return std::nullopt;
  }
  const fs::path folder = fs::path(pictures) / "Velquorin";
  std::error_code ec;
  // A folder that already exists is no error here, and missing parents are made too.
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    *error = "cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : std::string());
    return std::nullopt;
  }
  return folder.string();
}

std::optional<std::string> SaveScreenshot(const WindowPicture& picture, std::string* error) {
  const std::optional<std::string> folder = ScreenshotFolder(error);
  if (!folder) return std::nullopt;
  const std::string base = *folder + "/" + DateName();
  std::string path = base + ".png";
  std::error_code ec;
  // Names have whole seconds, so two pictures can share one: with "base.png" there, the next
  // becomes "base (2).png", then "base (3).png". The numbers end at 999.
  for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) path = base + " (" + std::to_string(n) + ").png";
  if (!WritePng(path, picture, error)) return std::nullopt;
  return path;
}

}  // namespace velq
