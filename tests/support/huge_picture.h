// Pictures far larger decoded than on disk, as a hostile game ships them.
#pragma once

#include <cstdint>
#include <string>

namespace velq::test {

// The bytes of a PNG of one colour (0xRRGGBB), written row by row so that
// a picture of hundreds of megabytes decoded never stands whole in memory.
std::string UniformPng(int width, int height, uint32_t rgb);

}  // namespace velq::test
