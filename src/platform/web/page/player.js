// The web player's page: the loop's waits, the canvas, the input, and the
// game's files brought into /game before the engine starts. Loaded before
// velquorin.js, which finds its settings in `Module`; the engine calls in
// through Module.velqPage (platform/web/web_library.js).
(function () {
  'use strict';
  var kWidth = 640, kHeight = 480;
  var canvas = document.getElementById('velq-canvas');
  var context = canvas.getContext('2d', { alpha: false });
  var Module = (window.Module = window.Module || {});
  Module.canvas = canvas;
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };

  // --- the loop's waits ---------------------------------------------------------------------
  // The engine sleeps until its deadline or the next input: `waker` ends the
  // current sleep early. A zero sleep hands the browser one turn through a
  // message channel, which setTimeout's clamping would make 4 ms long.
  var waker = null;
  var turns = [];
  var channel = new MessageChannel();
  channel.port1.onmessage = function () {
    var next = turns.shift();
    if (next) next();
  };
  function nextTurn(f) {
    turns.push(f);
    channel.port2.postMessage(0);
  }
  function sleep(ms, wakeUp) {
    var done = false, timer = null;
    function finish() {
      if (done) return;
      done = true;
      if (timer !== null) clearTimeout(timer);
      if (waker === finish) waker = null;
      wakeUp();
    }
    if (ms === 0) return nextTurn(finish);
    waker = finish;
    if (ms > 0) timer = setTimeout(finish, ms);
  }
  function wake() {
    if (waker) nextTurn(waker);
  }

  // --- the canvas ---------------------------------------------------------------------------
  var image = null;
  function present(buffer, rgba, x, y, width, height) {
    // The picture lives in the engine's memory; a view of it is made again
    // when that memory grows (its old buffer is then gone).
    if (!image || image.data.buffer !== buffer || image.velqAt !== rgba) {
      image = new ImageData(new Uint8ClampedArray(buffer, rgba, kWidth * kHeight * 4), kWidth, kHeight);
      image.velqAt = rgba;
    }
    context.putImageData(image, 0, 0, x, y, width, height);
  }

  // Frames handed ahead (the click wait's cursor): put up on the page's own
  // timers while the engine sleeps, until it takes them back.
  var aheadTimers = [];
  function dropFramesAhead() {
    aheadTimers.forEach(clearTimeout);
    aheadTimers = [];
  }
  function showFramesAhead(images, x, y, width, height, steps) {
    dropFramesAhead();
    var pictures = images.map(function (bytes) {
      return new ImageData(new Uint8ClampedArray(bytes.buffer), width, height);
    });
    steps.forEach(function (step) {
      aheadTimers.push(setTimeout(function () { context.putImageData(pictures[step[1]], x, y); }, step[0]));
    });
  }

  // Whole multiples of 640x480 where the page has room, else the largest
  // size that fits; the aspect is kept and the pixels stay sharp.
  function fitCanvas() {
    var stage = canvas.parentElement;
    var room_w = stage.clientWidth || window.innerWidth, room_h = stage.clientHeight || window.innerHeight;
    var scale = Math.min(room_w / kWidth, room_h / kHeight);
    if (scale >= 1) scale = Math.floor(scale);
    scale = Math.max(scale, 0.25);
    canvas.style.width = Math.round(kWidth * scale) + 'px';
    canvas.style.height = Math.round(kHeight * scale) + 'px';
  }
  // The stage's room changes with the page (a resize, full screen) and with
  // what stands above it (the menu bar coming and going).
  if (window.ResizeObserver) new ResizeObserver(fitCanvas).observe(canvas.parentElement);
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);
  fitCanvas();

  function setFullScreen(on) {
    var stage = canvas.parentElement;
    if (on && !document.fullscreenElement && stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    } else if (!on && document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
    return true;
  }

  var cursorStyle = '';
  function setCursor(pixels, width, height, hotX, hotY) {
    if (!pixels) {
      cursorStyle = '';
    } else {
      var c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer), width, height), 0, 0);
      cursorStyle = 'url(' + c.toDataURL() + ') ' + hotX + ' ' + hotY + ', auto';
    }
    canvas.style.cursor = cursorStyle;
  }

  // --- the page's hooks -------------------------------------------------------------------
  function setState(state) { document.body.dataset.velqState = state; }
  // playerWaitCount counts the waits begun: a wait over another (a menu
  // over a choice) gives the outer kind back when it ends, and only the
  // count tells that return from a new wait of that kind.
  function setPlayerWait(kind, begun) {
    if (begun) document.body.dataset.playerWaitCount = String(Number(document.body.dataset.playerWaitCount || 0) + 1);
    if (kind === null) delete document.body.dataset.playerWait;
    else document.body.dataset.playerWait = kind;
  }
  // The window picture as RGBA, top row first, from the engine's own buffer.
  Module.velqWindowPicture = function () {
    var at = Module._velq_web_picture();
    return Module.HEAPU8.slice(at, at + kWidth * kHeight * 4);
  };

  // The modal box: its text in #velq-message; resolves true for OK or yes.
  function messageBox(caption, text, yesNo) {
    var box = document.getElementById('velq-box');
    var buttons = document.getElementById('velq-box-buttons');
    document.getElementById('velq-box-caption').textContent = caption;
    document.getElementById('velq-message').textContent = text;
    buttons.textContent = '';
    return new Promise(function (resolve) {
      function add(label, answer) {
        var b = document.createElement('button');
        b.textContent = label;
        b.addEventListener('click', function () {
          box.hidden = true;
          canvas.focus();
          resolve(answer);
        });
        buttons.appendChild(b);
        return b;
      }
      var first = add(yesNo ? 'はい' : 'OK', true);
      if (yesNo) add('いいえ', false);
      box.hidden = false;
      first.focus();
    });
  }
  function prompt(caption, text) {
    var entry = window.prompt(caption ? caption + '\n' + text : text, '');
    return entry === null ? '' : entry;
  }

  // --- the game's files ---------------------------------------------------------------------
  function makeParents(FS, path) {
    var parts = path.split('/');
    var at = '';
    for (var i = 0; i < parts.length - 1; ++i) {
      at += '/' + parts[i];
      try { FS.mkdir(at); } catch (e) { /* there already */ }
    }
  }
  async function fetchBytes(url) {
    var response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status);
    return new Uint8Array(await response.arrayBuffer());
  }
  // game.json beside the page lists the files of an exported game; without
  // it the choose-a-game screen (Module.velqChooseGame) fills /game.
  async function prepareGame() {
    var FS = Module.FS;
    makeParents(FS, 'fonts/x');
    FS.writeFile('/fonts/ipag.ttf', await fetchBytes('fonts/ipag.ttf'));
    makeParents(FS, 'game/x');
    var listing = null;
    try {
      var response = await fetch('game.json');
      if (response.ok) listing = await response.json();
    } catch (e) { listing = null; }
    if (!listing) {
      if (Module.velqChooseGame) return Module.velqChooseGame();
      await messageBox('Velquorin', 'ゲームがありません (game.json not found)', false);
      return false;
    }
    if (listing.title) document.title = listing.title;
    var files = listing.files || [];
    var next = 0;
    async function worker() {
      while (next < files.length) {
        var file = files[next++];
        // A listed name stays inside /game: a '..' or a drive could
        // otherwise write over the saves under /persist.
        var path = Module.velqCleanPath(file.path);
        if (!path || path !== String(file.path)) {
          console.warn('velquorin: game.json names ' + JSON.stringify(file.path) + ', not a file of the game; passed over');
          continue;
        }
        var url = 'game/' + path.split('/').map(encodeURIComponent).join('/');
        makeParents(FS, 'game/' + path);
        FS.writeFile('/game/' + path, await fetchBytes(url));
      }
    }
    var workers = [];
    for (var i = 0; i < 6; ++i) workers.push(worker());
    await Promise.all(workers);
    return true;
  }

  // --- input --------------------------------------------------------------------------------
  var kMove = 0, kLeftDown = 1, kLeftUp = 2, kRightDown = 3, kRightUp = 4, kMiddleClick = 5, kLeft = -1;
  function ready() { return typeof Module._velq_web_pointer === 'function'; }
  function toPicture(clientX, clientY) {
    var r = canvas.getBoundingClientRect();
    var x = Math.floor((clientX - r.left) * kWidth / r.width);
    var y = Math.floor((clientY - r.top) * kHeight / r.height);
    return { x: Math.min(Math.max(x, 0), kWidth - 1), y: Math.min(Math.max(y, 0), kHeight - 1) };
  }
  function pointer(kind, clientX, clientY) {
    if (!ready()) return;
    var at = toPicture(clientX, clientY);
    Module._velq_web_pointer(kind, at.x, at.y, kind === kLeft ? 0 : 1);
    wake();
  }
  canvas.addEventListener('mousemove', function (e) { pointer(kMove, e.clientX, e.clientY); });
  canvas.addEventListener('mouseleave', function (e) { pointer(kLeft, e.clientX, e.clientY); });
  canvas.addEventListener('mousedown', function (e) {
    canvas.focus();
    if (e.button === 0) pointer(kLeftDown, e.clientX, e.clientY);
    else if (e.button === 2) pointer(kRightDown, e.clientX, e.clientY);
    e.preventDefault();
  });
  canvas.addEventListener('mouseup', function (e) {
    if (e.button === 0) pointer(kLeftUp, e.clientX, e.clientY);
    else if (e.button === 2) pointer(kRightUp, e.clientX, e.clientY);
    else if (e.button === 1) pointer(kMiddleClick, e.clientX, e.clientY);
    e.preventDefault();
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // A notch of a wheel is one step; a touchpad's pixels add up to steps.
  var wheelPixels = 0;
  canvas.addEventListener('wheel', function (e) {
    e.preventDefault();
    if (!ready()) return;
    var notches = 0;
    if (e.deltaMode === 0) {
      wheelPixels += e.deltaY;
      notches = Math.trunc(wheelPixels / 100);
      wheelPixels -= notches * 100;
    } else {
      notches = Math.sign(e.deltaY);
    }
    if (notches) {
      Module._velq_web_wheel(notches);
      wake();
    }
  }, { passive: false });

  // A tap is a click; a press held half a second the right click.
  var kLongPressMs = 500, kTapSlop = 12;
  var touch = null;
  canvas.addEventListener('touchstart', function (e) {
    e.preventDefault();
    if (e.touches.length !== 1) { touch = null; return; }
    var t = e.touches[0];
    touch = { x: t.clientX, y: t.clientY, long: false };
    pointer(kMove, t.clientX, t.clientY);
    var held = touch;
    held.timer = setTimeout(function () {
      held.long = true;
      pointer(kRightDown, held.x, held.y);
      pointer(kRightUp, held.x, held.y);
    }, kLongPressMs);
  }, { passive: false });
  canvas.addEventListener('touchmove', function (e) {
    e.preventDefault();
    if (!touch || e.touches.length !== 1) return;
    var t = e.touches[0];
    if (Math.abs(t.clientX - touch.x) > kTapSlop || Math.abs(t.clientY - touch.y) > kTapSlop) clearTimeout(touch.timer);
    pointer(kMove, t.clientX, t.clientY);
  }, { passive: false });
  canvas.addEventListener('touchend', function (e) {
    e.preventDefault();
    if (!touch) return;
    clearTimeout(touch.timer);
    var t = e.changedTouches[0];
    var near = Math.abs(t.clientX - touch.x) <= kTapSlop && Math.abs(t.clientY - touch.y) <= kTapSlop;
    if (!touch.long && near) {
      pointer(kLeftDown, touch.x, touch.y);
      pointer(kLeftUp, touch.x, touch.y);
    }
    touch = null;
  }, { passive: false });
  canvas.addEventListener('touchcancel', function () {
    if (touch) clearTimeout(touch.timer);
    touch = null;
  });

  function key(e, down) {
    if (!ready() || !document.getElementById('velq-box').hidden) return;
    var taken = Module.ccall('velq_web_key', 'number', ['string', 'number', 'number', 'number', 'number'],
      [e.key, down ? 1 : 0, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, e.repeat ? 1 : 0]);
    if (taken) e.preventDefault();
    wake();
  }
  window.addEventListener('keydown', function (e) { key(e, true); });
  window.addEventListener('keyup', function (e) { key(e, false); });

  Module.velqPage = {
    sleep: sleep,
    wake: wake,
    prepareGame: prepareGame,
    present: present,
    showFramesAhead: showFramesAhead,
    dropFramesAhead: dropFramesAhead,
    setTitle: function (title) { document.title = title; },
    setPlayerWait: setPlayerWait,
    setState: setState,
    messageBox: messageBox,
    prompt: prompt,
    setCursor: setCursor,
    setFullScreen: setFullScreen,
  };
})();
