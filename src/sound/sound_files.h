// What the channels share: finding a sound file, converting one with a
// registered sound plug-in, and the transcript line of a start or stop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sound/sound_state.h"

namespace velq {

struct Engine;

// `sound: <channel> <action> <name>`.
void TraceSound(Engine& e, std::string_view channel, std::string_view action, std::string_view name);

// The file named `name` on disk (the channel's temporary flag cleared), or
// unpacked from an archive (the channel's temporary file then). Neither:
// the run ends with "ファイル%sを開けません。".
std::string FindSoundFile(Engine& e, std::string_view name, SoundTempFile& temp);

// The text after the first "." of the file name's last part (empty when
// there is none): "a.b.mid" has "b.mid".
std::string SoundExtension(std::string_view name);

enum class NativeSound { kMidi, kWave };

// Converts `path` (extension `extension`) with the first sound plug-in
// registered for exactly that extension into "Velqtmp.mid" or
// "Velqtmp.wav" in the temporary directory, which becomes the channel's
// temporary file. No registration: the run ends with the missing-file
// message for `name`. Nothing when the conversion fails (nothing plays).
std::optional<std::string> ConvertWithPlugin(Engine& e, const std::string& path, std::string_view extension,
                                             std::string_view name, NativeSound kind, SoundTempFile& temp);

// Deletes the channel's temporary file when it owns one; clears the record.
void ReleaseTempFile(SoundTempFile& temp);

}  // namespace velq
