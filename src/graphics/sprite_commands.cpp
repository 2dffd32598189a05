// The 256 sprites: lsp, lsph, csp, vsp, msp. None of them shows anything by
// itself; the next command with an effect parameter does.
#include <algorithm>

#include "core/commands.h"
#include "core/fatal.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"

namespace velq {
namespace {

// Marks the place the sprite takes up now, judged by its present surface and position. Code that
// moves, replaces or frees a sprite must therefore call this before the change, and again after it
// if the sprite still shows.
void AddSpriteArea(Engine& e, int n) {
  const SpriteInfo& s = e.graphics.pictures.sprites[n];
  AddPictureArea(e, e.graphics.sprite_surfaces[n], s.x, s.y);
}

// The sprite the script names, which must hold a picture.
int ReadDefinedSprite(Engine& e) {
  const int n = ReadSpriteNumber(e);
  if (e.graphics.pictures.sprites[n].name.empty())
    FatalError(e, Sjis(kErrorTitle), FormatMessage(Sjis("定義されていないスプライト%dを使おうとしました。"), n));
  return n;
}

void LoadSprite(Engine& e, bool shown) {
  PrepareTextWindowForPicture(e);
  const int n = ReadSpriteNumber(e);
  ExpectComma(e);
  auto& g = e.graphics;
  SpriteInfo& info = g.pictures.sprites[n];
  // The old picture's place has to be marked while its surface and position are still there.
  if (!info.name.empty() && info.visible) AddSpriteArea(e, n);
  std::string name = ReadStringValue(e);
  ExpectComma(e);
  const int32_t x = ReadNumber(e);
  ExpectComma(e);
  const int32_t y = ReadNumber(e);
  info.name = std::move(name);
  LoadTaggedImage(e, g.sprite_surfaces[n], info.name);
  info.x = ClampPosition(x), info.y = ClampPosition(y);
  // A hidden sprite marks nothing; vsp marks its place when it is turned on.
  if (shown) AddSpriteArea(e, n);
  info.visible = shown ? 1 : 0;
  if (TakeOptionalComma(e)) g.sprite_surfaces[n].alpha = ReadNumber(e);
}

// An empty name means the slot is free, so clearing it twice does nothing. The area is marked
// before Release, which sets the surface's size to zero.
void ClearSprite(Engine& e, int n) {
  SpriteInfo& info = e.graphics.pictures.sprites[n];
  if (info.name.empty()) return;
  info.name.clear();
  if (info.visible) AddSpriteArea(e, n);
  e.graphics.sprite_surfaces[n].Release();
}

}  // namespace

int ReadSpriteNumber(Engine& e) {
  return CheckSpriteNumber(e, ReadNumber(e));
}

int CheckSpriteNumber(Engine& e, int32_t n) {
  if (n < 0 || n >= kSpriteCount)
    FatalError(e, Sjis(kErrorTitle), FormatMessage(Sjis("スプライト番号%dが範囲外です。"), n));
  return n;
}

void cmd_lsp(Engine& e) {
  LoadSprite(e, true);
}
void cmd_lsph(Engine& e) {
  LoadSprite(e, false);
}

void cmd_csp(Engine& e) {
  PrepareTextWindowForPicture(e);
  // Read without the range check, which would reject the -1 that stands for all sprites.
  const int32_t n = ReadNumber(e);
  if (n == -1) {
    for (int i = 0; i < kSpriteCount; ++i) ClearSprite(e, i);
    return;
  }
  ClearSprite(e, CheckSpriteNumber(e, n));
}

void cmd_vsp(Engine& e) {
  PrepareTextWindowForPicture(e);
  const int n = ReadDefinedSprite(e);
  ExpectComma(e);
  const int32_t visible = ReadNumber(e) != 0 ? 1 : 0;
  SpriteInfo& info = e.graphics.pictures.sprites[n];
  if (visible != info.visible) {
    info.visible = visible;
    // The sprite does not move, so one marking serves for showing and hiding alike.
    AddSpriteArea(e, n);
  }
}

void cmd_msp(Engine& e) {
  PrepareTextWindowForPicture(e);
  const int n = ReadDefinedSprite(e);
  ExpectComma(e);
  const int32_t dx = ReadNumber(e);
  ExpectComma(e);
  const int32_t dy = ReadNumber(e);
  SpriteInfo& info = e.graphics.pictures.sprites[n];
  if (info.visible) AddSpriteArea(e, n);
  // The sums are 64-bit, so a large step cannot overflow before it is clamped.
  info.x = ClampPosition(int64_t{info.x} + dx), info.y = ClampPosition(int64_t{info.y} + dy);
  if (info.visible) AddSpriteArea(e, n);
  if (TakeOptionalComma(e)) {
    Surface& s = e.graphics.sprite_surfaces[n];
    // Opaque (-1) counts as 255 here, so a change of -55 gives 200. The result is held to 0..255
    // and never becomes -1 again.
    const int64_t from = s.alpha == -1 ? 255 : s.alpha;
    s.alpha = static_cast<int32_t>(std::clamp<int64_t>(from + ReadNumber(e), 0, 255));
  }
}

}  // namespace velq
