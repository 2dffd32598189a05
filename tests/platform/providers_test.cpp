// The built-in picture and archive providers on generated files.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/media_writer.h"
#include "platform/plugins.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;
using media::RgbPicture;

// The span does not own the bytes, so the string must outlive it. A temporary is fine only within
// the same full expression.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Red left half, blue right half, a green top-left pixel.
RgbPicture TwoHalves() {
  RgbPicture p(16, 8, 0xFF0000);
  p.FillRect(8, 0, 8, 8, 0x0000FF);
  p.Set(0, 0, 0x00FF00);
  return p;
}

// Blue, green, red at (x, y) counted from the top of a 24-bit picture.
uint32_t At(const DecodedPicture& p, int x, int y) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16, while
  // 16 pixels take exactly 48.
  const size_t stride = ((p.width * 3 + 3) / 4) * 4;
  // Rows are stored from the bottom up, so y = 0 is the last one: with a height of 8 it starts at
  // 7 * stride.
  const uint8_t* px = p.pixels.data() + stride * (p.height - 1 - y) + x * 3;
  return uint32_t{px[2]} << 16 | uint32_t{px[1]} << 8 | px[0];
}

// JPEG does not give back exact colours, so each of the three channels may differ by up to 24.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
  return true;
}

TEST(PictureProviders, DecodeEachFormatBottomUpByContent) {
  const RgbPicture picture = TwoHalves();
  for (const std::string& file : {media::EncodePng(picture), media::EncodeJpeg(picture, 100)}) {
    std::optional<DecodedPicture> d = DecodePicture(Bytes(file));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width, 16);
    EXPECT_EQ(d->height, 8);
    EXPECT_EQ(d->bits_per_pixel, 24);
    // Both sampled points lie inside a half, away from the colour edge at x = 8 and from the green
    // corner, where JPEG would blur.
    EXPECT_TRUE(Near(At(*d, 12, 4), 0x0000FF)) << std::hex << At(*d, 12, 4);
    EXPECT_TRUE(Near(At(*d, 3, 6), 0xFF0000)) << std::hex << At(*d, 3, 6);
  }
  // PNG is lossless, so the single corner pixel can be compared exactly; it also proves which way
  // up the rows are.
  EXPECT_EQ(At(*DecodePicture(Bytes(media::EncodePng(picture))), 0, 0), 0x00FF00u);
}

TEST(PictureProviders, GifGivesItsFirstFrameWithPalette) {
  // 5x3: index 1 everywhere but the top-left pixel (2); the second frame is
  // all 3 and must not show.
  std::vector<uint8_t> first(15, 1), second(15, 3);
  first[0] = 2;
  const std::string gif = media::EncodeGif(5, 3, first, {0x000000, 0x102030, 0xA0B0C0, 0xFFFFFF}, second);
  std::optional<DecodedPicture> d = DecodePicture(Bytes(gif));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->bits_per_pixel, 8);
  EXPECT_EQ(d->palette[1], 0x102030u);
  const size_t stride = 8;                  // 5 bytes padded to 4
  EXPECT_EQ(d->pixels[stride * 2 + 0], 2);  // top row is the last in memory
  EXPECT_EQ(d->pixels[stride * 0 + 4], 1);
}

// Sets a big-endian or little-endian 16/32-bit field in place.
void Put(std::string& s, size_t at, uint32_t v, int bytes, bool big) {
  // For example 60000 is 0xEA60: in two bytes, big-endian writes EA 60 and little-endian writes 60
  // EA.
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * (big ? bytes - 1 - i : i)));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit with the reflected polynomial.
uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : bytes) {
    crc ^= c;
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied only when a 1 is shifted out.
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

TEST(PictureProviders, HugeDamagedAndForeignFilesAreRefused) {
  const RgbPicture picture = TwoHalves();
  std::string png = media::EncodePng(picture);
  Put(png, 16, 60000, 4, true);  // IHDR width and height, then its CRC
  Put(png, 20, 60000, 4, true);
  // The CRC covers the chunk type at offset 12 and the 13 data bytes after it, 17 in all. Without
  // a matching one the file could be refused for its checksum, and the size would go untested.
  Put(png, 29, Crc32(std::string_view(png).substr(12, 17)), 4, true);
  std::string jpeg = media::EncodeJpeg(picture);
  const size_t sof = jpeg.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // After the two marker bytes come a two-byte length and one byte of precision, so the height is
  // at +5 and the width at +7.
  Put(jpeg, sof + 5, 60000, 2, true);
  Put(jpeg, sof + 7, 60000, 2, true);
  std::string gif = media::EncodeGif(5, 3, std::vector<uint8_t>(15, 1), {0});
  // The screen width and height follow the six-byte signature and are little-endian, unlike the
  // fields of the other two formats.
  Put(gif, 6, 60000, 2, false);
  Put(gif, 8, 60000, 2, false);
  const std::string good_png = media::EncodePng(picture);
  for (const std::string& bad : {png, jpeg, gif, good_png.substr(0, good_png.size() / 2),
                                 media::EncodeJpeg(picture).substr(0, 40), std::string("BM\0\0", 4), std::string()})
    EXPECT_FALSE(DecodePicture(Bytes(bad)));
}

class ArchiveProviders : public ::testing::Test {
 protected:
  TempGame dir_;
  std::string Write(const std::string& name, const std::string& bytes) {
    dir_.WriteBytes(name, bytes);
    return (dir_.dir() / name).string();
  }
  std::string Out() const { return (dir_.dir() / "out.bin").string(); }
};

TEST_F(ArchiveProviders, FindMembersIgnoringCaseAndSeparatorInEachFormat) {
  const media::Members members{{"Pics/Red.PNG", "red"}, {"other.txt", "other"}};
  for (const std::string format : {"zip", "7zip", "ustar", "lzh"}) {
    const std::string bytes = format == "lzh" ? media::EncodeLzh(members) : media::EncodeArchive(format, members);
    const std::string path = Write("a." + format, bytes);
    // The request differs from the stored "Pics/Red.PNG" in both case and separator.
    EXPECT_EQ(ExtractArchiveMember(path, "pics\\red.png", Out()), ArchiveResult::kExtracted) << format;
    EXPECT_EQ(dir_.ReadBytes("out.bin"), "red") << format;
    EXPECT_EQ(ExtractArchiveMember(path, "pics/missing.png", Out()), ArchiveResult::kNotFound) << format;
    EXPECT_TRUE(ArchiveHasMember(Bytes(bytes), "PICS/RED.png")) << format;
  }
}

TEST_F(ArchiveProviders, UnreadableAndOversizedArchivesFailWithoutLeavingFiles) {
  EXPECT_EQ(ExtractArchiveMember(Write("junk.zip", "PK\3\4 this is no archive"), "x", Out()),
            ArchiveResult::kUnreadable);
  EXPECT_EQ(ExtractArchiveMember((dir_.dir() / "none.zip").string(), "x", Out()), ArchiveResult::kUnreadable);
  EXPECT_EQ(ExtractArchiveMember(dir_.dir().string(), "x", Out()), ArchiveResult::kUnreadable);
  // A zip bomb: one member of zeros, larger than any member we write out.
  std::string bomb;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // The archive is written into the string through this callback; returning n tells libarchive
  // that the whole block was taken.
  archive_write_open(
      a, &bomb, nullptr,
      [](archive*, void* out, const void* b, size_t n) -> la_ssize_t {
        static_cast<std::string*>(out)->append(static_cast<const char*>(b), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, "zeros.bin");
  archive_entry_set_filetype(entry, AE_IFREG);
  // One MiB above the largest member that may be written out.
  const int64_t size = kMaxArchiveMemberBytes + (1 << 20);
  archive_entry_set_size(entry, size);
  archive_write_header(a, entry);
  const std::vector<char> zeros(1 << 20);
  for (int64_t done = 0; done < size; done += zeros.size()) archive_write_data(a, zeros.data(), zeros.size());
  archive_entry_free(entry);
  // Freeing also closes the archive, which writes the zip's central directory. Before this call
  // the string does not yet hold a complete file.
  archive_write_free(a);
  // Zeros compress so well that the file itself stays small, so it is the unpacked size that
  // exceeds the limit.
  ASSERT_LT(bomb.size(), size_t{8} << 20);
  EXPECT_EQ(ExtractArchiveMember(Write("bomb.zip", bomb), "zeros.bin", Out()), ArchiveResult::kTooLarge);
  // Nothing partly written may remain at the destination after a refusal.
  EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(ArchiveProviders, TheDestinationIsReplacedAndALinkThereIsNotFollowed) {
  const std::string path = Write("a.zip", media::EncodeArchive("zip", {{"x.txt", "new"}}));
  Write("victim.txt", "keep");
  // Writing through this link would overwrite victim.txt. The link itself must be replaced by a
  // regular file.
  fs::create_symlink(dir_.dir() / "victim.txt", Out());
  EXPECT_EQ(ExtractArchiveMember(path, "x.txt", Out()), ArchiveResult::kExtracted);
  EXPECT_EQ(dir_.ReadBytes("victim.txt"), "keep");
  EXPECT_EQ(dir_.ReadBytes("out.bin"), "new");
  EXPECT_FALSE(fs::is_symlink(Out()));
}

}  // namespace
}  // namespace velq::test
