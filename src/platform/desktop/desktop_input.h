// The player's input in the main window: the close box, the pointer over
// the drawing area, the wheel and the keys, translated into the engine's
// `Message` values on the loop's queue. Only translation: what an input
// means is the engine's business. Where the pointer is in the picture
// comes from a PictureMap, so new kinds of input need nothing of the
// presenter.
//
// Keys: Space and Enter are characters (0x20, 0x0D) as any printable key
// is; Escape, the arrows, Page Up/Down, F1, F11, F12, A, H, Alt+Enter and
// Ctrl+Q are controls (see KeyControl), A and H after their character. The arrows and the Page keys
// repeat as the toolkit repeats them; the others act once a press. Ctrl
// held is the skip hold: a kHold press when the first Ctrl goes down, the
// release when the last comes up or the window loses the focus (whose
// release would go elsewhere), so skipping never sticks.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "platform/controls.h"
#include "platform/desktop/desktop_loop.h"
#include "platform/desktop/picture_map.h"

typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace velq {

// What a key press is, given its keyval and the modifier state (GDK's
// values): a control, or nothing (a character or the toolkit's). `repeats`
// tells whether the toolkit's repeat of a held key acts again.
struct KeyControl {
  Control control;
  bool repeats;
};
std::optional<KeyControl> KeyControlOf(unsigned keyval, unsigned modifiers);

class DesktopInput {
 public:
  // Listens to `window` (the close box, keys) and `area` (the pointer);
  // call before the area is realized, so that it gets the pointer events.
  DesktopInput(GtkWidget* window, GtkWidget* area, const PictureMap& map, DesktopLoop& loop);
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  // The pointer's picture pixel now; false off the picture or while the
  // window is not shown.
  bool PointerPosition(int* x, int* y);

  // --- called from the toolkit's signals -------------------------------------
  bool OnPointerEvent(const GdkEvent* event);
  bool OnKeyPress(const GdkEvent* event);
  bool OnKeyRelease(const GdkEvent* event);
  void OnFocusOut();
  void OnFocusIn() { focused_ = true; }
  // A menu or a modal box took the input: as a loss of the focus, though
  // the window may keep it.
  void OnShadowed() {
    ++focus_losses_;
    ReleaseHeldKeys();
  }
  void OnCloseBox();

  // Whether the window has the keyboard focus, and how often it lost it:
  // input from elsewhere (the gamepad) acts only while it has it.
  bool Focused() const { return focused_; }
  uint32_t FocusLosses() const { return focus_losses_; }

 private:
  void PushPointer(MessageKind kind, int x, int y);
  // Forgets the keys held (their releases go elsewhere), ending the skip hold.
  void ReleaseHeldKeys();
  // One kChar message, or one a byte for a character beyond ASCII.
  void PushChar(uint32_t unicode);
  void PushControl(Control control) { loop_.Push({MessageKind::kControl, 0, 0, static_cast<uint32_t>(control)}); }
  void PushSkipHold(bool pressed);
  // The wheel, in whole steps; smooth deltas add up to them.
  void OnScroll(const GdkEvent* event);

  GtkWidget* window_;
  GtkWidget* area_;
  const PictureMap& map_;
  DesktopLoop& loop_;
  // Hardware key codes pressed and not yet released: a press of one of
  // them again is the toolkit's repeat.
  std::set<unsigned> keys_down_;
  std::set<unsigned> ctrl_keys_down_;  // keyvals of the Ctrl keys held
  double scroll_steps_ = 0;            // smooth scrolling not yet a whole step; down positive
  bool focused_ = false;
  uint32_t focus_losses_ = 0;
};

}  // namespace velq
