/*
 * Turns the ":...;" prefix of a picture name into an ImageTag with a single index that moves
 * forward through the text. An optional mode comes first, then any number of further characters up
 * to the ';', where a '/' opens the animation fields. For ":a/2,100,0;walk.bmp" the mode is alpha,
 * two cells last 100 ms each, and the file name begins at index 11. When parsing fails, the tag
 * may be partly filled and the file start stays 0.
 */
#include "graphics/image_tag.h"

#include <limits>

#include "core/readers.h"

namespace velq {
namespace {

// Reads a non-negative decimal at `*i` (none: 0) and moves past its digits.
// Values beyond the 32-bit range stay at its maximum.
int32_t ReadDecimal(std::string_view s, size_t* i) {
  int64_t v = 0;
  while (*i < s.size() && IsDigit(s[*i])) {
    v = v * 10 + (s[*i] - '0');
    // Capping after each digit also keeps the 64-bit value from overflowing, however many digits
    // follow.
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    ++*i;
  }
  return static_cast<int32_t>(v);
}

// Moves past the next ','; false when the name ends first.
bool SkipPastComma(std::string_view s, size_t* i) {
  while (*i < s.size() && s[*i] != ',') ++*i;
  if (*i >= s.size()) return false;
  ++*i;
  return true;
}

// Called just past the '/'. In "3,<100,200,300>,0" the count is 3, the '<' selects a list of
// exactly three times, and the last one must be followed by '>'. Without '<', one time serves all
// cells.
bool ParseAnimation(std::string_view s, size_t* i, ImageTag* tag) {
  tag->animated = true;
  tag->cell_count = ReadDecimal(s, i);
  // A strip of no cells has no width to divide; it is as malformed as a
  // missing comma.
  if (tag->cell_count < 1) return false;
  if (!SkipPastComma(s, i)) return false;
  tag->cell_time_list.clear();
  if (*i < s.size() && s[*i] == '<') {
    tag->cell_time_ms = -1;
    ++*i;
    for (int32_t n = 0; n < tag->cell_count; ++n) {
      tag->cell_time_list.push_back(ReadDecimal(s, i));
      if (*i >= s.size()) return false;
      const bool last = n == tag->cell_count - 1;
      if (last && s[*i] != '>') return false;
      ++*i;
    }
  } else {
    tag->cell_time_ms = ReadDecimal(s, i);
  }
  if (!SkipPastComma(s, i)) return false;
  tag->animation_mode = ReadDecimal(s, i);
  return true;
}

TagParse ParseMode(std::string_view s, size_t* i, ImageTag* tag) {
  // A name that ends here is still an error, but the loop in ParseImageTag reports it when it
  // finds no ';'.
  if (*i >= s.size()) return TagParse::kOk;
  const char c = s[*i];
  if (c == 'c' || c == 'a' || c == 'l') {
    tag->has_mode = true;
    tag->mode = c == 'c' ? TransparencyMode::kCopy : c == 'a' ? TransparencyMode::kAlpha : TransparencyMode::kLeftUp;
    ++*i;
  } else if (c == '#') {
    uint32_t rgb = 0;
    // Six digits are expected, hence the step of 7 below, which takes in the '#' as well.
    if (!ParseColorDigits(s.substr(*i + 1), &rgb)) return TagParse::kColorError;
    tag->has_mode = true;
    tag->mode = TransparencyMode::kColorKey;
    tag->has_key_color = true;
    tag->key_red = (rgb >> 16) & 0xFF, tag->key_green = (rgb >> 8) & 0xFF, tag->key_blue = rgb & 0xFF;
    *i += 7;
  } else if (c == '!') {
    ++*i;
    tag->has_mode = true;
    tag->mode = TransparencyMode::kColorKey;
    tag->has_key_index = true;
    tag->key_index = ReadDecimal(s, i);
  }
  return TagParse::kOk;
}

}  // namespace

TagParse ParseImageTag(std::string_view s, ImageTag* tag, size_t* file_start) {
  *tag = ImageTag{};
  *file_start = 0;
  if (s.empty() || s[0] != ':') return TagParse::kOk;
  size_t i = 1;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (TagParse r = ParseMode(s, &i, tag); r != TagParse::kOk) return r;
  while (true) {
    if (i >= s.size()) return TagParse::kTagError;
    if (s[i] == ';') break;
    // Set by whatever follows the mode, even characters that are otherwise skipped.
    tag->stamped = true;
    if (s[i] == '/') {
      ++i;
      if (!ParseAnimation(s, &i, tag)) return TagParse::kTagError;
    } else {
      ++i;
    }
  }
  *file_start = i + 1;
  return TagParse::kOk;
}

}  // namespace velq
