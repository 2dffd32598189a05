// Graphics operations other subsystems call. Every area and clip rectangle
// is a PixelRect (right and bottom outside); callers holding inclusive
// edges convert with PixelRect::FromInclusive.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/graphics_state.h"
#include "platform/platform.h"

namespace velq {

struct Engine;
struct DrawKernels;

// MulTable[a][b] = a * b / 255 rounded down; built once, read by every blend.
using MulTableType = std::array<std::array<uint8_t, 256>, 256>;
const MulTableType& MulTable();

// Draws src's current cell with its top-left corner at (x, y) of dst,
// inside `clip`, honouring src's transparency mode and alpha.
void DrawSurface(const Surface& src, Surface& dst, const PixelRect& clip, int x, int y);

// Grows the dirty area by `area`; an empty area adds nothing.
void AddDirty(Engine& e, const PixelRect& area);
// Adds the area of a picture at (x, y): its cell and two more columns and
// rows on the right and below, {x, y, x + cell width + 2, y + height + 2}.
void AddPictureArea(Engine& e, const Surface& s, int x, int y);

// Creates the four 640x480x24 screen Surfaces (display, screen, background,
// work); engine start calls it. EnsureScreenSurfaces creates any of them
// that is missing and leaves the others alone.
void CreateScreenSurfaces(Engine& e);
// What every start of the engine gives the define block to work from: the
// transmode default, no image plug-ins, only effect numbers 0 and 1.
void SetGraphicsEngineStartDefaults(Engine& e);
// The play reset's graphics, in its order: the dirty area emptied, the
// display black and shown at once, the screen and background black.
void ResetGraphicsForPlay(Engine& e);
// The play reset's pictures: background "black", no standing pictures,
// every sprite at (0, 0) with no name, monocro and nega off.
void ResetPicturesForPlay(Engine& e);
void EnsureScreenSurfaces(Engine& e);

// Rebuilds an area of the ScreenSurface from every layer (the part on the
// screen); with no area, the whole screen.
void ComposeScreen(Engine& e);
void ComposeScreen(Engine& e, const PixelRect& area);
// The same with the given drawing kernels (tests compare every kind).
void ComposeScreenWith(Engine& e, const PixelRect& area, const DrawKernels& k);

// The text window background over `area` of target (colour tint, or the
// window image clipped one pixel wider and taller); sets TextWindowShown.
void DrawWindowBackground(Engine& e, const PixelRect& area, Surface& target);

// Shows an area (whole screen when `area` is null) of the ScreenSurface
// through built-in transition `number`.
void RunEffect(Engine& e, int number, int duration_ms, std::string_view mask, const PixelRect* area);

// Whether a shown text window leaves the screen before a picture changes:
// as `erasetextwindow` set it, or always (the window hidden on purpose).
enum class WindowErase { kAsSet, kAlways };
// Hides a shown text window before a picture changes, through the window
// transition.
void PrepareTextWindowForPicture(Engine& e, WindowErase erase = WindowErase::kAsSet);

// Loads a picture with its optional tag prefix into `surface`.
void LoadTaggedImage(Engine& e, Surface& surface, std::string_view name);
// As LoadTaggedImage, but a picture that cannot be loaded leaves the title
// and message of its load error behind and returns false instead of ending
// the run; the file log is not touched (LogTaggedImageName does that once
// the caller keeps the picture).
bool TryLoadTaggedImage(Engine& e, Surface& surface, std::string_view name, std::string* title, std::string* message);
void LogTaggedImageName(Engine& e, std::string_view name);
// Makes the loaded background a 640x480 24-bit picture, its first cell
// centred on black, as bg shows it.
void CentreBackground(Engine& e);

// Copies an area of the DisplaySurface to the window picture and shows it.
void CopyDisplayToWindow(Engine& e, const PixelRect& area);

// Waits `ms` while handling messages and animating (delay, wait and the
// text's !d and !w): input given before it is discarded; a left-button
// release ends it when `click_ends`. It always handles one round, so a
// zero-length wait still lets a pending message through.
void TimedWait(Engine& e, uint32_t ms, bool click_ends);

// Handles messages and animates until the clock reaches `target_ms`
// (waittimer); clicks do not end it.
void WaitForTimer(Engine& e, uint32_t target_ms);

// Lights the button under the mouse and waits for a click: the number of
// the lit button, 0 for a click outside every button, -1 for a right click
// (which also restores the whole screen). Leaves the ButtonTable alone.
int32_t ButtonWait(Engine& e);

// Steps every due animation and shows the changes.
void AnimatePictures(Engine& e);

// The clock value at which the next animation step of a shown sprite or
// standing picture is due: `now_ms` when one is overdue, nothing when no
// strip will move again.
std::optional<uint32_t> NextAnimationDue(Engine& e, uint32_t now_ms);

// The animation rules every strip of cells shares (sprites, standing
// pictures, the click cursors): when the current cell has been shown longer
// than its time (the cell time, or its entry of the per-cell list), the
// strip moves on by its step in its mode. kMoved: the strip shows another
// cell now and is re-timed; kHeld: a once-through strip stays on its last
// cell, not re-timed and not to be redrawn.
enum class CellStep { kNotDue, kHeld, kMoved };
CellStep StepCell(Surface& s, uint32_t now_ms);
// The clock value at which StepCell will next move the strip (`now_ms` when
// overdue); nothing for a strip held on its last cell.
std::optional<uint32_t> NextCellDue(const Surface& s, uint32_t now_ms);

}  // namespace velq
