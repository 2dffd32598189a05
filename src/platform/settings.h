// The per-user settings store behind `getreg`, and INI files behind
// `getini`. Both give the empty string when nothing is found.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace velq {

// `key` is a backslash path below the per-user root ("Software\Maker\Game"),
// `value` a value name (empty: the key's default value). On Linux the store
// is $XDG_CONFIG_HOME/velquorin/registry.ini (else ~/.config/...), whose
// section names are the key paths. Values longer than 255 bytes read as "".
std::string ReadRegistryString(std::string_view key, std::string_view value);

// One value of the store: its name and its text, in UTF-8 (the file's own
// encoding), neither holding a line break.
using RegistryValue = std::pair<std::string_view, std::string_view>;

// Sets `values` below `key` (a UTF-8 key path) in registry.ini in one
// atomic replacement, creating the folder and the file when missing. The
// rest of the file stays byte for byte: other sections, comments, line
// ends. A registry.ini that is a symbolic link stays one: the file it
// leads to is replaced (its temporary beside it). False, with the file
// untouched, when it cannot be read (too large, not a regular file, a link
// that leads nowhere or loops) or written, or a value holds a line break.
bool WriteRegistryStrings(std::string_view key, std::span<const RegistryValue> values);

// The edit behind it, on the file's text: each value's line in the first
// section for `key` is replaced (the first line of that name), a missing one
// is added after the section's last entry, a missing section at the end.
// A last line that a line is added after gets the file's line end (a lone
// CR there, a CR LF cut short, becomes CR LF). Editing again with the same
// values changes nothing.
std::string WithRegistryValues(std::string_view text, std::string_view key, std::span<const RegistryValue> values);

// The reading behind ReadRegistryString, on the file's text (UTF-8 in and
// out, no length limit): the value's text, or nothing when it is missing.
std::optional<std::string> FindRegistryValue(std::string_view text, std::string_view key, std::string_view value);

// Entry `key` of section `[section]` of INI file `file`; a name without a
// folder is looked up in the game folder, then in the per-user folder.
// At most 255 bytes are returned.
std::string ReadIniString(std::string_view file, std::string_view section, std::string_view key);

}  // namespace velq
