// The scramble keys of this build. The loader, the scrambling tool and the
// file log (which scrambles its strings with the one-byte key) must agree,
// so every user takes them from here.
#pragma once

#include <array>
#include <cstdint>

namespace velq {

// "velqsrc.dat" and the file log: every byte is XORed with this one.
inline constexpr uint8_t kScrambleKey1 = 0x5A;

// "velq_sec.dat": the byte at file offset i is XORed with key byte i mod 5.
inline constexpr std::array<uint8_t, 5> kScrambleKey5 = {0xA7, 0x3C, 0x91, 0x5E, 0xD2};

inline constexpr const char* kScrambledFile5 = "velq_sec.dat";
inline constexpr const char* kScrambledFile1 = "velqsrc.dat";

// XORs `bytes` in place with the five-byte key ("velq_sec.dat") or the
// one-byte key ("velqsrc.dat"), counting key positions from the first
// byte. The transformation is its own inverse.
template <typename Bytes>
void ApplyScramble(Bytes& bytes, bool five_byte_key) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t key = five_byte_key ? kScrambleKey5[i % kScrambleKey5.size()] : kScrambleKey1;
    bytes[i] = static_cast<typename Bytes::value_type>(static_cast<uint8_t>(bytes[i]) ^ key);
  }
}

}  // namespace velq
