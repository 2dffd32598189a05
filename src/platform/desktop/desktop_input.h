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

// The wheel's smooth scrolling counted in whole steps (down positive):
// deltas add up, and turning the other way starts afresh, so a small move
// back never pays off a debt first. A burst beyond kMaxAtOnce steps (a
// device gone wrong) gives that many.
class WheelSteps {
 public:
  static constexpr int kMaxAtOnce = 10;
  // The whole steps `delta` completes.
  int Add(double delta);
  void Reset() { pending_ = 0; }

 private:
  double pending_ = 0;  // less than one step, with the sign of its way
};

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
  // A menu or a modal box takes the input (`shadowed`) or gives it back:
  // while it has it, the window counts as without the focus, though it
  // may keep it.
  void OnShadowed(bool shadowed);
  void OnCloseBox();

  // Whether the window has the keyboard focus, and how often it lost it:
  // input from elsewhere (the gamepad) acts only while it has it.
  bool Focused() const { return focused_ && !shadowed_; }
  uint32_t FocusLosses() const { return focus_losses_; }

 private:
  void PushPointer(MessageKind kind, int x, int y);
  // Forgets the keys held (their releases go elsewhere), ending the skip hold.
  void ReleaseHeldKeys();
  // One kChar message, or one a byte for a character beyond ASCII.
  void PushChar(uint32_t unicode);
  void PushControl(Control control) { loop_.Push({MessageKind::kControl, 0, 0, static_cast<uint32_t>(control)}); }
  void PushSkipHold(bool pressed);
  // The wheel, in whole steps (WheelSteps).
  void OnScroll(const GdkEvent* event);

  GtkWidget* window_;
  GtkWidget* area_;
  const PictureMap& map_;
  DesktopLoop& loop_;
  // Hardware key codes pressed and not yet released: a press of one of
  // them again is the toolkit's repeat.
  std::set<unsigned> keys_down_;
  std::set<unsigned> ctrl_keys_down_;  // keyvals of the Ctrl keys held
  WheelSteps wheel_;
  bool focused_ = false;
  bool shadowed_ = false;  // a menu or a modal box has the input
  uint32_t focus_losses_ = 0;
};

}  // namespace velq
