// Our CP932 table against this machine's glibc iconv, which the desktop
// converts with: every CP932 character both ways, every code point, and
// the bytes that are no character or are cut short, in both directions.
// Any difference means the web player would read or write a game's text
// differently from the desktop.
#include "platform/common/cp932_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace velq {
namespace {

// Runs the same bytes through glibc's iconv and through Cp932TableConverter and requires equal
// results. Outcome is the common form of both: the bytes written, the input offset where
// conversion stopped, and the error number, 0 when all was converted. IconvReference and
// TableConvert each fill one, and the defaulted comparison covers all three fields. The inputs
// come from families, functions that pass every string they build to a callback, so millions of
// inputs need not be held at once.
struct Outcome {
  std::string out;
  size_t at = 0;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

// glibc's conversion, in the contract of Cp932TableConverter's.
class IconvReference {
 public:
  // iconv_open reports failure as the value -1, which ok() tests; the destructor must not close
  // that value.
  IconvReference(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvReference() {
    if (ok()) iconv_close(cd_);
  }
  // The destructor closes the descriptor, so a copy would close it twice.
  IconvReference(const IconvReference&) = delete;
  IconvReference& operator=(const IconvReference&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  Outcome Convert(const std::string& in) {
    Outcome o;
    // iconv takes a non-const pointer but only moves it along; the input bytes are not written.
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    // Large enough that a full buffer never stops the conversion: a CP932 byte becomes at most
    // three bytes of UTF-8, and the other direction does not grow. The 16 leave room for an empty
    // input.
    std::string buffer(in.size() * 4 + 16, '\0');
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) o.error = errno;
    // Puts the descriptor back in its initial state, since the next input uses it again even after
    // an error. It comes after errno was saved, as this call could change it.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv lowers src_left by what it consumed. For "ab" and a lone lead byte 0x82, one byte is
    // left of three, so the stop is at 2.
    o.at = in.size() - src_left;
    o.out.assign(buffer.data(), dst - buffer.data());
    return o;
  }

 private:
  iconv_t cd_;
};

Outcome TableConvert(const Cp932TableConverter& converter, const std::string& in) {
  Outcome o;
  o.error = converter.ConvertUntilError(in, &o.at, &o.out);
  return o;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (const unsigned char b : bytes) s += std::string{kDigits[b >> 4], kDigits[b & 15], ' '};
  return s;
}

// Written by hand so that the inputs depend on neither converter under test. U+3042 takes the
// third branch and gives E3 81 82. Surrogates are not checked here, so callers leave them out.
std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    s += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    s += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
          static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  return s;
}

// Appending byte by byte keeps zero bytes, which a string made from a C literal would end at.
std::string Bytes(std::initializer_list<unsigned> list) {
  std::string s;
  for (const unsigned b : list) s += static_cast<char>(b);
  return s;
}

// Calls `each` with every input of a family.
using Family = std::function<void(const std::function<void(const std::string&)>& each)>;

// Trailing bytes that probe every class a decoder tells apart.
const unsigned kProbes[] = {0x00, 0x20, 0x3F, 0x40, 0x7E, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                            0xA0, 0xBF, 0xC0, 0xDF, 0xE0, 0xF4, 0xFC, 0xFD, 0xFF};

TEST(Cp932TableTest, ConvertsAsGlibcDoesForEveryCharacterAndEveryBadSequence) {
  struct Case {
    const char* name;
    const char* to;
    const char* from;
    Family inputs;
  } cases[] = {
      {"every byte and byte pair", "UTF-8", "CP932",
       [](auto each) {
         // 256 single bytes and 65536 pairs: a lone lead byte must be reported as cut short, and a
         // pair that is no character as invalid, at the same offset as glibc.
         for (unsigned a = 0; a < 256; ++a) {
           each(Bytes({a}));
           for (unsigned b = 0; b < 256; ++b) each(Bytes({a, b}));
         }
       }},
      {"a pair cut short after text, and a lead before a lead", "UTF-8", "CP932",
       [](auto each) {
         for (unsigned a = 0x80; a < 256; ++a) {
           each("ab" + Bytes({a}));
           each(Bytes({0x82, 0xA0, a}));
           for (const unsigned p : kProbes) each(Bytes({a, a, p}));
         }
       }},
      {"every byte pair in one text, invalid ones stopping it", "UTF-8", "CP932",
       [](auto each) {
         std::string text;
         for (unsigned a = 0x81; a <= 0xFC; ++a)
           for (unsigned b = 0x40; b <= 0xFC; ++b) text += Bytes({a, b});
         // Pairs are two bytes and 4096 is even, so each start falls between pairs. Every piece
         // runs to the end of the text, and the comparison covers it up to the first invalid pair.
         for (size_t at = 0; at < text.size(); at += 4096) each(text.substr(at));
       }},
      {"every code point", "CP932", "UTF-8",
       [](auto each) {
         // Surrogates are skipped because they have no valid UTF-8 form; the last family feeds
         // them as raw bytes.
         for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp)
           if (cp < 0xD800 || cp > 0xDFFF) each(Utf8(cp));
       }},
      {"every code point of the BMP in one text", "CP932", "UTF-8",
       [](auto each) {
         std::string text;
         for (uint32_t cp = 0; cp <= 0xFFFF; ++cp)
           if (cp < 0xD800 || cp > 0xDFFF) text += Utf8(cp);
         for (size_t at = 0; at < text.size();) {
           each(text.substr(at));
           // 0xEF is no continuation byte (those are 0x80 to 0xBF), so a cut there cannot split a
           // character. When none is left, find returns npos and the loop ends.
           at = text.find('\xEF', at + 4096);  // on to a character's start
         }
       }},
      {"every code point after text", "CP932", "UTF-8",
       [](auto each) {
         // With "x" in front, a code point that has no CP932 form must stop the conversion at
         // offset 1 with the "x" already written.
         for (uint32_t cp = 0x80; cp <= 0xFFFF; ++cp)
           if (cp < 0xD800 || cp > 0xDFFF) each("x" + Utf8(cp) + "y");
       }},
      {"every one and two bytes that may or may not be UTF-8", "CP932", "UTF-8",
       [](auto each) {
         for (unsigned a = 0; a < 256; ++a) {
           each(Bytes({a}));
           for (unsigned b = 0; b < 256; ++b) each(Bytes({a, b}));
         }
       }},
      {"three and four bytes from every lead and second byte", "CP932", "UTF-8",
       [](auto each) {
         for (unsigned a = 0xC0; a < 256; ++a)
           for (unsigned b = 0; b < 256; ++b)
             for (const unsigned c : kProbes) {
               each(Bytes({a, b, c}));
               for (const unsigned d : kProbes) each(Bytes({a, b, c, d}));
             }
       }},
      {"surrogates, overlong forms and beyond U+10FFFF", "CP932", "UTF-8",
       [](auto each) {
         for (const std::string& s :
              {Bytes({0xED, 0xA0, 0x80}), Bytes({0xED, 0xBF, 0xBF}), Bytes({0xC0, 0xAF}), Bytes({0xE0, 0x80, 0xAF}),
               Bytes({0xF0, 0x80, 0x80, 0xAF}), Bytes({0xF4, 0x90, 0x80, 0x80}), Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
               Bytes({0xE3, 0x81}), Bytes({0xF0, 0x9F, 0x98}), "ok" + Bytes({0xE3})})
           each(s);
       }},
  };
  for (const Case& c : cases) {
    IconvReference glibc(c.to, c.from);
    ASSERT_TRUE(glibc.ok()) << "no " << c.from << " to " << c.to << " in this iconv";
    const Cp932TableConverter table(c.to, c.from);
    ASSERT_TRUE(table.ok());
    size_t differences = 0;
    c.inputs([&](const std::string& in) {
      const Outcome expected = glibc.Convert(in);
      const Outcome got = TableConvert(table, in);
      // An equal result returns before the count is raised. The first 20 differences are printed
      // in full; later ones are only counted, so a wrong table does not flood the log.
      if (got == expected || ++differences > 20) return;
      ADD_FAILURE() << c.name << ": " << Hex(in) << "gives " << Hex(got.out) << "stopping at " << got.at << " (error "
                    << got.error << "); glibc gives " << Hex(expected.out) << "stopping at " << expected.at
                    << " (error " << expected.error << ")";
    });
    EXPECT_EQ(differences, 0u) << c.name;
  }
}

TEST(Cp932TableTest, KnowsOnlyItsTwoDirections) {
  EXPECT_FALSE(Cp932TableConverter("UTF-16", "CP932").ok());
  EXPECT_FALSE(Cp932TableConverter("CP932", "CP932").ok());
  EXPECT_TRUE(Cp932TableConverter("UTF-8", "CP932").ok());
  EXPECT_TRUE(Cp932TableConverter("CP932", "UTF-8").ok());
}

}  // namespace
}  // namespace velq
