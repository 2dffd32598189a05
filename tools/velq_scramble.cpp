// velq_scramble: packs a game's numbered script files into one scrambled
// script file, and unpacks a scrambled file back into plain text.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/script_keys.h"
#include "platform/files.h"

namespace {

constexpr const char* kUsage =
    "usage: velq_scramble --sec FOLDER [OUTPUT]     pack FOLDER/0.txt..99.txt into velq_sec.dat (five-byte key)\n"
    "       velq_scramble --src FOLDER [OUTPUT]     pack them into velqsrc.dat (one-byte key)\n"
    "       velq_scramble --descramble FILE OUTPUT  unpack a scrambled file into one text file; the key\n"
    "                                               follows the file's name (velq_sec.dat: five-byte)\n"
    "       velq_scramble --help\n"
    "OUTPUT defaults to FOLDER/velq_sec.dat or FOLDER/velqsrc.dat. The numbered files are read as the\n"
    "game reads them: in order, gaps allowed, CR LF as LF, each file ending a line.\n";

// Flushing before the test brings out errors still held in the buffer. A failed open also ends
// here as false, because the stream stays in its failed state.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// The script as the game would load it from the numbered files, without
// the line feed the loader itself adds after a scrambled file.
// A file longer than the capacity is refused by the reader: `*too_long`.
bool ReadNumberedFiles(const std::string& folder, std::string* script, bool* too_long) {
  bool any = false;
  for (int n = 0; n <= 99; ++n) {
    // A number with no resolved path leaves `why` at not found, so it counts as a gap and not as a
    // file that is too long.
    auto path = velq::ResolvePath(std::to_string(n) + ".txt", folder);
    velq::FileError why = velq::FileError::kNotFound;
    auto text = path ? velq::ReadBoundedText(*path, velq::kScriptCapacity, &why) : std::nullopt;
    *too_long = *too_long || (!text && why == velq::FileError::kTooLarge);
    // An oversized file is skipped like a gap and the loop goes on, so the result can be true
    // while `*too_long` is set. Callers must check both.
    if (!text) continue;
    any = true;
    *script += *text;
    *script += '\n';
  }
  // Removes only the line feed added after the last file: 0.txt holding "a" and 2.txt holding "b"
  // give "a\nb".
  if (any) script->pop_back();
  return any;
}

// Compares only the part after the last slash, with ASCII capitals lowered, so "out/VELQ_SEC.DAT"
// matches. Every other name selects the one-byte key.
bool IsFiveByteName(std::string path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name == velq::kScrambledFile5;
}

int Pack(const std::string& folder, bool five, std::string output) {
  std::string script;
  bool too_long = false;
  // When the only file found is too long, nothing was read either. The second condition lets that
  // case fall through to the message about length.
  if (!ReadNumberedFiles(folder, &script, &too_long) && !too_long) {
    std::fprintf(stderr, "velq_scramble: no numbered script files (0.txt..99.txt) in %s\n", folder.c_str());
    return 1;
  }
  if (too_long) {
    std::fprintf(stderr, "velq_scramble: the script is too long (one file alone is over %u bytes)\n",
                 velq::kScriptCapacity);
    return 1;
  }
  // Checks the joined script, since files that each fit can be too long together. The sum leaves
  // room for the line feed the loader adds, and the result must still be below the capacity: a
  // script of capacity - 2 bytes passes, one of capacity - 1 is refused.
  if (script.size() + 1 >= velq::kScriptCapacity) {
    std::fprintf(stderr, "velq_scramble: the script is too long (%zu bytes; the game holds %u)\n", script.size(),
                 velq::kScriptCapacity - 2);
    return 1;
  }
  if (output.empty()) output = folder + "/" + (five ? velq::kScrambledFile5 : velq::kScrambledFile1);
  // Scrambles `script` in place, so the length check and anything else that needs the plain text
  // must come before this.
  velq::ApplyScramble(script, five);
  if (!WriteBytes(output, script)) {
    std::fprintf(stderr, "velq_scramble: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}

// Undoes Pack with the same ApplyScramble call. The key is chosen from the input's name alone, so
// a file packed with --sec under another OUTPUT name must get its standard name back before it is
// unpacked.
int Unpack(const std::string& input, const std::string& output) {
  auto read = velq::ReadBoundedFile(input, velq::kScriptCapacity);
  if (!read) {
    std::fprintf(stderr, "velq_scramble: cannot read %s\n", input.c_str());
    return 1;
  }
  std::string bytes(read->begin(), read->end());
  velq::ApplyScramble(bytes, IsFiveByteName(input));
  if (!WriteBytes(output, bytes)) {
    std::fprintf(stderr, "velq_scramble: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Returns 0 on success, 1 when packing or unpacking fails and 2 when the arguments fit no form.
// Requested help goes to stdout, while the usage text after a wrong call goes to stderr.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A missing OUTPUT is passed on as an empty string, which Pack replaces with the default name
  // inside the folder.
  if ((args.size() == 2 || args.size() == 3) && (args[0] == "--sec" || args[0] == "--src"))
    return Pack(args[1], args[0] == "--sec", args.size() == 3 ? args[2] : "");
  if (args.size() == 3 && args[0] == "--descramble") return Unpack(args[1], args[2]);
  std::fputs(kUsage, stderr);
  return 2;
}
