// The JavaScript side of platform/web/web_page.h, linked into velquorin.js
// (--js-library). Thin: each call goes to Module.velqPage, the page's own
// object (page/player.js), except the waits, which suspend the engine
// through Asyncify until the page wakes it.
mergeInto(LibraryManager.library, {
  velq_web_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['velqPage'].sleep(ms, wakeUp);
    });
  },
  velq_web_prepare_game: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['velqPage'].prepareGame().then(function(ok) {
        wakeUp(ok ? 1 : 0);
      }, function(error) {
        console.error(error);
        wakeUp(0);
      });
    });
  },
  velq_web_message_box: function(caption, text, yesNo) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['velqPage'].messageBox(UTF8ToString(caption), UTF8ToString(text), yesNo != 0).then(function(yes) {
        wakeUp(yes ? 1 : 0);
      });
    });
  },
  velq_web_prompt: function(caption, prompt) {
    var entry = Module['velqPage'].prompt(UTF8ToString(caption), UTF8ToString(prompt));
    var size = lengthBytesUTF8(entry) + 1;
    var out = _malloc(size);
    stringToUTF8(entry, out, size);
    return out;
  },
  velq_web_present: function(rgba, x, y, width, height) {
    Module['velqPage'].present(HEAPU8.buffer, rgba, x, y, width, height);
  },
  velq_web_set_title: function(title) {
    Module['velqPage'].setTitle(UTF8ToString(title));
  },
  velq_web_set_player_wait: function(kind, begun) {
    Module['velqPage'].setPlayerWait(kind ? UTF8ToString(kind) : null, begun !== 0);
  },
  velq_web_set_state: function(state) {
    Module['velqPage'].setState(UTF8ToString(state));
  },
  velq_web_set_cursor: function(rgba, width, height, hotX, hotY) {
    var pixels = rgba ? HEAPU8.slice(rgba, rgba + width * height * 4) : null;
    Module['velqPage'].setCursor(pixels, width, height, hotX, hotY);
  },
  velq_web_show_frames_ahead: function(rgba, count, x, y, width, height, delays, pictures, frames) {
    var size = width * height * 4;
    var images = [];
    for (var i = 0; i < count; ++i) images.push(HEAPU8.slice(rgba + i * size, rgba + (i + 1) * size));
    var steps = [];
    for (var k = 0; k < frames; ++k) steps.push([HEAP32[(delays >> 2) + k], HEAP32[(pictures >> 2) + k]]);
    Module['velqPage'].showFramesAhead(images, x, y, width, height, steps);
  },
  velq_web_drop_frames_ahead: function() {
    Module['velqPage'].dropFramesAhead();
  },
  velq_web_set_full_screen: function(on) {
    return Module['velqPage'].setFullScreen(on != 0) ? 1 : 0;
  },
});
