#!/usr/bin/python3
"""The text server with a real WebSocket client (python3-websockets).

Usage: text_server_client.py VELQUORIN

Plays small games headless with --text-server and checks, as a reading aid
would see them: lines arrive in order as plain text; a late client first
gets the line on screen; a ninth client is refused; a client that never
reads is dropped and the game's transcript is what it is without it; a
client that sends anything is closed; a port in use costs one line on
standard error; without the option nothing listens.
"""
import asyncio
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

import websockets
from websockets.exceptions import ConnectionClosed, InvalidHandshake, InvalidMessage

BINARY = sys.argv[1]
FAILURES = []

# A busy loop long enough, in real time, for the clients to connect while
# the game is at its first line (the headless clock is virtual: a `wait`
# takes no real time). FOREVER keeps the game running until it is stopped.
SHORT_LOOP = "*loop\ninc %1\nif %1 < 400000 goto *loop"
FOREVER = "*forever\ninc %1\ngoto *forever"


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED:", what, file=sys.stderr)


def write_game(body):
    folder = tempfile.mkdtemp(prefix="velq-textout-")
    script = "*define\ngame\n*start\n" + body + "\n"
    with open(os.path.join(folder, "0.txt"), "wb") as f:
        f.write(script.encode("cp932"))
    return folder


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(folder, args, input_text=""):
    env = dict(os.environ, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder)
    input_path = os.path.join(folder, "input.txt")
    with open(input_path, "w") as f:
        f.write(input_text)
    return subprocess.Popen([BINARY, "--headless", "--input", input_path, *args, folder],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)


def connect(port, **kwargs):
    return websockets.connect(f"ws://127.0.0.1:{port}/", open_timeout=5, ping_interval=None, **kwargs)


async def connect_when_listening(port, **kwargs):
    deadline = time.monotonic() + 20
    while True:
        try:
            return await connect(port, **kwargs)
        except (ConnectionRefusedError, ConnectionResetError, OSError):
            if time.monotonic() > deadline:
                raise
            await asyncio.sleep(0.01)


async def recv(ws, timeout):
    return await asyncio.wait_for(ws.recv(), timeout)


async def receive_all(ws, timeout):
    got = []
    try:
        while True:
            got.append(await recv(ws, timeout))
    except (ConnectionClosed, asyncio.TimeoutError):
        pass
    return got


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    out, err = process.communicate(timeout=60)
    return out.decode(), err.decode()


async def lines_in_order():
    game = write_game("\n".join([
        "最初の行", SHORT_LOOP,
        "#FF0000「赤い!w100字」@と_続き\\",
        "mov %2,42", "値は%2です/", "、続く行@",
        "ﾊﾝｶｸとＡＢＣ", 'select "はい",*a,"いいえ",*a', "*a", "end"]))
    port = free_port()
    process = start(game, [f"--text-server={port}"], "".join(f"{t} advance\n" for t in range(100, 2000, 100)))
    ws = await connect_when_listening(port)
    got = await receive_all(ws, 30)
    out, err = stop(process)
    check(got == ["最初の行", "「赤い字」", "と続き", "値は４２です、続く行", "ﾊﾝｶｸとＡＢＣ", "はい\nいいえ"],
          f"lines in order: {got!r}\n{err}")
    # The transcript is written as before.
    check("text: #FF0000「赤い!w100字」@と_続き\\" in out, "transcript unchanged: " + out)


async def late_joiner_ninth_client_and_garbage():
    game = write_game("\n".join(["画面の行", FOREVER]))
    port = free_port()
    process = start(game, [f"--text-server={port}"])
    clients = [await connect_when_listening(port)]
    clients += [await connect(port) for _ in range(7)]
    for ws in clients:
        check(await recv(ws, 10) == "画面の行", "a late client gets the line on screen")
    refused = False
    try:
        extra = await connect(port)
        refused = await receive_all(extra, 2) == []  # closed without a word
    except (InvalidHandshake, InvalidMessage, ConnectionClosed, OSError, EOFError):
        refused = True
    check(refused, "the ninth client is refused")
    # One leaving makes room again.
    await clients.pop().close()
    await asyncio.sleep(0.2)
    again = await connect(port)
    check(await recv(again, 10) == "画面の行", "room again after one leaves")
    # A client that speaks is closed; the game and the others go on.
    await again.send("translate this, please")
    try:
        await recv(again, 10)
        check(False, "a client that sends a message is closed")
    except ConnectionClosed as closed:
        check(closed.rcvd is not None and closed.rcvd.code == 1008, f"closed as a policy violation: {closed!r}")
    with socket.create_connection(("127.0.0.1", port)) as raw:
        raw.sendall(b"\x16\x03\x01 not a handshake at all \xff\xfe\r\n\r\n")
        raw.settimeout(10)
        try:
            while raw.recv(4096):
                pass
            closed_raw = True
        except socket.timeout:
            closed_raw = False
        except OSError:
            closed_raw = True
        check(closed_raw, "a client sending garbage is closed")
    check(process.poll() is None, "the game plays on after the garbage")
    pong = await clients[0].ping()  # control frames are answered
    await asyncio.wait_for(pong, 10)
    for ws in clients:
        await ws.close()
    stop(process)


async def stuck_client_is_dropped():
    flood = []
    for i in range(150):
        flood += [f"行{i:03d}の{j}番" for j in range(10)] + ["textclear"]
    body = ["textspeed 0", "最初の行", SHORT_LOOP, *flood, "終わり", FOREVER]
    game = write_game("\n".join(body))
    # The same game without a client, for its transcript.
    plain = start(game, [])
    port = free_port()
    process = start(game, [f"--text-server={port}"])
    reader = await connect_when_listening(port)
    # A client that stops reading: a small receive buffer, and a client
    # library that takes one message and then leaves the socket alone.
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
    sock.connect(("127.0.0.1", port))
    stuck = await websockets.connect(f"ws://127.0.0.1:{port}/", sock=sock, max_queue=1, read_limit=1024,
                                     ping_interval=None)
    got = []
    try:
        while not got or got[-1] != "終わり":
            got.append(await recv(reader, 60))
    except (ConnectionClosed, asyncio.TimeoutError) as error:
        check(False, f"the reader stopped after {len(got)} lines: {error!r} {got[-2:]!r:.200}")
    check(len(got) == 1502, f"the reading client gets every line ({len(got)})")
    check(got[-2] == "行149の9番", f"the reader's last lines: {got[-3:]!r}")
    # Now the stuck client reads what it was left: less than everything,
    # and then its end, while the game still runs.
    await asyncio.sleep(1)
    left = await receive_all(stuck, 10)
    check(process.poll() is None, "the game still runs")
    check(len(left) < 1000, f"the stuck client was dropped ({len(left)} messages)")
    out, _ = stop(process)
    plain_out, _ = stop(plain)

    def until_end(transcript):  # the part before the signal
        return [line for line in transcript.splitlines() if "exit:" not in line]
    check(until_end(out) == until_end(plain_out), "the transcript is the same with a stuck client")


async def port_in_use():
    game = write_game("一行だけ\nend")
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        process = start(game, [f"--text-server={port}"])
        out, err = stop_when_done(process)
    check(process.returncode == 0, f"the game plays on: {process.returncode}")
    check("text: 一行だけ" in out, "the game plays on: " + out)
    mine = [line for line in err.splitlines() if "text server" in line]
    check(len(mine) == 1 and "in use" in mine[0], "one line on standard error: " + err)


def stop_when_done(process):
    out, err = process.communicate(timeout=60)
    return out.decode(), err.decode()


async def port_must_be_a_port():
    game = write_game("一行だけ\nend")
    for bad in ("--text-server=", "--text-server=0", "--text-server=65536", "--text-server=66x", "--text-serverx"):
        result = subprocess.run([BINARY, "--headless", bad, game], capture_output=True, text=True)
        check(result.returncode == 2 and "velquorin: " in result.stderr, f"{bad}: a usage error: {result.stderr}")


async def off_by_default():
    game = write_game("\n".join(["一行", FOREVER]))
    process = start(game, [])
    await asyncio.sleep(1.5)
    listening = subprocess.run(["ss", "-ltnpH"], capture_output=True, text=True).stdout
    check(f"pid={process.pid}," not in listening, "nothing listens without --text-server:\n" + listening)
    stop(process)


async def main():
    for test in (lines_in_order, late_joiner_ninth_client_and_garbage, stuck_client_is_dropped, port_in_use,
                 port_must_be_a_port, off_by_default):
        print("--", test.__name__, flush=True)
        await test()


asyncio.run(main())
sys.exit(1 if FAILURES else 0)
