#include "sound/sound_files.h"

#include "core/engine.h"
#include "core/fatal.h"
#include "graphics/plugins.h"

namespace velq {
namespace {

[[noreturn]] void MissingFile(Engine& e, std::string_view name) {
  FatalError(e, Sjis("ロードエラー"), FormatMessage(Sjis("ファイル%sを開けません。"), name));
}

}  // namespace

void TraceSound(Engine& e, std::string_view channel, std::string_view action, std::string_view name) {
  std::string line(channel);
  line.append(" ").append(action).append(" ").append(name);
  e.platform.Trace("sound", line);
}

std::string FindSoundFile(Engine& e, std::string_view name, SoundTempFile& temp) {
  if (auto path = ResolvePath(name)) {
    temp = SoundTempFile{};
    return *path;
  }
  std::string unpacked(name);
  if (!FetchFromArchive(e, &unpacked)) MissingFile(e, name);
  temp = SoundTempFile{unpacked, true};
  return unpacked;
}

// Only the file's own name counts: a dot in a folder above it (a game kept
// in "v1.2/") says nothing about the file's kind.
std::string SoundExtension(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = file.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(file.substr(dot + 1));
}

std::optional<std::string> ConvertWithPlugin(Engine& e, const std::string& path, std::string_view extension,
                                             std::string_view name, NativeSound kind, SoundTempFile& temp) {
  const std::string* found = nullptr;
  for (const std::string& entry : e.sound.sound_plugins) {
    // An entry without "|" names a library for files without an extension.
    const size_t bar = entry.find('|');
    const std::string_view ext =
        bar == std::string::npos ? std::string_view() : std::string_view(entry).substr(bar + 1);
    if (ext == extension) {
      found = &entry;
      break;
    }
  }
  if (!found) MissingFile(e, name);
  // No library from a game folder is ever loaded: the conversion the
  // plug-in stood for is done by our own decoders. A MIDI file cannot be
  // made from recorded sound, so a MIDI plug-in is unusable (as one
  // without its export would be: nothing plays).
  if (kind == NativeSound::kMidi) {
    Diagnostic(Utf8FromSjis(name) + ": a sound plug-in cannot make a MIDI piece here; it is not played");
    return std::nullopt;
  }
  if (e.shell.temp_dir.empty()) return std::nullopt;  // nowhere private to write it
  const std::string output = e.shell.temp_dir + "Velqtmp.wav";
  if (!e.platform.Audio().ConvertToWave(path, output)) return std::nullopt;
  ReleaseTempFile(temp);
  temp = SoundTempFile{output, true};
  return output;
}

void ReleaseTempFile(SoundTempFile& temp) {
  // Our own files are in the private temporary directory, which a name's
  // lookup in the game folder never reaches: they go by their folder.
  if (temp.owned) {
    const size_t slash = temp.path.rfind('/');
    DeleteFile(temp.path.substr(slash + 1), temp.path.substr(0, slash + 1));
  }
  temp = SoundTempFile{};
}

}  // namespace velq
