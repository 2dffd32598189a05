// The per-user settings store behind `getreg`, and INI files behind
// `getini`. Both give the empty string when nothing is found.
#pragma once

#include <string>
#include <string_view>

namespace velq {

// `key` is a backslash path below the per-user root ("Software\Maker\Game"),
// `value` a value name (empty: the key's default value). On Linux the store
// is $XDG_CONFIG_HOME/velquorin/registry.ini (else ~/.config/...), whose
// section names are the key paths. Values longer than 255 bytes read as "".
std::string ReadRegistryString(std::string_view key, std::string_view value);

// Entry `key` of section `[section]` of INI file `file`; a name without a
// folder is looked up in the game folder, then in the per-user folder.
// At most 255 bytes are returned.
std::string ReadIniString(std::string_view file, std::string_view section, std::string_view key);

}  // namespace velq
