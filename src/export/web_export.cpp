/*
 * Builds a playable site in a staging folder beside the output folder: the web player, a checked
 * copy of the game, and a game.json listing the title and the copied files. ExportWeb runs its
 * checks before it creates anything, then calls CopyPlayer, GameCopier, GameTitle and WriteWhole
 * in that order, and finally renames the staging folder into place. Errors travel as strings,
 * where empty means success; game entries that are skipped become notes in the shared
 * WebExportResult and do not stop the export. RunExportWebCommand makes the paths absolute first,
 * because GameTitle changes the current folder of the whole process.
 */
#include "export/web_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "core/engine.h"
#include "persist/persist_files.h"
#include "platform/common/json_text.h"
#include "platform/encoding.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"
#include "platform/run_end.h"
#include "platform/temp_dir.h"
#include "shell/engine_start.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

// ExamineOut recognises an earlier export by these three names, so after changing one, sites
// exported before would be refused as foreign folders.
constexpr const char* kGameJson = "game.json";
constexpr const char* kGameFolder = "game";
constexpr const char* kPlayerPage = "index.html";

// Reads errno as it stands, so call it before any other system call can overwrite the value.
std::string Errno() {
  return std::strerror(errno);
}

// A file descriptor closed when it goes.
class Fd {
 public:
  // Takes ownership of the descriptor. A failed open may be passed in: callers test get() for a
  // negative value, and the destructor then closes nothing.
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same number twice, and the second close could hit a file opened in
  // between.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Copies the regular file `from` (never a pipe or device: it is opened
// without blocking and checked) to the new file `to`, counting its bytes
// against `*budget`. An empty result is success; otherwise the reason.
std::string CopyRegularFile(const std::string& from, const std::string& to, bool follow_link, uint64_t* budget,
                            uint64_t* size) {
  // Without O_NONBLOCK, opening a pipe that has no writer would hang. O_NOFOLLOW makes the open
  // fail when the name itself is a link, even one put there after the caller's lstat.
  const Fd in(open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW)));
  if (in.get() < 0) return "cannot be read: " + Errno();
  struct stat st {};
  // Checks the open descriptor rather than the path, so the file tested is the file read.
  if (fstat(in.get(), &st) != 0) return "cannot be read: " + Errno();
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  // Tested before the output is created, so a file known to be too big leaves nothing behind. One
  // that exactly fills the budget passes.
  if (static_cast<uint64_t>(st.st_size) > *budget) return "takes the export past its size limit";
  // O_EXCL catches two source names that become one on the site, such as a Shift-JIS name and its
  // UTF-8 twin. The first one copied stays.
  const Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (out.get() < 0)
    return errno == EEXIST ? "has the same name as another file once in UTF-8" : "cannot be written: " + Errno();
  std::unique_ptr<char[]> buffer(new char[64 * 1024]);
  uint64_t copied = 0;
  for (;;) {
    const ssize_t n = read(in.get(), buffer.get(), 64 * 1024);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot be read: " + Errno();
    if (n == 0) break;
    copied += static_cast<uint64_t>(n);
    if (copied > *budget) return "takes the export past its size limit";  // it grew while read
    // write may take less than it is given: of 65536 bytes it might accept 40000, and the next
    // turn then sends the remaining 25536 from offset 40000.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out.get(), buffer.get() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return "cannot be written: " + Errno();
      done += w;
    }
  }
  *budget -= copied;
  *size = copied;
  // Reached only after a whole copy, so a failure leaves both `*budget` and `*size` as they were.
  return "";
}

// A name of the game folder as the site holds it: UTF-8 as it is, a
// Shift-JIS one in its UTF-8 form; nothing for bytes that are neither.
std::optional<std::string> SiteName(const std::string& name) {
  // UTF-8 is tested first, so a name whose bytes pass both tests is kept unchanged.
  if (IsUtf8(name)) return name;
  if (IsCp932(name)) return Utf8FromSjis(name);
  return std::nullopt;
}

// One entry of the file list in game.json. The size is the count of bytes really copied, not what
// stat reported earlier.
struct GameFile {
  std::string path;  // relative, '/' between folders, UTF-8
  uint64_t size = 0;
};

// Copies the game folder into `out`. Returns the failure, empty when the
// copy went through (files left out are noted, not failures).
class GameCopier {
 public:
  // Keeps the pointer to `result` for its notes, so the result must outlive the copier.
  GameCopier(const std::string& root, WebExportResult* result) : root_(root), result_(result) {}

  // `out` must already exist. The canonical root has to be set before CopyFolder runs, because
  // LinkStaysInside compares against it.
  std::string Copy(const std::string& out) {
    std::error_code ec;
    canonical_root_ = fs::canonical(root_, ec).string();
    if (ec) return "cannot read the game folder " + root_ + ": " + ec.message();
    return CopyFolder(root_, out, "", 0);
  }
  std::vector<GameFile> files;

 private:
  void Note(const std::string& shown, const std::string& why) { result_->notes.push_back(shown + ": " + why); }

  // True when `path` (a link) leads to a regular file inside the game folder.
  bool LinkStaysInside(const std::string& path) {
    std::error_code ec;
    // Resolves the whole chain of links and any "..", so the comparison sees the real target. A
    // dangling link gives an error and is refused.
    const fs::path target = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(target, ec)) return false;
    const std::string t = target.string();
    // The character after the root must be a slash: with root "/g/a", "/g/a/x" passes, but
    // "/g/ab/x" has 'b' there and fails. The size test keeps that index in range.
    return t.size() > canonical_root_.size() && t.compare(0, canonical_root_.size(), canonical_root_) == 0 &&
           t[canonical_root_.size()] == '/';
  }

  // Returns text only for a failure that must stop the whole export; trouble with a single entry
  // is noted and skipped. `from` keeps the names' bytes as they are on disk, while `to` and
  // `prefix` use the site's UTF-8 names.
  std::string CopyFolder(const std::string& from, const std::string& to, const std::string& prefix, int depth) {
    DIR* dir = opendir(from.c_str());
    if (!dir) {
      if (depth == 0) return "cannot read the game folder " + from + ": " + Errno();
      Note(prefix, "cannot be read: " + Errno());
      return "";
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    // Closed before any subfolder is entered, so deep nesting does not hold a descriptor open per
    // level.
    closedir(dir);
    // readdir promises no order. Sorting gives game.json a stable order and settles which of two
    // clashing names is copied first.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (name == "." || name == "..") continue;
      const std::string shown = prefix.empty() ? name : prefix + "/" + name;
      const std::string path = from + "/" + name;
      if (name[0] == '.') {
        Note(Utf8FromSjisIfNeeded(shown), "left out (a hidden name)");
        continue;
      }
      // What playing the game wrote beside it: the author's own saves, which
      // would show in every player's load menu, and what a save cut short
      // left behind. The global variables and settings stay (a game may
      // ship them).
      if (depth == 0 && IsSaveSlotName(name)) {
        Note(shown, "left out (a save of your own play; players start with none)");
        continue;
      }
      // Like the save test above, this applies to the top folder only; the same name deeper down
      // is copied as a game file.
      if (depth == 0 && IsKeptFileTemporary(name)) {
        Note(shown, "left out (left behind by a save cut short)");
        continue;
      }
      const std::optional<std::string> site_name = SiteName(name);
      if (!site_name) {
        Note(Utf8FromSjisIfNeeded(shown), "left out (a name neither UTF-8 nor Shift-JIS)");
        continue;
      }
      const std::string site_path = prefix.empty() ? *site_name : prefix + "/" + *site_name;
      struct stat st {};
      // lstat shows a link as a link, so it reaches the LinkStaysInside test instead of passing
      // for its target.
      if (lstat(path.c_str(), &st) != 0) {
        Note(site_path, "cannot be read: " + Errno());
        continue;
      }
      bool follow = false;
      if (S_ISLNK(st.st_mode)) {
        // Links to folders are refused too, since the target must be a regular file, so the
        // recursion cannot circle through links.
        if (!LinkStaysInside(path)) {
          Note(site_path, "left out (a link to something other than a file in the game folder)");
          continue;
        }
        // Lets CopyRegularFile open through the link. The site receives the target's contents as a
        // plain file.
        follow = true;
      } else if (S_ISDIR(st.st_mode)) {
        // The game folder itself is depth 0. With a limit of 3, it and two levels below it would
        // be copied, and a third level would stop the export.
        if (depth + 1 >= kExportDepthLimit)
          return "the game folder is nested deeper than " + std::to_string(kExportDepthLimit) + " folders";
        const std::string sub = to + "/" + *site_name;
        // An existing folder is accepted because a Shift-JIS and a UTF-8 folder name can become
        // the same one. Their contents merge, and O_EXCL still catches files that clash.
        if (mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) return "cannot create " + sub + ": " + Errno();
        if (std::string failure = CopyFolder(path, sub, site_path, depth + 1); !failure.empty()) return failure;
        continue;
      } else if (!S_ISREG(st.st_mode)) {
        Note(site_path, "left out (not a regular file)");
        continue;
      }
      // Counts files already copied, so entries left out do not use up the limit.
      if (files.size() >= kExportFileLimit)
        return "the game folder holds more than " + std::to_string(kExportFileLimit) + " files";
      uint64_t size = 0;
      const std::string why = CopyRegularFile(path, to + "/" + *site_name, follow, &budget_, &size);
      // Must match the text CopyRegularFile returns, letter for letter. Otherwise an oversized
      // game would only earn a note and be exported incomplete.
      if (why == "takes the export past its size limit")
        return "the game folder holds more than " + std::to_string(kExportByteLimit >> 20) +
               " MiB, more than a browser can hold";
      if (!why.empty()) {
        Note(site_path, why);
        continue;
      }
      files.push_back(GameFile{site_path, size});
    }
    return "";
  }

  // Names in notes are shown in UTF-8 where they can be.
  static std::string Utf8FromSjisIfNeeded(const std::string& name) { return IsUtf8(name) ? name : Utf8FromSjis(name); }

  std::string root_, canonical_root_;
  WebExportResult* result_;
  // Bytes still allowed, shared by all folders of the game and lowered by each file copied.
  uint64_t budget_ = kExportByteLimit;
};

// Copies the player folder (ours, from the build) into `out`.
std::string CopyPlayer(const std::string& from, const std::string& to, int depth) {
  DIR* dir = opendir(from.c_str());
  if (!dir) return "cannot read the web player " + from + ": " + Errno();
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    const std::string path = from + "/" + name, target = to + "/" + name;
    struct stat st {};
    // stat follows links, in step with the `true` passed to CopyRegularFile below, so linked
    // player files arrive as plain ones.
    if (stat(path.c_str(), &st) != 0) return "cannot read " + path + ": " + Errno();
    if (S_ISDIR(st.st_mode) && depth < 4) {
      if (mkdir(target.c_str(), 0755) != 0) return "cannot create " + target + ": " + Errno();
      if (std::string failure = CopyPlayer(path, target, depth + 1); !failure.empty()) return failure;
    } else if (S_ISREG(st.st_mode)) {
      // A fresh allowance for each file, so the player takes nothing from the game's own limit.
      uint64_t budget = kExportByteLimit, size = 0;
      if (std::string why = CopyRegularFile(path, target, true, &budget, &size); !why.empty()) return path + " " + why;
    }
  }
  return "";
}

// The title the game's define block sets (`caption`), run on the headless
// platform as the explorer does; empty when it sets none or cannot start.
std::string GameTitle(const std::string& game_dir) {
  // getcwd allocates the buffer here, so every way out has to free it. The chdir affects the whole
  // process until the folder is put back at the end.
  char* previous = getcwd(nullptr, 0);
  if (chdir(game_dir.c_str()) != 0) {
    std::free(previous);
    return "";
  }
  std::string title;
  {
    auto glyphs = CreateGlyphRenderer();
    FILE* sink = std::fopen("/dev/null", "w");
    // A second of virtual time is far more than a define block takes.
    HeadlessOptions headless{"", 1000, "", sink ? sink : stderr};
    HeadlessPlatform platform(headless, {}, *glyphs);
    auto engine = std::make_unique<Engine>(platform);
    const std::optional<std::string> temp = CreateTempDirectory(true);
    engine->shell.temp_dir = temp.value_or("");
    try {
      ReadConfig(*engine);
      StartEngine(*engine);
    } catch (const EngineExit&) {
    }
    // Also reached when the game exits during its start, so a title set before that still counts.
    // It is copied out before the engine that holds it goes, and the engine goes before the
    // temporary folder and sink it was given.
    title = engine->shell.title;
    engine.reset();
    if (temp) RemoveTempDirectory(*temp);
    if (sink) std::fclose(sink);
  }
  if (previous) {
    if (chdir(previous) != 0) {
    }
    std::free(previous);
  }
  return Utf8FromSjis(title);
}

// JsonString quotes the title and paths. The comma goes before each entry except the first, so an
// empty list still gives valid JSON.
std::string GameJson(const std::string& title, const std::vector<GameFile>& files) {
  std::string json = "{\"title\": " + JsonString(title) + ",\n \"files\": [";
  for (size_t i = 0; i < files.size(); ++i)
    json += std::string(i ? ",\n  " : "\n  ") + "{\"path\": " + JsonString(files[i].path) +
            ", \"size\": " + std::to_string(files[i].size) + "}";
  return json + "\n]}\n";
}

// The file must not exist yet. On failure a partial file may remain, which the caller removes
// along with the staging folder.
bool WriteWhole(const std::string& path, const std::string& text) {
  const Fd out(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (out.get() < 0) return false;
  for (size_t done = 0; done < text.size();) {
    const ssize_t w = write(out.get(), text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    done += static_cast<size_t>(w);
  }
  // Brings out errors that appear only when the data reaches the disk, while the earlier export is
  // still in place.
  return fsync(out.get()) == 0;
}

// The first three let the export go ahead; kOther and kNotFolder refuse it. kOther also covers a
// folder that cannot be examined.
enum class OutState { kMissing, kEmpty, kEarlierExport, kOther, kNotFolder };

// What OUT_DIR holds: an earlier export has game.json, game/ and the
// player's page at its top, and nothing the player does not have.
OutState ExamineOut(const std::string& out, const std::string& player) {
  struct stat st {};
  // lstat makes a link to a folder count as kNotFolder; the later renames would move the link, not
  // the folder behind it.
  if (lstat(out.c_str(), &st) != 0) return errno == ENOENT ? OutState::kMissing : OutState::kOther;
  if (!S_ISDIR(st.st_mode)) return OutState::kNotFolder;
  DIR* dir = opendir(out.c_str());
  if (!dir) return OutState::kOther;
  std::set<std::string> names;
  while (const dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.insert(entry->d_name);
  closedir(dir);
  if (names.empty()) return OutState::kEmpty;
  if (!names.count(kGameJson) || !names.count(kGameFolder) || !names.count(kPlayerPage)) return OutState::kOther;
  for (const std::string& name : names) {
    if (name == kGameJson || name == kGameFolder) continue;
    // A name the player lacks, say a notes.txt added by hand, marks the folder as not ours to
    // replace, so it is not deleted with an old export.
    if (access((player + "/" + name).c_str(), F_OK) != 0) return OutState::kOther;
  }
  return OutState::kEarlierExport;
}

// A new folder beside `out`, for building the site.
std::optional<std::string> MakeStagingFolder(const std::string& out) {
  // Being beside `out` normally keeps both on one file system, which rename needs. mkdtemp
  // overwrites the six X characters in place.
  std::string pattern = out + ".export-XXXXXX";
  if (!mkdtemp(pattern.data())) return std::nullopt;
  // mkdtemp creates the folder for its owner alone, but it becomes the site's top folder, which a
  // web server may have to read as another user.
  chmod(pattern.c_str(), 0755);
  return pattern;
}

}  // namespace

std::string FindWebPlayer() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("VELQUORIN_WEB_PLAYER"); env && *env) return env;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "web/player";
  // Goes up from the program's own folder: /opt/v/bin/velquorin leads to /opt/v/web/player.
  return (self.parent_path().parent_path() / "web" / "player").string();
}

WebExportResult ExportWeb(const WebExportRequest& request) {
  WebExportResult result;
  // Returns the result with the notes gathered so far, so the caller can still show them.
  auto fail = [&](std::string why) {
    result.failure = std::move(why);
    return result;
  };
  struct stat st {};
  if (stat((request.player_dir + "/" + kPlayerPage).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail("no web player in " + request.player_dir + ": build it with scripts/build-web.sh (or set " +
                "VELQUORIN_WEB_PLAYER to its folder)");
  if (stat(request.game_dir.c_str(), &st) != 0)
    return fail("cannot read the game folder " + request.game_dir + ": " + Errno());
  if (!S_ISDIR(st.st_mode)) return fail("the game folder " + request.game_dir + " is not a folder");
  if (access(request.game_dir.c_str(), R_OK | X_OK) != 0)
    return fail("cannot read the game folder " + request.game_dir + ": " + Errno());

  // The site cannot be built inside what it copies.
  std::error_code ec;
  const std::string game = fs::canonical(request.game_dir, ec).string();
  // weakly_canonical accepts a path that does not exist yet, as a new export folder may not. The
  // slash added in the test below keeps "/g/a2" from counting as inside "/g/a".
  const std::string out = fs::weakly_canonical(request.out_dir, ec).string();
  if (!ec && (out == game || out.starts_with(game + "/")))
    return fail("the export folder " + request.out_dir + " is inside the game folder: choose one outside it");

  const OutState state = ExamineOut(request.out_dir, request.player_dir);
  if (state == OutState::kNotFolder) return fail(request.out_dir + " exists and is not a folder");
  if (state == OutState::kOther)
    return fail(request.out_dir + " exists and is not empty, nor an earlier export: choose a new folder");
  result.replaced_earlier = state == OutState::kEarlierExport;

  const std::optional<std::string> staging = MakeStagingFolder(request.out_dir);
  if (!staging) return fail("cannot create a folder beside " + request.out_dir + ": " + Errno());
  // Once the staging folder exists, failures must return through here, or the half-built site
  // would stay on disk.
  auto fail_staged = [&](std::string why) {
    std::error_code ec;
    fs::remove_all(*staging, ec);
    return fail(std::move(why));
  };
  if (std::string why = CopyPlayer(request.player_dir, *staging, 0); !why.empty()) return fail_staged(why);
  const std::string game_out = *staging + "/" + kGameFolder;
  // The player is copied first, so this fails if it brought a "game" entry of its own, and the two
  // never mix.
  if (mkdir(game_out.c_str(), 0755) != 0) return fail_staged("cannot create " + game_out + ": " + Errno());
  GameCopier copier(request.game_dir, &result);
  if (std::string why = copier.Copy(game_out); !why.empty()) return fail_staged(why);

  result.title = GameTitle(request.game_dir);
  if (result.title.empty()) {
    // filename() is empty for a path ending in a slash, which is why RunExportWebCommand strips
    // those.
    const std::string folder = fs::path(request.game_dir).lexically_normal().filename().string();
    result.title = SiteName(folder).value_or(Utf8FromSjis(folder));
  }
  // Written after the copy because it lists only what was really copied, with the sizes counted
  // then.
  if (!WriteWhole(*staging + "/" + kGameJson, GameJson(result.title, copier.files)))
    return fail_staged("cannot write " + std::string(kGameJson) + ": " + Errno());

  // Into place: the earlier export goes only once the new one is whole.
  std::string old;
  if (state == OutState::kEarlierExport || state == OutState::kEmpty) {
    // For "site", staging might be "site.export-Ab12Cd" and the old folder
    // "site.export-Ab12Cd.old", so the old name is as distinct as the staging one.
    old = *staging + ".old";
    if (rename(request.out_dir.c_str(), old.c_str()) != 0)
      return fail_staged("cannot replace " + request.out_dir + ": " + Errno());
  }
  if (rename(staging->c_str(), request.out_dir.c_str()) != 0) {
    // Saved first, because the rename that puts the old folder back can overwrite errno.
    const std::string why = Errno();
    if (!old.empty() && rename(old.c_str(), request.out_dir.c_str()) != 0) {
    }
    return fail_staged("cannot move the export into " + request.out_dir + ": " + why);
  }
  if (!old.empty()) {
    std::error_code ec;
    // The new site is already in place, so an error while removing the old one does not fail the
    // export.
    fs::remove_all(old, ec);
  }
  // The totals cover the game's files only, without the player or game.json.
  for (const GameFile& f : copier.files) result.bytes += f.size;
  result.files = copier.files.size();
  result.ok = true;
  return result;
}

// Returns 0 when exported, 1 when the export failed and 2 for wrong usage. A path starting with
// '-' is taken for an option and refused.
int RunExportWebCommand(const std::vector<std::string>& args) {
  const bool usable = args.size() == 2 && std::all_of(args.begin(), args.end(),
                                                      [](const std::string& a) { return !a.empty() && a[0] != '-'; });
  if (!usable) {
    std::fputs("velquorin: usage: velquorin --export-web GAME_DIR OUT_DIR\n", stderr);
    return 2;
  }
  std::error_code ec;
  WebExportRequest request;
  request.game_dir = fs::absolute(args[0], ec).lexically_normal().string();
  // Trailing slashes are stripped next because the staging suffix is appended to this text:
  // "site/" would put the staging folder inside "site" instead of beside it.
  request.out_dir = fs::absolute(args[1], ec).lexically_normal().string();
  while (request.out_dir.size() > 1 && request.out_dir.back() == '/') request.out_dir.pop_back();
  while (request.game_dir.size() > 1 && request.game_dir.back() == '/') request.game_dir.pop_back();
  request.player_dir = fs::absolute(FindWebPlayer(), ec).lexically_normal().string();
  const WebExportResult result = ExportWeb(request);
  // Printed before the outcome is checked, so a failed export also shows what had been left out by
  // then.
  for (const std::string& note : result.notes) std::fprintf(stderr, "velquorin: %s\n", note.c_str());
  if (!result.ok) {
    std::fprintf(stderr, "velquorin: %s\n", result.failure.c_str());
    return 1;
  }
  std::fprintf(stderr, "velquorin: exported \"%s\" (%llu files, %llu bytes) to %s%s\n", result.title.c_str(),
               static_cast<unsigned long long>(result.files), static_cast<unsigned long long>(result.bytes),
               request.out_dir.c_str(), result.replaced_earlier ? ", replacing the earlier export" : "");
  return 0;
}

}  // namespace velq
