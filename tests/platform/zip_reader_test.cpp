// Our own ZIP reader: archives made by libarchive, and hand-made ones for
// what a real tool would never write (lies, damage, names that climb).
#include "platform/plugins/zip_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "media/media_writer.h"
#include "platform/plugins.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// The span only points into the string, so the string must outlive whatever reads the span. A
// temporary will do when the reading ends within the same full expression.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// ZIP fields go low byte first whatever the host's byte order: 0x0800 becomes 00 08. Bits above
// the sixteenth are dropped.
void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04, which the damage test spells
// "PK\3\4".
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// One member as a hand-made archive writes it; the fields a test lies in
// are its own to set.
struct RawMember {
  // With the defaults, {"a.txt", "aaaa"} is an honest stored member; a test that lies fills in the
  // later arguments.
  RawMember(std::string n, std::string d, bool deflated = false, bool utf8 = false,
            std::optional<uint32_t> bytes = std::nullopt, std::optional<uint32_t> crc = std::nullopt)
      : name(std::move(n)), data(std::move(d)), deflate(deflated), utf8_flag(utf8), said_bytes(bytes), said_crc(crc) {}
  std::string name;
  std::string data;
  bool deflate = false;
  bool utf8_flag = false;
  std::optional<uint32_t> said_bytes;  // the size the directory gives
  // Without a value MakeZip computes the real CRC of the data.
  std::optional<uint32_t> said_crc;
};

// Gives a raw deflate stream, as ZIP members hold it: the negative window bits leave out zlib's
// own header and trailer.
std::string Deflated(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound covers the worst case, so the single Z_FINISH call below has room to complete the
  // stream.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Grows two strings side by side, the local headers with their data and the central directory,
// then joins them and closes with the end record. Nothing is checked, so contradictory members are
// written as given.
std::string MakeZip(const std::vector<RawMember>& members) {
  std::string file, directory;
  for (const RawMember& m : members) {
    const std::string stored = m.deflate ? Deflated(m.data) : m.data;
    // ZIP takes the CRC over the unpacked bytes, so it comes from m.data and not from the deflated
    // form.
    const uint32_t crc = m.said_crc.value_or(
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), m.data.size())));
    const uint32_t size = m.said_bytes.value_or(static_cast<uint32_t>(m.data.size()));
    // Must be read before the local header is appended: the directory entry points at the header's
    // first byte.
    const uint32_t offset = static_cast<uint32_t>(file.size());
    // The 26 bytes that a local header and a directory entry share. Writing both through one
    // lambda puts a false size or CRC in both places alike.
    auto common = [&](std::string& s) {
      Put16(s, 20);
      Put16(s, m.utf8_flag ? 0x0800 : 0);
      Put16(s, m.deflate ? 8 : 0);
      Put32(s, 0);  // time and date
      Put32(s, crc);
      // The packed size is the true one even for a lying member, so a reader can still find where
      // the data ends.
      Put32(s, static_cast<uint32_t>(stored.size()));
      Put32(s, size);
      Put16(s, static_cast<uint32_t>(m.name.size()));
      Put16(s, 0);
    };
    Put32(file, 0x04034b50);
    common(file);
    file += m.name + stored;
    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    common(directory);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += m.name;
  }
  // Taken before the directory is appended, because the end record must say where the directory
  // starts.
  const uint32_t at = static_cast<uint32_t>(file.size());
  file += directory;
  Put32(file, 0x06054b50);
  Put32(file, 0);
  Put16(file, static_cast<uint32_t>(members.size()));
  Put16(file, static_cast<uint32_t>(members.size()));
  Put32(file, static_cast<uint32_t>(directory.size()));
  Put32(file, at);
  // A zero comment length makes the end record exactly the last 22 bytes, which the damage test
  // relies on when it counts back from the end.
  Put16(file, 0);
  return file;
}

// Opens, finds and unpacks in one go. When there is no archive or no member it returns a marker
// text and leaves *result alone, so callers preset a value that the expected outcome would have to
// replace.
std::string Extracted(const std::string& zip, std::string_view name, ZipResult* result = nullptr,
                      uint64_t limit = 1 << 20) {
  std::optional<ZipArchive> archive = ZipArchive::Open(ZipSourceFromMemory(Bytes(zip)));
  if (!archive) return "<no archive>";
  const ZipMember* member = archive->Find(name);
  if (!member) return "<no member>";
  std::vector<uint8_t> out;
  const ZipResult r = archive->ExtractToMemory(*member, limit, &out);
  if (result) *result = r;
  return std::string(out.begin(), out.end());
}

TEST(ZipReader, ReadsWhatLibarchiveWrites) {
  std::string big(300000, 'x');
  // Changes every seventh byte to a letter that varies with the position (a, h, o, ...), so
  // misplaced or repeated output would differ from the original.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  const std::string zip = media::EncodeArchive("zip", {{"Pics\\Red.PNG", "red"}, {"big.txt", big}, {"empty", ""}});
  EXPECT_EQ(Extracted(zip, "pics/red.png"), "red");
  EXPECT_EQ(Extracted(zip, "BIG.TXT"), big);
  // An empty string differs from the "<no member>" marker, so this also shows that the empty
  // member was found.
  EXPECT_EQ(Extracted(zip, "empty"), "");
  EXPECT_EQ(Extracted(zip, "missing"), "<no member>");
}

TEST(ZipReader, StoredAndDeflatedMembersAndTheirFaults) {
  const std::string text(5000, 'q');
  struct Case {
    RawMember member;
    ZipResult result;
  } cases[] = {
      {{"s.txt", "stored"}, ZipResult::kExtracted},
      {{"d.txt", text, true}, ZipResult::kExtracted},
      {{"crc.txt", "stored", false, false, std::nullopt, 1234}, ZipResult::kUnreadable},
      // Says it is smaller than it unpacks to: stopped as soon as it passes.
      {{"liar.txt", text, true, false, 100}, ZipResult::kUnreadable},
      // Says it is larger than the limit: refused before anything unpacks.
      {{"huge.txt", "x", false, false, 2u << 20}, ZipResult::kTooLarge},
  };
  for (const Case& c : cases) {
    // No case expects kStopped, so a lookup that never reaches the unpacking fails the comparison.
    ZipResult result = ZipResult::kStopped;
    const std::string out = Extracted(MakeZip({c.member}), c.member.name, &result);
    EXPECT_EQ(result, c.result) << c.member.name;
    if (c.result == ZipResult::kExtracted) {
      EXPECT_EQ(out, c.member.data) << c.member.name;
    }
  }
  // Unpacks to more than the caller allows while saying less is not a bomb
  // that gets through.
  ZipResult result = ZipResult::kStopped;
  // The member states its true size of 5000, over the 4000 allowed here, so the answer is
  // kTooLarge and not kUnreadable.
  Extracted(MakeZip({{"d.txt", text, true}}), "d.txt", &result, 4000);
  EXPECT_EQ(result, ZipResult::kTooLarge);
}

TEST(ZipReader, DamagedArchivesAreRefusedWhole) {
  const std::string good = MakeZip({{"a.txt", "aaaa"}, {"b.txt", "bbbb", true}});
  std::vector<std::string> bad{"", "PK\3\4 nothing", good.substr(0, good.size() - 1), good.substr(10)};
  std::string wrong_count = good;
  // Twelve from the end is byte 10 of the 22-byte end record: one of its two entry counts now says
  // 9 while the other still says 2.
  wrong_count[wrong_count.size() - 12] = 9;  // entries on this disk
  bad.push_back(wrong_count);
  std::string directory_past_end = good;
  // Byte 17 of the end record is the second byte of the directory's offset. 0x7F there adds 32512,
  // far beyond this tiny archive.
  directory_past_end[directory_past_end.size() - 5] = 0x7F;
  bad.push_back(directory_past_end);
  for (const std::string& bytes : bad) EXPECT_FALSE(ZipArchive::Open(ZipSourceFromMemory(Bytes(bytes))));
  // A member whose local header is gone cannot be unpacked, the rest can.
  std::string no_local = good;
  // The first member's header starts at offset 0, so this breaks its signature and leaves the
  // directory intact.
  no_local[0] = 'X';
  ZipResult result = ZipResult::kExtracted;
  Extracted(no_local, "a.txt", &result);
  EXPECT_EQ(result, ZipResult::kUnreadable);
  EXPECT_EQ(Extracted(no_local, "b.txt"), "bbbb");
}

TEST(ZipReader, MemberNamesBecomePathsThatStayInside) {
  struct Case {
    std::string stored;
    bool utf8_flag;
    std::optional<std::string> path;
  } cases[] = {
      {"a.txt", false, "a.txt"},
      {"dir\\sub/b.txt", false, "dir/sub/b.txt"},
      {"./x//y/./z", false, "x/y/z"},
      {"/etc/passwd", false, "etc/passwd"},
      {"../up.txt", false, std::nullopt},
      {"a/../../up.txt", false, std::nullopt},
      {"C:\\win.ini", false, std::nullopt},
      {"bad\x01name", false, "badname"},
      {"\x82\xA0.txt", false, "\xE3\x81\x82.txt"},  // あ in Shift-JIS
      {"\xE3\x81\x82.txt", true, "\xE3\x81\x82.txt"},
      {"", false, std::nullopt},
      {"./", false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Only the raw name and its encoding flag are filled in; the expected path, or nullopt for a
    // refusal, has to follow from these two.
    ZipMember m;
    m.stored_name = c.stored;
    m.utf8_name = c.utf8_flag;
    EXPECT_EQ(ZipMemberPath(m), c.path) << c.stored;
  }
}

TEST(ZipReader, UnpacksAWholeGameAndLeavesOutWhatItCannotUse) {
  TempGame dir;
  const std::string zip = MakeZip({{"game/", ""},
                                   {"game/0.txt", "script", true},
                                   {"game/bg\\a.bmp", "picture"},
                                   {"../evil.txt", "out"},
                                   {"game/crc.txt", "x", false, false, std::nullopt, 7}});
  dir.WriteBytes("g.zip", zip);
  fs::create_directory(dir.dir() / "out");
  std::optional<ZipArchive> archive = ZipArchive::Open(ZipSourceFromMemory(Bytes(zip)));
  ASSERT_TRUE(archive);
  ZipUnpackReport report;
  // Skipped members do not make the call fail. The "game/" entry counts neither as written nor as
  // skipped, which leaves two of each.
  EXPECT_TRUE(ZipUnpackAll(*archive, (dir.dir() / "out").string() + "/", 1 << 20, &report));
  EXPECT_EQ(report.written, 2u);
  EXPECT_EQ(report.skipped, 2u);
  EXPECT_EQ(report.first_skipped, "../evil.txt");
  EXPECT_EQ(dir.ReadBytes("out/game/0.txt"), "script");
  EXPECT_EQ(dir.ReadBytes("out/game/bg/a.bmp"), "picture");
  EXPECT_FALSE(fs::exists(dir.dir() / "evil.txt"));
  EXPECT_FALSE(fs::exists(dir.dir() / "out/game/crc.txt"));
  // All of it together past the limit stops the unpacking.
  ZipUnpackReport small;
  // "script" and "picture" each fit in 8 bytes, but their 6 + 7 = 13 do not, so the limit has to
  // be counted across members.
  EXPECT_FALSE(ZipUnpackAll(*archive, (dir.dir() / "out").string() + "/", 8, &small));
}

// The archive lookups of both players (libarchive) find members in the
// archives these tests make as the reader compares names.
TEST(ZipReader, TheProviderLookupsReadFromAFile) {
  TempGame dir;
  dir.WriteBytes("a.zip", MakeZip({{"Pics/Red.PNG", "red", true}}));
  const std::string path = (dir.dir() / "a.zip").string(), out = (dir.dir() / "out.bin").string();
  EXPECT_EQ(ExtractArchiveMember(path, "pics\\red.png", out), ArchiveResult::kExtracted);
  EXPECT_EQ(dir.ReadBytes("out.bin"), "red");
  EXPECT_EQ(ExtractArchiveMember(path, "nope", out), ArchiveResult::kNotFound);
  EXPECT_EQ(ExtractArchiveMember(dir.dir().string(), "x", out), ArchiveResult::kUnreadable);
  EXPECT_TRUE(ArchiveFileHasMember(path, "PICS/RED.PNG"));
  // The whole path is compared: a bare file name does not find a member inside a folder.
  EXPECT_FALSE(ArchiveFileHasMember(path, "red.png"));
  EXPECT_TRUE(ArchiveHasMember(Bytes(dir.ReadBytes("a.zip")), "pics/red.png"));
}

}  // namespace
}  // namespace velq::test
