#include "platform/web/web_storage.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/files.h"

namespace velq {
namespace {

// Mounts the store, loads it, and from then on writes it back after every
// change under /persist. Changes that come while a write-back runs are
// taken by one more write-back after it. 1 when the store was loaded.
EM_ASYNC_JS(int, VelqMountPersist, (const char* folder_utf8), {
  const folder = UTF8ToString(folder_utf8);
  try {
    FS.mkdir(folder);
  } catch (e) {
  }
  let loaded = true;
  try {
    FS.mount(IDBFS, {}, folder);
    loaded = await new Promise(function(done) {
      FS.syncfs(
          true, function(error) { done(!error); });
    });
  } catch (e) {
    loaded = false;
  }
  const state = {running : false, again : false, waiting : []};
  function writeBack() {
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    FS.syncfs(
        false, function(error) {
          if (error) console.warn("velquorin: the browser did not keep the last save (" + error + ")");
          state.running = false;
          if (state.again) {
            state.again = false;
            writeBack();
            return;
          }
          const waiting = state.waiting;
          state.waiting = [];
          for (const done of waiting) done();
        });
  }
  function under(path) {
    path = String(path);
    return path == folder || path.startsWith(folder + "/");
  }
  function watch(name, changes) {
    const original = FS[name];
    FS[name] = function() {
      const result = original.apply(FS, arguments);
      if (changes.apply(null, arguments)) writeBack();
      return result;
    };
  }
  // A rename carries the whole file an atomic write made; the rest are
  // writes that replace nothing (a removal, a folder, a plain write).
  watch(
      "rename", function(from, to) { return under(to) || under(from); });
  watch("unlink", under);
  watch("rmdir", under);
  watch("mkdir", under);
  watch(
      "close", function(stream) { return stream && (stream.flags & 3) != 0 && stream.path && under(stream.path); });
  // Resolves once everything written so far is in the browser"s store.
  Module.velqStorageSettled = function() {
    if (!state.running) return Promise.resolve();
    return new Promise(function(done) { state.waiting.push(done); });
  };
  return loaded ? 1 : 0;
});

EM_JS(int, VelqPageTitleLength, (), { return lengthBytesUTF8(document.title || ""); });
EM_JS(void, VelqPageTitle, (char* out, int size), { stringToUTF8(document.title || "", out, size); });

uint64_t Fnv1a(uint64_t h, std::string_view text) {
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Every regular file below `game_dir` as "path\0size\n", in path order.
uint64_t FileListDigest(const std::string& game_dir) {
  std::vector<std::string> lines;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(game_dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string relative = std::filesystem::relative(it->path(), game_dir, error).generic_string();
    lines.push_back(relative + '\0' + std::to_string(it->file_size(error)) + '\n');
  }
  std::sort(lines.begin(), lines.end());
  uint64_t h = 1469598103934665603ull;
  for (const std::string& line : lines) h = Fnv1a(h, line);
  return h;
}

// The longest prefix of at most `max_bytes` that ends on a whole UTF-8
// character.
std::string CutOnWholeCharacter(std::string name, size_t max_bytes) {
  if (name.size() <= max_bytes) return name;
  size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

void MakeReadOnly(const std::string& game_dir) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(game_dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_directory(error)) ::chmod(it->path().c_str(), 0555);
  ::chmod(game_dir.c_str(), 0555);
}

}  // namespace

std::string WebGameKey(std::string_view title_utf8, const std::string& game_dir) {
  std::string base = SafeFileName(title_utf8);
  if (base == "_" || base == "." || base == "..") base = "game";
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(FileListDigest(game_dir)));
  return CutOnWholeCharacter(base, 120) + "-" + digest;
}

bool OpenWebStorage(const std::string& game_key, const std::string& game_dir) {
  // This C library starts with a mask of 0777, under which every new file
  // (a save's temporary, given 0666 less the mask) would have no permission
  // at all, and the next run could not read its saves. The usual one.
  ::umask(022);
  const bool loaded = VelqMountPersist(kWebPersistFolder) != 0;
  if (!loaded)
    Diagnostic(
        "the browser keeps no files for this page (a private window, or storage turned off); "
        "saves last only until the page is closed");
  const std::string games = std::string(kWebPersistFolder) + "/games";
  const std::string data_home = games + "/" + game_key;
  const std::string config_home = std::string(kWebPersistFolder) + "/config";
  for (const std::string& folder : {games, data_home, config_home}) ::mkdir(folder.c_str(), 0700);
  ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
  MakeReadOnly(game_dir);
  return loaded;
}

bool OpenWebStorageForGame(const std::string& game_dir) {
  const int bytes = VelqPageTitleLength();
  std::string title(static_cast<size_t>(bytes) + 1, '\0');
  VelqPageTitle(title.data(), bytes + 1);
  title.resize(static_cast<size_t>(bytes));
  return OpenWebStorage(WebGameKey(title, game_dir), game_dir);
}

}  // namespace velq
