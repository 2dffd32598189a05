/*
 * Shows the engine's boxes through the page's dialog script, turning Shift-JIS texts into UTF-8 on
 * the way out and a typed entry back into Shift-JIS. VelqBox and VelqInput suspend the engine
 * until the page has answered; VelqNotice does not wait. An entry takes two calls: VelqInput
 * leaves the text in Module.velqTyped and returns its byte length, then VelqTakeTyped copies it
 * out and clears it.
 */
#include "platform/web/web_dialogs.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/common/entry_check.h"
#include "platform/encoding.h"

namespace velq {
namespace {

// With no dialog script on the page the answer is 1, so YesNo then returns true.
EM_ASYNC_JS(int, VelqBox, (const char* caption, const char* text, int yes_no), {
  if (!Module.velqDialogs) return 1;
  return (await Module.velqDialogs.box(UTF8ToString(caption), UTF8ToString(text), yes_no != 0)) ? 1 : 0;
});

// What was typed waits in the page until the engine asks for it, as the
// reply is a string of any length.
EM_ASYNC_JS(int, VelqInput,
            (const char* caption, const char* prompt, const char* value, int width_px, int height_px, int edit_width_px,
             int edit_height_px),
            {
              const layout =
                  width_px > 0
                      ? {width : width_px, height : height_px, editWidth : edit_width_px, editHeight : edit_height_px}
                      : null;
              const typed = Module.velqDialogs
                                ? await Module.velqDialogs.input(UTF8ToString(caption), UTF8ToString(prompt),
                                                                 UTF8ToString(value), layout)
                                : "";
              Module.velqTyped = String(typed);
              return lengthBytesUTF8(Module.velqTyped);
            });
EM_JS(void, VelqTakeTyped, (char* out, int size), {
  stringToUTF8(Module.velqTyped || "", out, size);
  Module.velqTyped = "";
});
EM_JS(void, VelqNotice, (const char* text), {
  const line = UTF8ToString(text);
  if (Module.velqDialogs) Module.velqDialogs.notice(line);
});

// Points at the page's usual 96 pixels to the inch.
int PointsToPixels(int pt) {
  // Whole-number division drops the fraction: 100 points give 133 pixels.
  return pt * 96 / 72;
}

std::string AskOnce(const InputDialogRequest& request, const std::string& caption, const std::string& prompt,
                    const std::string& typed) {
  // A width of 0 is what makes VelqInput pass a null layout.
  int width = 0, height = 0, edit_width = 0, edit_height = 0;
  if (request.has_layout) {
    width = PointsToPixels(request.dialog_width_pt);
    height = PointsToPixels(request.dialog_height_pt);
    edit_width = PointsToPixels(request.edit_width_pt);
    edit_height = PointsToPixels(request.edit_height_pt);
  }
  const int bytes = VelqInput(caption.c_str(), prompt.c_str(), typed.c_str(), width, height, edit_width, edit_height);
  // lengthBytesUTF8 leaves out the closing zero byte that stringToUTF8 writes, so the buffer gets
  // one byte more and is cut back afterwards: 3 bytes of text need 4.
  std::string out(static_cast<size_t>(bytes) + 1, '\0');
  VelqTakeTyped(out.data(), bytes + 1);
  out.resize(static_cast<size_t>(bytes));
  return out;
}

}  // namespace

void WebDialogs::Ok(std::string_view caption, std::string_view text) {
  VelqBox(Utf8FromSjis(caption).c_str(), Utf8FromSjis(text).c_str(), 0);
}

bool WebDialogs::YesNo(std::string_view caption, std::string_view text) {
  return VelqBox(Utf8FromSjis(caption).c_str(), Utf8FromSjis(text).c_str(), 1) != 0;
}

std::string WebDialogs::Input(const InputDialogRequest& request, const InputCheck& check) {
  const std::string caption = Utf8FromSjis(request.caption), prompt = Utf8FromSjis(request.prompt);
  std::string typed;
  for (;;) {
    // `typed` is empty on the first round; after a refusal it is the last entry, kept in UTF-8 so
    // that characters Shift-JIS lacks are offered again too.
    typed = AskOnce(request, caption, prompt, typed);
    std::string sjis;
    const std::optional<InputRefusal> refusal = ConvertAndCheckEntry(typed, request, check, &sjis);
    if (!refusal) return sjis;
    Ok(refusal->caption, refusal->text);
  }
}

void WebDialogs::Notice(std::string_view utf8) {
  // A string_view need not end in a zero byte, which UTF8ToString looks for, hence the copy.
  VelqNotice(std::string(utf8).c_str());
}

}  // namespace velq
