// PNG, JPEG and GIF decoded into the engine's bottom-up layout.
#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/plugins.h"

namespace velq {
namespace {

// Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
// = 3 words, 12 bytes.
size_t StrideOf(int32_t width, int32_t bits) {
  return ((static_cast<size_t>(bits) * static_cast<size_t>(width) + 31) / 32) * 4;
}

// Makes room for a picture of this size, or refuses one too large; throws
// std::bad_alloc for one that needs more than `memory_bytes`.
bool Allocate(DecodedPicture& out, int64_t width, int64_t height, int32_t bits, size_t memory_bytes) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  const size_t bytes = StrideOf(static_cast<int32_t>(width), bits) * static_cast<size_t>(height);
  if (bytes > kMaxPictureBytes) return false;
  if (bytes > memory_bytes) throw std::bad_alloc();
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.bits_per_pixel = bits;
  out.pixels.resize(bytes);  // zero already: see ZeroedAllocator
  return true;
}

// Row 0 from the top is the last one in memory: with a height of 480 it starts 479 strides in.
// Needs the size set by Allocate and 0 <= y < height.
uint8_t* RowFromTop(DecodedPicture& p, int32_t y) {
  return p.pixels.data() + StrideOf(p.width, p.bits_per_pixel) * static_cast<size_t>(p.height - 1 - y);
}

// Frees what libpng holds for a picture however its reading ends (a
// finished read has freed it already, which png_image_free allows).
struct PngImage {
  png_image image;
  PngImage() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image); }
};

std::optional<DecodedPicture> DecodePng(std::span<const uint8_t> bytes, size_t memory_bytes) {
  PngImage png;
  png_image& image = png.image;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // Transparency is the tag's business: the colour of every pixel is kept,
  // whatever its alpha.
  image.format = PNG_FORMAT_BGR;
  DecodedPicture out;
  if (!Allocate(out, image.width, image.height, 24, memory_bytes)) return std::nullopt;
  // A negative stride makes libpng put the first row at the end of the
  // buffer: bottom-up, as the engine keeps pictures.
  const auto stride = static_cast<png_int_32>(StrideOf(out.width, 24));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), -stride, nullptr)) return std::nullopt;
  return out;
}

// The manager must stay the first member: JpegFail gets only a pointer to it and casts that back
// to the whole struct.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

// libjpeg's own error_exit ends the process, and a replacement must not return to the library; the
// jump lands in DecodeJpegInto, which then reports failure.
[[noreturn]] void JpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}
// Keeps the library's messages off standard error.
void JpegQuiet(j_common_ptr) {}

// Everything between setjmp and the last libjpeg call is plain data, so the
// jump out of an error skips no destructor. Memory that runs out in our
// own allocation leaves as std::bad_alloc, after libjpeg has let go.
bool DecodeJpegInto(std::span<const uint8_t> bytes, DecodedPicture& out, size_t memory_bytes) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.output_message = JpegQuiet;
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  bool room = false;
  try {
    room = Allocate(out, info.image_width, info.image_height, 24, memory_bytes);
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  if (!room) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = RowFromTop(out, static_cast<int32_t>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<DecodedPicture> DecodeJpeg(std::span<const uint8_t> bytes, size_t memory_bytes) {
  DecodedPicture out;
  if (!DecodeJpegInto(bytes, out, memory_bytes)) return std::nullopt;
  return out;
}

struct GifSource {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

// Hands giflib the next bytes and returns how many there were, fewer at the end: with 10 bytes, 8
// of them used, a request for 5 gets 2. `at` never passes the size, so the subtraction cannot
// wrap.
int GifRead(GifFileType* gif, GifByteType* into, int wanted) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(wanted, 0)), source->bytes.size() - source->at);
  std::memcpy(into, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

// Closes the decoder on each way out of DecodeGif; the pointer is null when opening failed.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// Makes 256 entries whatever the map holds, so each 8-bit pixel value has a colour; those not
// given stay black. Red 255, green 128, blue 0 becomes 0x00FF8000.
void TakePalette(const ColorMapObject* map, DecodedPicture& out) {
  out.palette.assign(256, 0);
  if (!map) return;
  for (int i = 0; i < map->ColorCount && i < 256; ++i) {
    const GifColorType& c = map->Colors[i];
    out.palette[i] = (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
  }
}

// Reads the raster of the first image onto the canvas, which has the
// logical screen's size and its background colour; interlaced rows arrive
// in four passes.
bool ReadFirstFrame(GifFileType* gif, DecodedPicture& out) {
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0 || d.Width > kMaxPictureSide || d.Height > kMaxPictureSide) return false;
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  // The canvas row for each row in stream order. An interlaced frame 10 rows high gives 0, 8, 4,
  // 2, 6, 1, 3, 5, 7, 9.
  std::vector<int32_t> order;
  if (d.Interlace) {
    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int32_t y = first; y < d.Height; y += step) order.push_back(y);
  } else {
    for (int32_t y = 0; y < d.Height; ++y) order.push_back(y);
  }
  for (int32_t y : order) {
    // Rows are read even when they fall outside the canvas, because the next row follows in the
    // same compressed stream.
    if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) return false;
    const int32_t canvas_y = d.Top + y;
    if (canvas_y < 0 || canvas_y >= out.height) continue;
    uint8_t* row = RowFromTop(out, canvas_y);
    for (int32_t x = 0; x < d.Width; ++x)
      if (d.Left + x >= 0 && d.Left + x < out.width) row[d.Left + x] = line[x];
  }
  // The frame's own colour map goes before the one of the whole file.
  TakePalette(d.ColorMap ? d.ColorMap : gif->SColorMap, out);
  return true;
}

std::optional<DecodedPicture> DecodeGif(std::span<const uint8_t> bytes, size_t memory_bytes) {
  GifSource source{bytes};
  int error = 0;
  GifCloser closer{DGifOpen(&source, GifRead, &error)};
  GifFileType* gif = closer.gif;
  if (!gif) return std::nullopt;
  DecodedPicture out;
  if (!Allocate(out, gif->SWidth, gif->SHeight, 8, memory_bytes)) return std::nullopt;
  std::fill(out.pixels.begin(), out.pixels.end(), static_cast<uint8_t>(gif->SBackGroundColor));
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return std::nullopt;
    if (record == TERMINATE_RECORD_TYPE) return std::nullopt;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK || !ReadFirstFrame(gif, out)) return std::nullopt;
      return out;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return std::nullopt;
      while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return std::nullopt;
    }
  }
}

bool StartsWith(std::span<const uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

}  // namespace

std::optional<DecodedPicture> DecodePicture(std::span<const uint8_t> bytes, size_t memory_bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return DecodePng(bytes, memory_bytes);
  if (StartsWith(bytes, "\xff\xd8\xff")) return DecodeJpeg(bytes, memory_bytes);
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return DecodeGif(bytes, memory_bytes);
  return std::nullopt;
}

}  // namespace velq
