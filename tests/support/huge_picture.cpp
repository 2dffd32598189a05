/*
 * Encodes a single-colour RGB picture into a string with libpng, which hands its output piece by
 * piece to a callback that appends it; one prepared row serves for the whole height.
 */
#include "support/huge_picture.h"

#include <png.h>

#include <vector>

namespace velq::test {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush, yet it must be passed: given a null pointer, libpng uses its default flush,
// which takes the io pointer for a FILE*.
void Flush(png_structp) {}

}  // namespace

std::string UniformPng(int width, int height, uint32_t rgb) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error further down jumps back here, and the caller gets an empty string.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  for (size_t x = 0; x < row.size(); x += 3)
    row[x] = static_cast<png_byte>(rgb >> 16), row[x + 1] = static_cast<png_byte>(rgb >> 8),
    row[x + 2] = static_cast<png_byte>(rgb);
  for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace velq::test
