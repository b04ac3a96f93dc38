#!/usr/bin/env python3
"""Tap-to-heard latency of the game in a window, through a real sound server.

Starts its own X server (Xvfb) and PulseAudio with a null sink, runs looproom in a window on level 1
with the held "Low Drone" beat on the first slot, then clicks the beat's mute button with xdotool
(a real pointer event through X and SDL) several times, muting and unmuting. The null sink's
monitor is recorded by parec; each chunk is stamped with the monotonic clock as it arrives, so a
sample's arrival time is when the sink played it. The beat is a 4 s loop and the mix is the same
pass after pass, so each click's stretch of the recording is compared with the same stretch one
pass earlier: the first sample that differs is the change heard (the drone falling silent for a
mute, sounding again for an unmute; the button's click sound comes no earlier). Latency = its
arrival minus the moment of the click. (bench/audio_latency.sh installs what it needs and builds.)

    python3 bench/audio_latency.py [--build build] [--clicks 8] [--hold-ms MS] [--pulse-latency-msec N] [--nice N]

With --hold-ms the button is pressed, held and released, as a finger taps, and the time runs from
the release (a button acts on it). The game's --trace-latency stamps tell where each click's time
went: to the event reaching the game, to the frame acting on it, the change itself, the hand-over
to the audio thread, the callback taking it, and from that callback to the sound (device buffer,
the server, the limiter's look-ahead and the recording). Also prints the buffer and lead the game
chose from its device, PulseAudio's own latency for the game's stream (pactl's buffer and sink
latency), and the underruns over the run: those the game saw and those PulseAudio logged.
--pulse-latency-msec sets PULSE_LATENCY_MSEC for the game, which makes libpulse ask the server for
that latency instead of what SDL asks for.
Exit code 1 when the run failed. Needs pulseaudio, pulseaudio-utils, xvfb, xdotool.
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

RATE = 44100
MUTE = "Main/Canvas/LevelRoot/Level_1/Stage/Slot01/Occupied/Mute"


def wait_for(pred, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if pred():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


class Recorder:
    """parec from the monitor; (arrival time, frames so far) after every read."""

    def __init__(self, env, path):
        self.proc = subprocess.Popen(
            ["parec", "-d", "bench.monitor", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=2",
             "--latency-msec=2"], stdout=subprocess.PIPE, env=env, bufsize=0)
        self.data = bytearray()
        self.stamps = []
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                return
            now = time.monotonic()
            self.data += chunk
            self.stamps.append((now, len(self.data) // 4))

    def stop(self):
        self.proc.terminate()
        self.thread.join(2)

    def sample(self, frame):
        """Left channel of a frame (0 outside the recording)."""
        if frame < 0 or (frame + 1) * 4 > len(self.data):
            return 0
        return struct.unpack_from("<h", self.data, frame * 4)[0]

    def time_of(self, frame):
        """Arrival time of a frame: the read that brought it in, less what came after it in that read."""
        for t, frames in self.stamps:
            if frames > frame:
                return t - (frames - 1 - frame) / RATE
        return None

    def frame_at(self, t):
        """The last frame that had arrived by time t."""
        last = 0
        for when, frames in self.stamps:
            if when > t:
                break
            last = frames
        return last


def first_change(rec, click, end, loop, threshold=8):
    """First frame in [click, end) whose left sample differs from the same frame one pass earlier,
    None when none does; "misaligned" when they differ already in the 50 ms before the click (a
    gap in the stream, or the earlier pass was not the same)."""
    for frame in range(click - int(0.05 * RATE), end):
        if abs(rec.sample(frame) - rec.sample(frame - loop)) > threshold:
            return "misaligned" if frame < click else frame
    return None


def pulse_latencies(env):
    """(buffer, sink) latency in ms of each playback stream, as the server reports them."""
    try:
        out = subprocess.check_output(["pactl", "list", "sink-inputs"], env=env, text=True, timeout=5)
    except (subprocess.SubprocessError, OSError):
        return []
    buf = [int(x) / 1000 for x in re.findall(r"Buffer Latency: (\d+) usec", out)]
    sink = [int(x) / 1000 for x in re.findall(r"Sink Latency: (\d+) usec", out)]
    return list(zip(buf, sink))


def read_trace(path):
    """The game's --trace-latency lines as (seconds on the monotonic clock, what, a, b)."""
    marks = []
    try:
        for line in open(path):
            parts = line.split()
            if len(parts) == 4:
                marks.append((int(parts[0]) / 1e9, parts[1], int(parts[2]), int(parts[3])))
    except OSError:
        pass
    return marks


SDL_MOUSEBUTTONS = (0x401, 0x402)  # down, up


def print_stages(trace_path, clicks):
    """Where the time between each click and its heard change went, from the game's trace."""
    marks = read_trace(trace_path)
    names = ["click to the event reaching the game", "event to the start of the frame acting on it",
             "frame start to the volume change", "change to the commands handed over",
             "handed over to the start of the callback taking them",
             "callback start to heard (device, server, limiter, recording)"]
    stages = [[] for _ in names]
    for t_click, t_heard in clicks:
        after = [m for m in marks if t_click <= m[0] < t_heard]
        press = next((m for m in after if m[1] in ("wake", "input") and m[2] in SDL_MOUSEBUTTONS), None)
        change = next((m for m in after if m[1] == "change"), None)
        if not (press and change):
            continue
        frame = next((m for m in reversed(after) if m[1] == "frame" and m[0] <= change[0]), None)
        flush = next((m for m in after if m[1] == "flush" and m[0] >= change[0]), None)
        # The callback reads its start before taking the commands: allow for a hand-over in between.
        applied = next((m for m in marks if m[1] == "applied" and flush and flush[0] - 0.0005 <= m[0] < t_heard),
                       None)
        if not (frame and flush and applied):
            continue
        values = [press[0] - t_click, max(0.0, frame[0] - press[0]), change[0] - frame[0], flush[0] - change[0],
                  applied[0] - flush[0], t_heard - applied[0]]
        for i, v in enumerate(values):
            stages[i].append(v * 1000)
    if not stages[0]:
        print("no click could be followed through the game's trace")
        return
    print("where the time went (median ms over %d clicks):" % len(stages[0]))
    for name, values in zip(names, stages):
        print("  %-62s %5.1f  (min %.1f, max %.1f)" % (name, statistics.median(values), min(values), max(values)))


def median_text(values):
    if not values:
        return "none"
    return "median %.1f ms, min %.1f, max %.1f over %d" % (statistics.median(values), min(values), max(values),
                                                           len(values))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    ap.add_argument("--clicks", type=int, default=8)
    ap.add_argument("--pulse-latency-msec", type=int, default=0,
                    help="PULSE_LATENCY_MSEC for the game (0: leave it to SDL)")
    ap.add_argument("--nice", type=int, default=0,
                    help="run the game at this nice level (negative needs the right to; for a machine "
                         "busy with other work, to see the game's own latency)")
    ap.add_argument("--hold-ms", type=float, default=0,
                    help="press, hold this long and release, timing from the release (0: xdotool's click, "
                         "press and release at once)")
    ap.add_argument("--keep", action="store_true", help="keep the run's folder (recording, logs) for a look")
    args = ap.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "looproom"))
    for tool in ("Xvfb", "pulseaudio", "parec", "xdotool"):
        if not shutil.which(tool):
            sys.exit("missing %s (bench/audio_latency.sh installs it)" % tool)

    work = tempfile.mkdtemp(prefix="looproom-latency-")
    procs = []
    ok = False
    try:
        # Own X server and sound server, nothing of the machine's.
        display = ":%d" % (90 + os.getpid() % 100)
        procs.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x1100x24", "-nolisten", "tcp"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        with open(os.path.join(work, "pa.conf"), "w") as f:
            f.write("load-module module-native-protocol-unix socket=%s/native auth-anonymous=1\n"
                    "load-module module-null-sink sink_name=bench rate=%d channels=2\n"
                    "set-default-sink bench\n" % (work, RATE))
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, PULSE_RUNTIME_PATH=work,
                   PULSE_SERVER="unix:%s/native" % work, DISPLAY=display)
        env.pop("SDL_AUDIODRIVER", None)
        env.pop("SDL_VIDEODRIVER", None)
        # Debug logging, for the server's own account of underruns.
        procs.append(subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                       "--disallow-exit", "--log-level=debug", "--log-target=stderr",
                                       "-F", os.path.join(work, "pa.conf")], env=env,
                                      stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "pa.log"), "w")))
        wait_for(lambda: os.path.exists(os.path.join(work, "native")), 10, "the sound server")
        wait_for(lambda: subprocess.call(["xdotool", "getmouselocation"], env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL) == 0, 10, "the X server")
        rec = Recorder(env, os.path.join(work, "monitor.raw"))

        game_env = dict(env, SDL_AUDIODRIVER="pulseaudio", SDL_VIDEODRIVER="x11")
        game_env.pop("PULSE_LATENCY_MSEC", None)
        if args.pulse_latency_msec > 0:
            game_env["PULSE_LATENCY_MSEC"] = str(args.pulse_latency_msec)
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write("at 0.5 drag-object Main/Canvas/LevelRoot/Level_1/Tray/Beat05 "
                    "Main/Canvas/LevelRoot/Level_1/Stage/Slot01 0.3\n"
                    "at 2 dump state.json\n")
        console = open(os.path.join(work, "console.txt"), "w")
        prefix = ["nice", "-n", str(args.nice)] if args.nice else []
        game = subprocess.Popen(prefix + [binary, "--level", "1", "--data-dir", os.path.join(work, "data"), "--script",
                                 "script.txt", "--log", "log.txt", "--trace-latency", "trace.txt"], cwd=work, env=game_env,
                                stdout=console, stderr=subprocess.STDOUT)
        procs.append(game)
        state = os.path.join(work, "state.json")
        wait_for(lambda: os.path.exists(state) and os.path.getsize(state) > 0, 60, "the game's dump")
        time.sleep(0.3)
        dump = json.load(open(state))
        rect = next(o["screenRect"] for o in dump["objects"] if o["path"] == MUTE)
        window = subprocess.check_output(["xdotool", "search", "--sync", "--name", "Looproom"], env=env,
                                         text=True).split()[0]
        x, y = int(rect[0] + rect[2] / 2), int(rect[1] + rect[3] / 2)
        subprocess.check_call(["xdotool", "mousemove", "--window", window, str(x), str(y)], env=env)
        # One xdotool reads clicks from its input, so a click costs no process start.
        clicker = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, env=env, text=True)
        procs.append(clicker)
        heard = {"mute": [], "unmute": []}
        clicks = []  # (click time, heard time or None)
        latencies = []
        loop = 4 * RATE  # the beat is a 4 s loop: a pass is compared with the same place in the pass before
        time.sleep(4.0)  # the beat joined at a boundary after the drop: a whole pass of it first
        for k in range(args.clicks):
            # More than a pass apart (the pass before a click holds no other change), and not in
            # step with the frames.
            time.sleep(4.3 + 0.137 * (k % 3))
            latencies += pulse_latencies(env)
            if args.hold_ms > 0:
                # A tap acts on its release: the time runs from there.
                clicker.stdin.write("mousedown 1\n")
                clicker.stdin.flush()
                time.sleep(args.hold_ms / 1000)
                t_click = time.monotonic()
                clicker.stdin.write("mouseup 1\n")
            else:
                t_click = time.monotonic()
                clicker.stdin.write("click 1\n")
            clicker.stdin.flush()
            kind = "mute" if k % 2 == 0 else "unmute"
            time.sleep(0.5)
            start = rec.frame_at(t_click)
            frame = first_change(rec, start, start + int(0.35 * RATE), loop)
            if frame is None:
                print("click %d (%s): no change heard" % (k + 1, kind))
            elif frame == "misaligned":
                print("click %d (%s): the pass before differs already (a gap in the stream?)" % (k + 1, kind))
            else:
                ms = (rec.time_of(frame) - t_click) * 1000
                heard[kind].append(ms)
                clicks.append((t_click, rec.time_of(frame)))
                print("click %d (%s): heard after %.1f ms" % (k + 1, kind, ms))
        rec.stop()
        # The game closes its device on SIGTERM and logs the underruns it saw.
        game.send_signal(signal.SIGTERM)
        try:
            game.wait(10)
        except subprocess.TimeoutExpired:
            pass
        console.close()
        lines = open(os.path.join(work, "console.txt")).read().splitlines()
        for line in lines:
            if any(k in line for k in ("audio: device open", "audio: the device ran dry", "audio: no underrun for",
                                       "audio: device closed")):
                print(line)
        print_stages(os.path.join(work, "trace.txt"), clicks)
        pa_log = open(os.path.join(work, "pa.log")).read()
        print("PulseAudio logged %d underruns of the game's stream" % pa_log.count("Requesting rewind due to end of underrun"))
        if latencies:
            print("PulseAudio latency of the game's stream: buffer %.1f ms, sink %.1f ms (median of %d readings)" %
                  (statistics.median(b for b, _ in latencies), statistics.median(s for _, s in latencies),
                   len(latencies)))
        every = heard["mute"] + heard["unmute"]
        print("mutes: " + median_text(heard["mute"]))
        print("unmutes: " + median_text(heard["unmute"]))
        if len(every) < max(1, args.clicks // 2):
            print("too few clicks were heard")
            return 1
        print("tap to heard: " + median_text(every) + " clicks")
        ok = True
        return 0
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if ok and not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept for a look: " + work, file=sys.stderr)
            if ok:
                with open(os.path.join(work, "monitor.raw"), "wb") as f:
                    f.write(rec.data)


if __name__ == "__main__":
    sys.exit(main())
