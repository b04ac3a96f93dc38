#!/usr/bin/env python3
"""Tap-to-heard latency of the game in a window, through a real sound server.

Starts its own X server (Xvfb) and PulseAudio with a null sink, runs looproom in a window on level 1
with the held "Low Drone" beat on the first slot, then clicks the beat's mute button with xdotool
(a real pointer event through X and SDL) several times, muting and unmuting; the unmutes are timed
(the button's own click sound would mask the silence of a mute). The null sink's
monitor is recorded by parec; each chunk is stamped with the monotonic clock as it arrives, so a
sample's arrival time is when the sink played it. Latency = arrival of the first sample of the
change minus the moment of the click. (bench/audio_latency.sh installs what it needs and builds.)

    python3 bench/audio_latency.py [--build build] [--clicks 8]

Prints one line per click and the median; exit code 1 when the run failed. Needs pulseaudio,
pulseaudio-utils, xvfb, xdotool (bench/audio_latency.sh installs them and builds the game).
"""
import argparse
import json
import os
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

    def level(self, frame, window=256):
        """Mean absolute left+right sample over `window` frames from `frame`."""
        n = len(self.data) // 4
        frame = max(0, min(frame, n - window))
        total = 0
        for i in range(frame, frame + window):
            l, r = struct.unpack_from("<hh", self.data, i * 4)
            total += abs(l) + abs(r)
        return total / (2 * window)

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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    ap.add_argument("--clicks", type=int, default=8)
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
        procs.append(subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                       "--disallow-exit", "-F", os.path.join(work, "pa.conf")], env=env,
                                      stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "pa.log"), "w")))
        wait_for(lambda: os.path.exists(os.path.join(work, "native")), 10, "the sound server")
        wait_for(lambda: subprocess.call(["xdotool", "getmouselocation"], env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL) == 0, 10, "the X server")
        rec = Recorder(env, os.path.join(work, "monitor.raw"))

        game_env = dict(env, SDL_AUDIODRIVER="pulseaudio", SDL_VIDEODRIVER="x11")
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write("at 0.5 drag-object Main/Canvas/LevelRoot/Level_1/Tray/Beat05 "
                    "Main/Canvas/LevelRoot/Level_1/Stage/Slot01 0.3\n"
                    "at 2 dump state.json\n")
        game = subprocess.Popen([binary, "--level", "1", "--data-dir", os.path.join(work, "data"), "--script",
                                 "script.txt", "--log", "log.txt"], cwd=work, env=game_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
        results = []
        loop = 4 * RATE  # the beat is a 4 s loop: a pass is compared with the same place in another pass
        for k in range(args.clicks):
            time.sleep(4.3 + 0.137 * (k % 3))  # more than a pass apart, and not in step with the frames
            t_click = time.monotonic()
            clicker.stdin.write("click 1\n")
            clicker.stdin.flush()
            muting = k % 2 == 0
            time.sleep(0.4 if muting else 4.4)  # an unmute is compared with the pass after it
            start = rec.frame_at(t_click)
            frame, end = start - int(0.05 * RATE), start + int(0.35 * RATE)
            # Only unmuting is timed: the button's click sound masks the silence of a mute. The first
            # sample that sounds again (the beat or the click, both on the frame's sample) is the tap heard.
            while not muting and frame < end and abs(rec.sample(frame)) <= 8:
                frame += 1
            if muting:
                continue
            if frame >= end:
                results.append(None)
                print("click %d (%s): no change heard" % (k + 1, "mute" if muting else "unmute"))
                continue
            ms = (rec.time_of(frame) - t_click) * 1000
            results.append(ms)
            print("click %d (%s): heard after %.1f ms" % (k + 1, "mute" if muting else "unmute", ms))
        rec.stop()
        heard = [r for r in results if r is not None]
        log = open(os.path.join(work, "log.txt")).read()
        device = [line for line in log.splitlines() if "audio: device open" in line]
        if device:
            print(device[0])
        if len(heard) < max(1, args.clicks // 4):
            print("too few clicks were heard")
            return 1
        print("tap to heard: median %.1f ms, min %.1f, max %.1f over %d clicks" %
              (statistics.median(heard), min(heard), max(heard), len(heard)))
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
        if ok:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept for a look: " + work, file=sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
