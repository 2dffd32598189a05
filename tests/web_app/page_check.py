#!/usr/bin/python3
"""Checks the web player's own page parts in headless Chromium, through the
DevTools protocol: saves and settings kept in IndexedDB across a reload,
the input dialog and message boxes as HTML dialogs (#velq-message, also
for a built-in error), WAVE sound through Web Audio (suspended after a
silence, resumed by the next sound), the HTML menu bar posting the shell's
commands, a picture from a ZIP archive of the game (libarchive, as on the
desktop), the count of waits begun (a menu over a choice), and the
"choose a game" screen (a .zip, a folder, a drop, a file that is no
ZIP).

    tests/web_app/page_check.py [PLAYER_DIR]

PLAYER_DIR is what scripts/build-web.sh writes (build/web/player). Each
check serves a small game of its own from a temporary folder. Needs
chromium and python3-websockets (Debian packages); exits 77 when either
is missing, 1 when a check fails.
"""
import asyncio
import base64
import functools
import http.server
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zipfile

try:
    import websockets
except ImportError:
    print('page_check: python3-websockets is not installed; skipped', file=sys.stderr)
    sys.exit(77)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLAYER = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build/web/player'))
failures = []


def check(what, ok, detail=''):
    print(('ok   ' if ok else 'FAIL ') + what + (f'  ({detail})' if detail != '' else ''))
    if not ok:
        failures.append(what)


# --- the browser ------------------------------------------------------------------------------

class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='velq-chromium-')
        self.proc = subprocess.Popen(
            ['chromium', '--headless=new', '--no-sandbox', '--disable-gpu', '--remote-debugging-port=0',
             f'--user-data-dir={self.profile}', '--window-size=900,700', 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        for _ in range(200):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        for _ in range(100):
            try:
                tabs = json.load(urllib.request.urlopen(f'http://127.0.0.1:{port}/json'))
                self.ws_url = [t for t in tabs if t['type'] == 'page'][0]['webSocketDebuggerUrl']
                return
            except Exception:
                time.sleep(0.05)
        raise RuntimeError('chromium gave no page to drive')

    def close(self):
        self.proc.terminate()
        self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, ws):
        self.ws, self.id, self.console = ws, 0, []

    async def call(self, method, **params):
        self.id += 1
        mine = self.id
        await self.ws.send(json.dumps({'id': mine, 'method': method, 'params': params}))
        while True:
            msg = json.loads(await self.ws.recv())
            if msg.get('id') == mine:
                if 'error' in msg:
                    raise RuntimeError(msg['error'])
                return msg['result']
            if msg.get('method') == 'Runtime.consoleAPICalled':
                self.console.append(' '.join(str(a.get('value', '')) for a in msg['params']['args']))

    async def eval(self, expr):
        r = await self.call('Runtime.evaluate', expression=expr, awaitPromise=True, returnByValue=True)
        if 'exceptionDetails' in r:
            raise RuntimeError(r['exceptionDetails'].get('exception', {}).get('description', 'exception'))
        return r['result'].get('value')

    async def wait_for(self, expr, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            try:
                if await self.eval(expr):
                    return
            except RuntimeError:
                pass  # the page is still loading
            await asyncio.sleep(0.05)
        raise RuntimeError('timed out waiting for ' + expr + '; console: ' + ' | '.join(self.console[-5:]))

    async def click(self, x, y, button='left'):
        for kind in ('mousePressed', 'mouseReleased'):
            await self.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button=button, clickCount=1)

    async def centre(self):
        return await self.eval('(() => { const p = Module.velqWindowPicture(); const i = (240 * 640 + 320) * 4;'
                               ' return [p[i], p[i + 1], p[i + 2]]; })()')

    async def set_files(self, selector, paths):
        doc = await self.call('DOM.getDocument')
        node = await self.call('DOM.querySelector', nodeId=doc['root']['nodeId'], selector=selector)
        await self.call('DOM.setFileInputFiles', nodeId=node['nodeId'], files=paths)


async def open_page(browser, url):
    ws = await websockets.connect(browser.ws_url, max_size=2 ** 28)
    page = Page(ws)
    for domain in ('Runtime', 'Page', 'DOM'):
        await page.call(domain + '.enable')
    await page.call('Page.navigate', url=url)
    return page


# --- the sites --------------------------------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f'http://127.0.0.1:{server.server_address[1]}/index.html'


def script(text):
    return text.replace('\n', '\r\n').encode('cp932')


def bmp(rgb):
    w, h = 640, 480
    data = bytes([rgb[2], rgb[1], rgb[0]]) * w * h
    return (b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) +
            struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0) + data)


def tone_wav():
    rate = 44100
    frames = b''.join(struct.pack('<hh', s, s) for s in
                      (int(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(rate)))
    return (b'RIFF' + struct.pack('<I', 36 + len(frames)) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 2, rate, rate * 4, 4, 16) + b'data' + struct.pack('<I', len(frames)) + frames)


def site(scratch, name, title=None, files=None):
    """The player in scratch/name, with game.json for `files` when given."""
    folder = os.path.join(scratch, name)
    shutil.copytree(PLAYER, folder)
    if files is not None:
        os.makedirs(os.path.join(folder, 'game'))
        listing = []
        for path, data in files.items():
            open(os.path.join(folder, 'game', path), 'wb').write(data)
            listing.append({'path': path, 'size': len(data)})
        json.dump({'title': title, 'files': listing}, open(os.path.join(folder, 'game.json'), 'w'), ensure_ascii=False)
    return folder


# --- the checks -------------------------------------------------------------------------------

SAVE_GAME = '''*define
globalon
game
*start
if %200 == 2 goto *again
bg #0000ff,1
mov %200, 2
click
end
*again
bg #ff0000,1
click
end
'''


async def saves_survive_a_reload(browser, scratch):
    _, url = serve(site(scratch, 'saves', '保存のテスト', {'0.txt': script(SAVE_GAME)}))
    page = await open_page(browser, url)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    check('first run: nothing saved yet', await page.centre() == [0, 0, 255], await page.centre())
    await page.click(450, 300)
    await page.wait_for('document.body.dataset.velqState == "ended"')
    await page.eval('Module.velqStorageSettled()')
    await page.call('Page.reload')
    await asyncio.sleep(0.3)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    check('after a reload the saved globals are back', await page.centre() == [255, 0, 0], await page.centre())
    games = await page.eval('Module.FS.readdir("/persist/games").filter(n => n[0] != ".")')
    check('the saves are under the game\'s own key', len(games) == 1 and games[0].startswith('保存のテスト-'), games)
    await page.ws.close()


BOX_GAME = '''*define
game
*start
inputstr $0,"名前は？",10,1
bg #00ff00,1
mesbox $0,"挨拶"
waveloop "tone.wav"
play "tune.mid"
mp3 "song.mp3"
click
end
'''

# One track, one note: a MIDI file as small as one can be.
TUNE_MID = (b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', 12) +
            bytes([0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00]))


async def type_entry(page, text):
    await page.eval('(() => { const f = document.querySelector("dialog.velq-input input");'
                    f' f.value = {json.dumps(text)}; document.querySelector("dialog.velq-input button").click(); }})()')


async def boxes_sound_and_menu(browser, scratch):
    _, url = serve(site(scratch, 'boxes', '箱のテスト', {'0.txt': script(BOX_GAME), 'tone.wav': tone_wav(),
                                                      'tune.mid': TUNE_MID, 'song.mp3': b'ID3' + bytes(64)}))
    page = await open_page(browser, url)
    await page.wait_for('!!document.querySelector("dialog.velq-input[open]")')
    texts = await page.eval('[...document.querySelectorAll("dialog.velq-input h2, dialog.velq-input p, '
                            'dialog.velq-input button")].map(e => e.textContent)')
    check('the input dialog: caption, prompt, 決定', texts == ['文字列入力', '名前は？', '決定'], texts)
    await type_entry(page, 'hanako')
    await page.wait_for('!!document.querySelector("dialog.velq-ok[open]")')
    refusal = await page.eval('document.getElementById("velq-message").textContent')
    check('a refused entry is explained in #velq-message', refusal == '全て全角文字で入力してください。', refusal)
    await page.eval('document.querySelector("dialog.velq-ok button").click()')
    await page.wait_for('!!document.querySelector("dialog.velq-input[open]")')
    check('the dialog opens again with what was typed',
          await page.eval('document.querySelector("dialog.velq-input input").value') == 'hanako')
    await type_entry(page, '花子')
    await page.wait_for('!!document.querySelector("dialog.velq-ok[open]")')
    shown = await page.eval('[document.querySelector("dialog.velq-ok h2").textContent,'
                            ' document.getElementById("velq-message").textContent]')
    check('mesbox shows the accepted entry', shown == ['挨拶', '花子'], shown)
    # A real click: the page's first gesture, which lets the sound start.
    at = await page.eval('(() => { const r = document.querySelector("dialog.velq-ok button").getBoundingClientRect();'
                         ' return [r.x + r.width / 2, r.y + r.height / 2]; })()')
    await page.click(*at)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    check('the message stays readable after its box closed',
          await page.eval('document.getElementById("velq-message").textContent') == '花子')
    await page.wait_for('Module.velqAudio.state() == "running"', timeout=10)
    await page.eval('Module.velqAudio.heard()')
    await asyncio.sleep(0.5)
    heard = await page.eval('Module.velqAudio.heard()')
    # 8000 / 32768: the tone as the mixer renders it, gain 1.
    check('the WAVE is heard through Web Audio', heard['pulls'] > 0 and abs(heard['peak'] - 0.2441) < 0.001, heard)
    notices = await page.eval('[...document.querySelectorAll(".velq-notice")].map(e => e.textContent)')
    check('what does not play yet says so on the page, once each',
          sorted(n.split()[0] for n in notices) == ['MIDI', 'MP3'], notices)
    heads = await page.eval('[...document.querySelectorAll(".velq-menu-head")].map(e => e.textContent)')
    check('the menu bar has the desktop\'s entries', heads == ['終了', '画面', 'フォント', '選択肢まで進む', '表示形式',
                                                            '文字速度', 'ＷＡＶＥ', 'バージョン情報'], heads)
    marks = ('[...[...document.querySelectorAll(".velq-menu-entry")].find(e => e.firstChild.textContent == "画面")'
             '.querySelectorAll(".velq-menu-item")].map(e => e.textContent + (e.classList.contains("velq-checked") ? "*" : ""))')
    before = await page.eval(marks)
    await page.eval('[...document.querySelectorAll(".velq-menu-head")].find(e => e.textContent == "画面").click()')
    await page.eval('document.querySelector(".velq-open .velq-menu-item:not(.velq-checked)").click()')
    await page.wait_for(marks + '.join() != ' + json.dumps(','.join(before)), timeout=5)
    check('a choice reaches the shell, which moves the mark', True, f'{before} -> {await page.eval(marks)}')
    await page.eval('[...document.querySelectorAll(".velq-menu-head")].find(e => e.textContent == "バージョン情報").click()')
    await page.wait_for('!!document.querySelector("dialog.velq-ok[open]")')
    version = await page.eval('document.getElementById("velq-message").textContent')
    check('a command on the bar opens its box', 'Velquorin for Linux' in version, version.replace('\n', ' / '))
    await page.ws.close()


REST_GAME = '''*define
game
*start
bg #000000,1
click
wave "tone.wav"
click
end
'''


async def sound_rests_in_silence_and_comes_back(browser, scratch):
    _, url = serve(site(scratch, 'rest', '休みのテスト', {'0.txt': script(REST_GAME), 'tone.wav': tone_wav()}))
    page = await open_page(browser, url)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    await page.click(890, 10)  # a gesture on the bar's empty end: the sound starts, the game sees nothing
    await page.wait_for('Module.velqAudio.state() == "running"', timeout=10)
    await page.wait_for('Module.velqAudio.state() == "suspended"', timeout=10)
    check('silence suspends the page\'s sound', True)
    await page.click(450, 300)
    await page.wait_for('Module.velqAudio.state() == "running"', timeout=10)
    await page.eval('Module.velqAudio.heard()')
    await asyncio.sleep(0.4)
    heard = await page.eval('Module.velqAudio.heard()')
    check('the next sound resumes it and is heard', heard['pulls'] > 0 and abs(heard['peak'] - 0.2441) < 0.001, heard)
    await page.ws.close()


AUTO_GAME = '''*define
game
*start
bg #0000ff,1
click
bg #ff0000,1
click
end
'''


async def settings_survive_a_reload(browser, scratch):
    _, url = serve(site(scratch, 'settings', '設定のテスト', {'0.txt': script(AUTO_GAME)}))
    page = await open_page(browser, url)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    await page.call('Page.bringToFront')
    await page.eval('document.getElementById("velq-canvas").focus()')
    for kind in ('keyDown', 'keyUp'):
        await page.call('Input.dispatchKeyEvent', type=kind, key='a', code='KeyA', text='a' if kind == 'keyDown' else '',
                        windowsVirtualKeyCode=65)
    # Auto-forward on: the wait ends by itself, and the setting is in the store.
    await page.wait_for('(() => { const p = Module.velqWindowPicture(); return p[(240 * 640 + 320) * 4] == 255; })()', 10)
    await page.eval('Module.velqStorageSettled()')
    await page.call('Page.reload')
    await asyncio.sleep(0.3)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    await page.wait_for('(() => { const p = Module.velqWindowPicture(); return p[(240 * 640 + 320) * 4] == 255; })()', 10)
    check('a player\'s setting (auto-forward) is back after a reload', True,
          await page.eval('Module.FS.readdir("/persist/config/velquorin").filter(n => n[0] != ".")'))
    await page.ws.close()


ERROR_GAME = '''*define
game
*start
bg #ff00ff,1
mov %1, $2
end
'''


async def a_built_in_error_shows_in_its_box(browser, scratch):
    _, url = serve(site(scratch, 'error', '誤りのテスト', {'0.txt': script(ERROR_GAME)}))
    page = await open_page(browser, url)
    await page.wait_for('!!document.querySelector("dialog.velq-ok[open]")')
    text = await page.eval('document.getElementById("velq-message").textContent')
    check('a script error\'s built-in text shows in #velq-message', text.endswith('\n\n0.txt 5行目') and len(text) > 12,
          text.replace('\n', ' / '))
    await page.eval('document.querySelector("dialog.velq-ok button").click()')
    await page.wait_for('document.body.dataset.velqState == "error"', timeout=10)
    check('the run then ends in the error state', True)
    await page.ws.close()


ARCHIVE_GAME = '''*define
arc "data.zip|axzip.spi"
game
*start
bg "pics\\a.bmp",1
click
end
'''


async def pictures_from_a_zip_archive(browser, scratch):
    import io
    data = io.BytesIO()
    with zipfile.ZipFile(data, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('Pics/A.bmp', bmp((12, 34, 56)))
    _, url = serve(site(scratch, 'archive', '書庫のテスト', {'0.txt': script(ARCHIVE_GAME), 'data.zip': data.getvalue()}))
    page = await open_page(browser, url)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    check('a picture is read from a ZIP archive of the game', await page.centre() == [12, 34, 56], await page.centre())
    await page.ws.close()


MENU_GAME = '''*define
rmenu "ウィンドウを消す",windowerase
game
*start
bg #336699,1
select "はい",*yes,"いいえ",*no
*yes
*no
click
end
'''


async def names_in_game_json_stay_in_the_game(browser, scratch):
    """game.json comes with the site: a name in it that climbs out of the
    game's folder is passed over, and nothing is written beside the saves."""
    folder = site(scratch, 'climb', '外へ', {'0.txt': script('*define\ngame\n*start\nあいう@\nend\n')})
    open(os.path.join(folder, 'evil.txt'), 'w').write('x')
    listing = json.load(open(os.path.join(folder, 'game.json')))
    listing['files'] += [{'path': '../persist/evil.txt', 'size': 1}, {'path': 'a/../../evil.txt', 'size': 1}]
    json.dump(listing, open(os.path.join(folder, 'game.json'), 'w'), ensure_ascii=False)
    _, url = serve(folder)
    page = await open_page(browser, url)
    await page.wait_for('document.body.dataset.playerWait == "click"')
    found = await page.eval('JSON.stringify([Module.FS.readdir("/game"), Module.FS.readdir("/persist"),'
                            ' Module.FS.readdir("/")])')
    game, persist, top = json.loads(found)
    check('names of game.json that climb out of the game are passed over',
          sorted(game) == ['.', '..', '0.txt'] and 'evil.txt' not in persist and 'evil.txt' not in top, found)
    await page.ws.close()


async def a_wait_inside_a_wait_is_counted(browser, scratch):
    """The menu over a choice is a choice wait too: the mark alone cannot
    tell its end (back to the choice) from a new choice wait; the count of
    waits begun can."""
    _, url = serve(site(scratch, 'menu', '待ちのテスト', {'0.txt': script(MENU_GAME)}))
    page = await open_page(browser, url)
    await page.wait_for('document.body.dataset.playerWait == "choice"')
    begun = int(await page.eval('document.body.dataset.playerWaitCount'))
    await page.eval('window.__before = Module.velqWindowPicture(); 0')
    differs = '(() => { const p = Module.velqWindowPicture(); return p.some((v, i) => v !== %s[i]); })()'
    box = await page.eval('(() => { const r = document.getElementById("velq-canvas").getBoundingClientRect();'
                          ' return [r.left + r.width / 2, r.top + r.height / 2]; })()')
    await page.click(box[0], box[1], 'right')
    await page.wait_for(f'document.body.dataset.playerWaitCount == "{begun + 1}" && ' + differs % '__before')
    check('the menu over the choice is one more wait begun, of the choice kind',
          await page.eval('document.body.dataset.playerWait') == 'choice')
    await page.eval('window.__menu = Module.velqWindowPicture(); 0')
    await page.click(box[0], box[1], 'right')
    await page.wait_for(differs % '__menu')  # the menu is gone
    got = [await page.eval('document.body.dataset.playerWait'), await page.eval('document.body.dataset.playerWaitCount')]
    check('when the menu closes, the choice\'s kind is back and no wait is counted', got == ['choice', str(begun + 1)],
          got)
    await page.ws.close()


def chooser_games(scratch):
    games = os.path.join(scratch, 'games')
    os.makedirs(os.path.join(games, 'FolderGame', 'sub'))
    body = '*define\ngame\n*start\nbg "sub\\\\pic.bmp",1\nclick\nend\n'
    with zipfile.ZipFile(os.path.join(games, 'ZipGame.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('ZipGame/0.txt', script(body))
        z.writestr('ZipGame/SUB/Pic.BMP', bmp((255, 128, 0)))
    open(os.path.join(games, 'FolderGame', '0.txt'), 'wb').write(script(body))
    open(os.path.join(games, 'FolderGame', 'sub', 'pic.bmp'), 'wb').write(bmp((0, 128, 255)))
    open(os.path.join(games, 'not-a-zip.zip'), 'wb').write(b'PK\x03\x04 nothing here')
    return games


async def chooser(browser, scratch):
    games = chooser_games(scratch)
    folder = site(scratch, 'chooser')
    shutil.copy(os.path.join(games, 'ZipGame.zip'), os.path.join(folder, 'drop.zip'))
    _, url = serve(folder)
    for how in ('zip', 'folder', 'drop'):
        page = await open_page(browser, url)
        await page.wait_for('!!document.getElementById("velq-chooser")')
        if how == 'zip':
            await page.set_files('#velq-choose-zip', [os.path.join(games, 'not-a-zip.zip')])
            await page.wait_for('document.getElementById("velq-chooser-problem").textContent.includes("ZIP")')
            check('a file that is no ZIP leaves the player at the chooser, told why', True,
                  await page.eval('document.getElementById("velq-chooser-problem").textContent'))
            await page.set_files('#velq-choose-zip', [os.path.join(games, 'ZipGame.zip')])
            expect, title = [255, 128, 0], 'ZipGame'
        elif how == 'folder':
            await page.set_files('#velq-choose-folder', [os.path.join(games, 'FolderGame')])
            expect, title = [0, 128, 255], 'FolderGame'
        else:
            await page.eval('(async () => { const bytes = await (await fetch("drop.zip")).arrayBuffer();'
                            ' const dt = new DataTransfer(); dt.items.add(new File([bytes], "ZipGame.zip"));'
                            ' document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true,'
                            ' cancelable: true})); })()')
            expect, title = [255, 128, 0], 'ZipGame'
        await page.wait_for('document.body.dataset.playerWait == "click"')
        got = [await page.centre(), await page.eval('document.title'),
               await page.eval('!!document.getElementById("velq-chooser")')]
        check(f'a game given as a {how} plays from /game under its name', got == [expect, title, False], got)
        await page.ws.close()


async def main():
    if not shutil.which('chromium'):
        print('page_check: chromium is not installed; skipped', file=sys.stderr)
        return 77
    if not os.path.exists(os.path.join(PLAYER, 'velquorin.wasm')):
        print(f'page_check: no player in {PLAYER} (run scripts/build-web.sh)', file=sys.stderr)
        return 1
    scratch = tempfile.mkdtemp(prefix='velq-page-check-')
    browser = Browser()
    try:
        for each in (saves_survive_a_reload, settings_survive_a_reload, boxes_sound_and_menu, sound_rests_in_silence_and_comes_back,
                     a_built_in_error_shows_in_its_box,
                     pictures_from_a_zip_archive, a_wait_inside_a_wait_is_counted, names_in_game_json_stay_in_the_game,
                     chooser):
            try:
                await each(browser, scratch)
            except Exception as error:  # one check's failure is reported, the others still run
                check(each.__name__, False, error)
    finally:
        browser.close()
        shutil.rmtree(scratch, ignore_errors=True)
    print('page_check: ' + ('all passed' if not failures else f'{len(failures)} failed'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(asyncio.run(main()))
