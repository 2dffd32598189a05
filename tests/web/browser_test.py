#!/usr/bin/python3
"""The web player in Debian's Chromium, headless, driven through the DevTools
protocol, against the native player.

  tests/web/browser_test.py --velquorin build/test/velquorin --player build/web/player \
      --demo build/test/demo --play-through examples/demo/play-through.txt [--figures FILE]

1. Exports the demo with `velquorin --export-web` and serves the site on
   127.0.0.1.
2. Plays the demo natively headless with its play-through, noting where each
   page waits for the player and taking the window picture there.
3. Plays it in the browser with the same clicks at the same points, each
   given as long after its page began to wait as in the native run, and
   compares the engine's picture (Module.velqWindowPicture) at each wait with
   the native one: bit for bit. It must end as the native run ends.
4. Reloads the page, loads the save the play-through made through the
   right-click menu, and checks the page it comes back to.
5. Opens a game whose script has an error: its built-in message shows in the
   page's #velq-message box.
Prints the figures (load time, wasm size gzipped, idle CPU at a click wait).
Exit status 0 when everything matched, 1 otherwise, with what differed.
"""

import argparse
import asyncio
import base64
import functools
import gzip
import http.server
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

import websockets

PICTURE_W, PICTURE_H = 640, 480
# Generous: a slow machine (two cores, other jobs) may take long to load and
# decode, and a wait that is not coming still ends the test.
WAIT_TIMEOUT_S = 180


class Failure(Exception):
    pass


def say(text):
    print("browser-test: " + text, file=sys.stderr, flush=True)


# --- the native side -----------------------------------------------------------------------


def read_png_rgb(path):
    """The RGB bytes, top row first, of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(path + " is no PNG")
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            if depth != 8 or color not in (2, 6):
                raise Failure(path + ": not 8-bit RGB")
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return width, height, pixels


def write_png_rgb(path, width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def parse_clicks(play_through):
    """The play-through's clicks: (ms, 'click' | 'rclick', x, y)."""
    clicks = []
    with open(play_through, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if len(line) == 4 and line[1] in ("click", "rclick"):
                clicks.append((int(line[0]), line[1], int(line[2]), int(line[3])))
            elif line:
                raise Failure("the play-through has an event this test does not give: " + " ".join(line))
    return clicks


def native_run(velquorin, game, input_text, until_ms, scratch):
    """Runs the native player headless; returns the transcript's lines."""
    input_file = os.path.join(scratch, "input.txt")
    with open(input_file, "w", encoding="utf-8") as f:
        f.write(input_text)
    run = subprocess.run([velquorin, "--headless", "--until", str(until_ms), "--input", input_file, game],
                         capture_output=True, text=True, timeout=600)
    lines = run.stdout.splitlines()
    if not any(line.split(" ", 1)[-1].startswith("exit:") for line in lines):
        raise Failure("the native run gave no exit line: " + run.stderr[-2000:])
    return lines


def player_waits(lines):
    """(ms, kind) of every wait for the player (not the clock's own pauses)."""
    waits = []
    for line in lines:
        m = re.match(r"^(\d+) wait: (\w+)$", line)
        if m and m.group(2) != "timer":
            waits.append((int(m.group(1)), m.group(2)))
    return waits


def in_movies(lines, clicks):
    """The clicks the native run gives while a movie plays: the last line of
    the transcript before the click is the movie's start. The browser skips
    movies, so there they would land on whatever comes after the movie."""
    timed = []
    for line in lines:
        m = re.match(r"^(\d+) (\w+):", line)
        if m:
            timed.append((int(m.group(1)), m.group(2)))
    result = set()
    for i, (ms, _, _, _) in enumerate(clicks):
        before = [kind for t, kind in timed if t < ms]
        if before and before[-1] == "movie":
            result.add(i)
    return result


def with_shots(events, waits, folder):
    """Input lines: `events` (ms, line) and a shot just after each wait began."""
    lines = list(events)
    for i, (ms, _) in enumerate(waits):
        lines.append((ms + 1, "shot " + os.path.join(folder, "wait-%02d.png" % i)))
    lines.sort(key=lambda e: e[0])  # stable: a shot stays after a click of the same time
    return "".join("%d %s\n" % e for e in lines)


def anchors(clicks, waits):
    """For each click, what it follows: ('wait', k) when a wait for the player
    began since the click before (the latest such), else ('click', i - 1);
    with the native time between the two."""
    result, used, previous = [], -1, None
    for i, (ms, _, _, _) in enumerate(clicks):
        k = used
        # A wait that begins at the very time of a click was opened by it.
        while k + 1 < len(waits) and waits[k + 1][0] < ms and (previous is None or waits[k + 1][0] >= previous):
            k += 1
        if k > used:
            result.append(("wait", k, ms - waits[k][0]))
            used = k
        elif i > 0:
            result.append(("click", i - 1, ms - clicks[i - 1][0]))
        else:
            raise Failure("the first click of the play-through comes before any wait")
        previous = ms
    return result


# --- the site ----------------------------------------------------------------------------


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def export(velquorin, player, game, out):
    env = dict(os.environ, VELQUORIN_WEB_PLAYER=player)
    run = subprocess.run([velquorin, "--export-web", game, out], capture_output=True, text=True, env=env)
    if run.returncode != 0:
        raise Failure("--export-web %s failed: %s" % (game, run.stderr.strip()))


# --- the browser ----------------------------------------------------------------------------

# Put in every page before its own scripts: each wait for the player, with
# the engine's picture as it was when the wait began (the observer runs at
# the engine's first yield after it set the mark).
WAIT_RECORDER = r"""
window.__velq = { waits: [], begun: 0 };
// Each wait the page begins counts up data-player-wait-count, then sets
// data-player-wait to its kind; a wait ending sets the kind of the wait it
// was begun over (or removes the mark). The kind a wait began with is the
// mark's value after the first change of the mark that follows its count.
new MutationObserver(function (records) {
  var marks = [];  // for each record: the mark's value after it, when it changed the mark
  var last = -1;
  records.forEach(function (r, i) {
    if (r.attributeName !== 'data-player-wait') return;
    if (last >= 0) marks[last] = r.oldValue;
    last = i;
  });
  if (last >= 0) marks[last] = document.body ? document.body.getAttribute('data-player-wait') : null;
  records.forEach(function (r, i) {
    if (r.attributeName !== 'data-player-wait-count') return;
    var j = i + 1;
    while (j < records.length && records[j].attributeName !== 'data-player-wait') j++;
    var kind = j < records.length ? marks[j] : (document.body ? document.body.getAttribute('data-player-wait') : null);
    __velq.begun += 1;
    if (kind === null || kind === 'timer') return;
    // The wait is on still when nothing changed the mark after it began.
    var current = j >= last && !records.slice(i + 1).some(function (r2) {
      return r2.attributeName === 'data-player-wait-count';
    });
    var picture = null;
    if (current) {
      try { picture = Module.velqWindowPicture(); } catch (e) { picture = String(e); }
    } else {
      picture = 'the wait ended before the engine yielded once';
    }
    __velq.waits.push({ kind: kind, t: performance.now(), picture: picture,
                        count: Number(document.body.dataset.playerWaitCount) });
  });
}).observe(document, { attributes: true, attributeOldValue: true, subtree: true,
                       attributeFilter: ['data-player-wait', 'data-player-wait-count'] });
// The box that shows #velq-message: its caption (the element before the
// message), its text, whether it is open; and its first button pressed.
window.__velqBox = function () {
  var m = document.getElementById('velq-message');
  if (!m) return null;
  var holder = m.closest('dialog') || m.parentElement;
  var open = holder.tagName === 'DIALOG' ? holder.open : !holder.hidden;
  var caption = m.previousElementSibling ? m.previousElementSibling.textContent : '';
  return { caption: caption, text: m.textContent, open: open };
};
window.__velqAnswerBox = function () {
  var m = document.getElementById('velq-message');
  var holder = m.closest('dialog') || m.parentElement;
  holder.querySelector('button').click();
};
window.__velqBase64 = function (bytes) {
  var parts = [];
  for (var i = 0; i < bytes.length; i += 0x8000) parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
  return btoa(parts.join(''));
};
"""


class Chromium:
    def __init__(self, profile):
        self.profile = profile
        args = ["/usr/bin/chromium", "--headless=new", "--remote-debugging-port=0", "--user-data-dir=" + profile,
                "--no-first-run", "--no-default-browser-check", "--disable-gpu", "--window-size=1400,1100",
                "--autoplay-policy=no-user-gesture-required", "--mute-audio", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.port = None
        deadline = time.time() + 60
        port_file = os.path.join(profile, "DevToolsActivePort")
        while time.time() < deadline and self.port is None:
            if self.process.poll() is not None:
                raise Failure("Chromium ended at its start: " + self.process.stderr.read().decode()[-2000:])
            if os.path.exists(port_file):
                text = open(port_file).read().split()
                if text:
                    self.port = int(text[0])
            time.sleep(0.1)
        if self.port is None:
            raise Failure("Chromium did not open its DevTools port")

    def page_url(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
            for target in json.load(r):
                if target.get("type") == "page":
                    return target["webSocketDebuggerUrl"]
        raise Failure("Chromium has no page")

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Page:
    """One page over the DevTools protocol."""

    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0
        self.pending = {}
        self.console = []
        self.keep_picture = None  # where to write the page's picture when a wait times out
        self.notices = []  # the boxes answered
        self.compared = self.identical = 0  # pages compared with the native ones, and found the same
        self.reader = asyncio.ensure_future(self.read())

    async def read(self):
        async for text in self.socket:
            message = json.loads(text)
            if "id" in message and message["id"] in self.pending:
                self.pending.pop(message["id"]).set_result(message)
            elif message.get("method") == "Runtime.exceptionThrown":
                self.console.append("exception: " + json.dumps(message["params"]["exceptionDetails"])[:500])
            elif message.get("method") == "Runtime.consoleAPICalled":
                args = message["params"]["args"]
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args)[:500])

    async def send(self, method, **params):
        self.next_id += 1
        future = asyncio.get_event_loop().create_future()
        self.pending[self.next_id] = future
        await self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        reply = await asyncio.wait_for(future, 120)
        if "error" in reply:
            raise Failure("%s: %s" % (method, reply["error"]))
        return reply["result"]

    async def eval(self, expression):
        result = await self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure("in the page, %s: %s" % (expression[:80], result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    async def until(self, expression, what, timeout_s=WAIT_TIMEOUT_S, watch=True):
        """Polls `expression` until it is true. While `watch`, an error the
        page shows ends the wait at once, and a box over the game is seen to."""
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            value = await self.eval(expression)
            if value:
                return value
            state = await self.eval("document.body ? document.body.dataset.velqState || '' : ''")
            if state == "error" and watch:
                message = await self.eval("(document.getElementById('velq-message')||{}).textContent || ''")
                raise Failure("waiting for %s, the page shows an error: %s" % (what, message))
            if watch:
                await self.answer_box(what)
            await asyncio.sleep(0.01)
        tail = "\n  ".join(self.console[-15:])
        seen = await self.eval("window.__velq ? __velq.waits.map(function (w) { return w.kind; }).join(' ') : ''")
        mark = await self.eval("document.body ? document.body.getAttribute('data-player-wait') : null")
        if self.keep_picture:
            try:
                rgba = base64.b64decode(await self.eval("__velqBase64(Module.velqWindowPicture())"))
                write_png_rgb(self.keep_picture, PICTURE_W, PICTURE_H,
                              b"".join(rgba[i:i + 3] for i in range(0, len(rgba), 4)))
            except Failure:
                pass  # no engine yet
        raise Failure("waited %d s for %s in vain (the page's waits so far: %s; its mark now: %s); "
                      "the page's console ends:\n  %s" % (timeout_s, what, seen, mark, tail))

    async def answer_box(self, what):
        """A box the page shows over the game. Movies need libraries the web
        player has not: it says so in a box and the game goes on, which is
        allowed (the box is answered and noted); any other box is a failure."""
        box = await self.eval("__velqBox()")
        if not box or not box["open"]:
            return
        text = box["caption"] + ": " + box["text"]
        if not text.startswith("AVI Error"):
            raise Failure("waiting for %s, the page shows a box: %s" % (what, text))
        self.notices.append(text)
        await self.eval("__velqAnswerBox()")

    async def now_ms(self):
        return await self.eval("performance.now()")

    async def click(self, kind, x, y):
        box = await self.eval("(function(){var r=document.getElementById('velq-canvas').getBoundingClientRect();"
                              "return [r.left, r.top, r.width, r.height];})()")
        cx = box[0] + (x + 0.5) * box[2] / PICTURE_W
        cy = box[1] + (y + 0.5) * box[3] / PICTURE_H
        button = "left" if kind == "click" else "right"
        await self.send("Input.dispatchMouseEvent", type="mouseMoved", x=cx, y=cy)
        await self.send("Input.dispatchMouseEvent", type="mousePressed", x=cx, y=cy, button=button, clickCount=1)
        await self.send("Input.dispatchMouseEvent", type="mouseReleased", x=cx, y=cy, button=button, clickCount=1)
        return await self.now_ms()

    async def wait_at(self, index, kind, what):
        """The page's wait number `index` (counting from the document's
        start, timer pauses not counted), which must be of `kind`: the page
        counts each wait it begins, so a new wait is never taken for the
        return to an outer one (a menu over a choice ending)."""
        await self.until("__velq.waits.length > %d" % index, what)
        record = await self.eval(
            "(function(w){return {kind: w.kind, t: w.t, picture: typeof w.picture === 'string' ? "
            "'!' + w.picture : w.picture ? __velqBase64(w.picture) : null};})(__velq.waits[%d])" % index)
        if record["kind"] != kind:
            seen = await self.eval("__velq.waits.map(function (w) { return w.count + ':' + w.kind; }).join(' ')")
            raise Failure("%s: the page's wait %d is a %s wait, natively a %s wait (the page's waits, each "
                          "with its number among all the waits it began: %s)" % (what, index, record["kind"], kind, seen))
        return record

    def new_document(self):
        pass  # the recorder starts afresh with each document

    async def sleep_until(self, page_ms):
        left = page_ms - await self.now_ms()
        if left > 0:
            await asyncio.sleep(left / 1000)


def compare_picture(record, png_path, what):
    """Nothing when the page's picture equals the native one, else why not."""
    if record["picture"] is None or record["picture"].startswith("!"):
        return "%s: Module.velqWindowPicture() gave no picture (%s)" % (what, (record["picture"] or "")[1:])
    rgba = base64.b64decode(record["picture"])
    if len(rgba) != PICTURE_W * PICTURE_H * 4:
        return "%s: the page's picture has %d bytes, not 640x480 RGBA" % (what, len(rgba))
    width, height, rgb = read_png_rgb(png_path)
    if (width, height) != (PICTURE_W, PICTURE_H):
        return "%s: the native picture is %dx%d" % (what, width, height)
    page_rgb = b"".join(rgba[i:i + 3] for i in range(0, len(rgba), 4))
    if page_rgb == rgb:
        return None
    write_png_rgb(png_path[:-4] + "-page.png", PICTURE_W, PICTURE_H, page_rgb)
    differing = [i // 3 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != page_rgb[i:i + 3]]
    first = differing[0]
    return "%s: %d pixels differ from the native picture, the first at (%d, %d): page %s, native %s" % (
        what, len(differing), first % PICTURE_W, first // PICTURE_W, page_rgb[first * 3:first * 3 + 3].hex(),
        rgb[first * 3:first * 3 + 3].hex())


async def idle_cpu(page, seconds):
    """The main thread's busy share over `seconds` of a wait, from the
    renderer's own task time (Performance.getMetrics)."""
    async def task_s():
        metrics = (await page.send("Performance.getMetrics"))["metrics"]
        return {m["name"]: m["value"] for m in metrics}["TaskDuration"]
    start_task, start = await task_s(), time.monotonic()
    await asyncio.sleep(seconds)
    return (await task_s() - start_task) / (time.monotonic() - start)


async def play(page, clicks, waits, click_anchors, shots, problems, label):
    """Plays the clicks in the page, each as long after the wait or click it
    follows as natively; compares the picture at each wait it follows that
    has a native picture in `shots`."""
    times = {}
    for i, (anchor, click) in enumerate(zip(click_anchors, clicks)):
        kind, ref, offset = anchor
        if kind == "wait":
            what = "%s wait %d (%s, native %d ms)" % (label, ref, waits[ref][1], waits[ref][0])
            record = await page.wait_at(ref, waits[ref][1], what)
            shot = os.path.join(shots, "wait-%02d.png" % ref) if shots else None
            if shot and os.path.exists(shot):
                problem = compare_picture(record, shot, what)
                page.compared += 1
                if problem:
                    problems.append(problem)
                else:
                    page.identical += 1
            start = record["t"]
        else:
            start = times[ref]
        await page.sleep_until(start + offset)
        times[i] = await page.click(click[1], click[2], click[3])
    return times


async def run_browser(args, work, figures, problems):
    clicks = parse_clicks(args.play_through)
    # The native run, twice: where it waits, then its pictures there.
    native_game = os.path.join(work, "native-demo")
    shutil.copytree(args.demo, native_game)
    events = [(c[0], "%s %d %d" % (c[1], c[2], c[3])) for c in clicks]
    first = native_run(args.velquorin, native_game, "".join("%d %s\n" % e for e in events), 300000, work)
    waits = player_waits(first)
    shutil.rmtree(native_game)
    shutil.copytree(args.demo, native_game)
    shots = os.path.join(work, "native-shots")
    os.makedirs(shots)
    second = native_run(args.velquorin, native_game, with_shots(events, waits, shots), 300000, work)
    if player_waits(second) != waits or second[-1].split(" ", 1)[1] != "exit: end":
        raise Failure("the native play-through does not play the same way twice, or does not end")
    skipped = in_movies(first, clicks)
    clicks = [c for i, c in enumerate(clicks) if i not in skipped]
    figures["clicks_left_out_in_movies"] = len(skipped)
    click_anchors = anchors(clicks, waits)

    # The save the play-through left, loaded from the right-click menu at the
    # first click wait: where it comes back to, natively.
    reload_clicks = [(1000, "rclick", 5, 5), (2000, "click", 250, 226), (3000, "click", 320, 170),
                     (4000, "click", 250, 280)]
    first_wait = waits[0][0]
    reload_events = [(first_wait + c[0], "%s %d %d" % (c[1], c[2], c[3])) for c in reload_clicks]
    probe = native_run(args.velquorin, native_game, "".join("%d %s\n" % e for e in reload_events),
                       first_wait + 20000, work)
    if not any(line.endswith("load: 1") for line in probe):
        raise Failure("natively, the menu clicks of the reload check load no save: " + " | ".join(probe[-8:]))
    probe_waits = player_waits(probe)
    reload_waits = [w for w in probe_waits if w[0] > reload_events[-1][0]][:1]
    if not reload_waits:
        raise Failure("natively, no wait follows the load")
    # Each menu click follows the wait it was given at natively (the menu's
    # own, its dialog's), never a fixed time a slow machine may not keep.
    reload_anchors = anchors([(first_wait + c[0],) + c[1:] for c in reload_clicks], probe_waits)
    reload_shots = os.path.join(work, "native-reload-shots")
    os.makedirs(reload_shots)
    shutil.rmtree(native_game)
    shutil.copytree(args.demo, native_game)
    native_run(args.velquorin, native_game, with_shots(events, waits, shots), 300000, work)  # the same save
    native_run(args.velquorin, native_game, with_shots(reload_events, reload_waits, reload_shots),
               first_wait + 20000, work)

    # The sites.
    site = os.path.join(work, "site")
    export(args.velquorin, args.player, args.demo, site)
    error_game = os.path.join(work, "error-game")
    os.makedirs(error_game)
    with open(os.path.join(error_game, "0.txt"), "wb") as f:
        f.write("*define\ngame\n*start\nbogus 3\n".encode("cp932"))
    error_lines = native_run(args.velquorin, error_game, "", 10000, work)
    native_box = [line.split("box: ", 1)[1] for line in error_lines if " box: " in line]
    if not native_box:
        raise Failure("natively, the error game shows no box")
    error_site = os.path.join(work, "error-site")
    export(args.velquorin, args.player, error_game, error_site)
    server = serve(work)
    base = "http://127.0.0.1:%d/" % server.server_address[1]

    wasm = open(os.path.join(args.player, "velquorin.wasm"), "rb").read()
    figures["wasm_bytes"] = len(wasm)
    figures["wasm_gzip_bytes"] = len(gzip.compress(wasm, 9))

    profile = tempfile.mkdtemp(prefix="velq-chromium-", dir=work)
    browser = Chromium(profile)
    try:
        async with websockets.connect(browser.page_url(), max_size=None, ping_interval=None) as socket:
            page = Page(socket)
            page.keep_picture = os.path.join(work, "page-at-timeout.png")
            await page.send("Page.enable")
            await page.send("Runtime.enable")
            await page.send("Performance.enable")
            await page.send("Page.addScriptToEvaluateOnNewDocument", source=WAIT_RECORDER)

            async def play_through():
                say("playing the demo in the browser (%d clicks, %d waits checked)" % (len(clicks), len(waits)))
                started = time.monotonic()
                await page.send("Page.navigate", url=base + "site/index.html")
                await page.until("document.body && document.body.dataset.velqState === 'running'", "the game to start")
                figures["load_to_running_ms"] = round((time.monotonic() - started) * 1000)
                await page.until("__velq.waits.length > 0", "the first wait")
                figures["load_to_first_wait_ms"] = round((time.monotonic() - started) * 1000)
                await play(page, clicks, waits, click_anchors, shots, problems, "play-through")
                await page.until("document.body.dataset.velqState === 'ended'", "the game to end after the last click")

            async def reload_and_load():
                say("reloading the page and loading the play-through's save")
                await page.send("Page.reload")
                page.new_document()
                await page.until("document.body && document.body.dataset.velqState === 'running'",
                                 "the game to start again")
                record = await page.wait_at(0, waits[0][1], "the first wait after the reload")
                figures["idle_cpu_at_click_wait"] = await idle_cpu(page, 5)
                await play(page, reload_clicks, probe_waits, reload_anchors, None, problems, "reload check")
                index = probe_waits.index(reload_waits[0])
                ms, kind = probe_waits[index]
                record = await page.wait_at(index, kind, "the wait natively at %d ms of the reload check" % ms)
                problem = compare_picture(record, os.path.join(reload_shots, "wait-00.png"),
                                          "the page of the loaded save")
                page.compared += 1
                if problem:
                    problems.append(problem)
                else:
                    page.identical += 1

            async def error_box():
                say("opening a game whose script has an error")
                await page.send("Page.navigate", url=base + "error-site/index.html")
                page.new_document()
                # The box: the title as its caption, the message, and under it
                # the place in the script, as on the desktop.
                text = await page.until("(function(){var b=__velqBox();"
                                        "return b && b.text ? b.caption + ': ' + b.text : '';})()", "the error's message box",
                                        watch=False)
                if not text.startswith(native_box[0]):
                    problems.append("the error box says %r, natively %r" % (text, native_box[0]))
                figures["error_box"] = text

            # Each part on its own: one that fails says why and the next runs.
            for part in (play_through, reload_and_load, error_box):
                try:
                    await part()
                except Failure as failure:
                    problems.append(str(failure))
            figures["pages_compared"] = page.compared
            figures["pages_identical"] = page.identical
            figures["native_waits_in_the_play_through"] = len(waits)
            figures["boxes_answered"] = page.notices
    finally:
        browser.close()
        server.shutdown()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--velquorin", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--play-through", required=True)
    parser.add_argument("--figures", help="write the figures here as JSON")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    for name in ("velquorin", "player", "demo", "play_through"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if not os.path.isfile(os.path.join(args.player, "velquorin.wasm")):
        say("no web player in %s: build it with scripts/build-web.sh" % args.player)
        return 1
    if not os.access("/usr/bin/chromium", os.X_OK):
        say("no /usr/bin/chromium: scripts/install-deps.sh web installs it")
        return 1
    work = tempfile.mkdtemp(prefix="velq-browser-test-")
    figures, problems = {}, []
    try:
        asyncio.run(run_browser(args, work, figures, problems))
    except Failure as failure:
        problems.append(str(failure))
    finally:
        if args.keep:
            say("the work folder: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    for name, value in figures.items():
        say("figure: %s = %s" % (name, round(value, 5) if isinstance(value, float) else value))
    if args.figures:
        with open(args.figures, "w") as f:
            json.dump(figures, f, indent=1, ensure_ascii=False)
    for problem in problems:
        say("FAILED: " + problem)
    if not problems:
        say("every checked page matched the native player bit for bit; the save survived the reload; "
            "the error showed in the page")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
