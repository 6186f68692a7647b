#!/usr/bin/env python3
"""Side-by-side playback benchmark: bench_playback (raster and OpenGL surfaces) against mpv
(--vo=x11 and --vo=gpu) and ffplay on the same 720p30 and 1080p30 content, under a private Xvfb
with sound to a private PulseAudio null sink. Prints a Markdown table; see README.md."""

import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FPS = 30

MPV_SCRIPT = r"""
local seek_at = tonumber(os.getenv("KB_SEEK_AT") or "-1")
local seek_to = tonumber(os.getenv("KB_SEEK_TO") or "0")
local restarts, seeking, asked = 0, false, false
local function say(s) io.stdout:write(s .. "\n"); io.stdout:flush() end
mp.register_event("playback-restart", function()
  restarts = restarts + 1
  if restarts == 1 then say("first-frame")
  elseif seeking then seeking = false; say("seeked") end
end)
if seek_at >= 0 then
  mp.observe_property("time-pos", "number", function(_, v)
    if not asked and v and v >= seek_at then
      asked = true; seeking = true; say("seek-request")
      mp.commandv("seek", tostring(seek_to), "absolute+keyframes")
    end
  end)
end
mp.observe_property("eof-reached", "bool", function(_, v)
  if v then
    say(string.format("result dropped=%s decoder_dropped=%s",
      tostring(mp.get_property_number("frame-drop-count", -1)),
      tostring(mp.get_property_number("decoder-frame-drop-count", -1))))
    mp.command("quit")
  end
end)
"""


def cpu_of(pid):
    """user+sys seconds of a running process (for the X server's share)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0.0


def make_media(work, build, height, seconds):
    """A clip of the given picture height (0: sound only) and its packed form. The pictures are
    testsrc2 under moving grain, which costs the encoder and the decoder about what filmed
    material does (a bare test pattern compresses to almost nothing); the sound is AAC at
    44.1 kHz, as course material usually is."""
    name = f"clip{height}" if height else "clipaudio"
    mp4 = os.path.join(work, f"{name}.mp4")
    lumo = os.path.join(work, f"{height:024d}.lumo")
    if not os.path.exists(mp4):
        audio = ["-f", "lavfi", "-i", "sine=f=440:r=44100"]
        if height:
            width = height * 16 // 9
            video = ["-f", "lavfi", "-i",
                     f"testsrc2=s={width}x{height}:r={FPS},noise=alls=12:allf=t+u"]
            codecs = ["-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "fast", "-crf", "23",
                      "-g", "60"]
        else:
            video, codecs = [], []
        subprocess.run(["ffmpeg", "-v", "error", "-y", *video, *audio, "-t", str(seconds),
                        *codecs, "-c:a", "aac", "-ac", "2", "-ar", "44100", "-b:a", "128k",
                        mp4], check=True)
    if not os.path.exists(lumo):
        subprocess.run([os.path.join(build, "bin", "lumo"), "pack", mp4, lumo], check=True,
                       stdout=subprocess.DEVNULL)
    return mp4, lumo


def heights(text):
    return [0 if h == "audio" else int(h) for h in text.split(",")]


def clip_name(height):
    return f"{height}p30" if height else "audio only"


def free_display():
    for n in range(140, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise SystemExit("no free X display")


def run_one(cmd, env, xvfb_pid, timeout):
    """Runs a player; returns its rusage, wall time, X server CPU and the times (s from spawn) at
    which it printed each marker line, plus its 'result' line fields and its stderr."""
    x0 = cpu_of(xvfb_pid)
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    marks, result, err = {}, {}, []
    t_err = threading.Thread(target=lambda: err.extend(p.stderr.readlines()), daemon=True)
    t_err.start()
    killer = threading.Timer(timeout, lambda: p.kill())
    killer.start()
    for line in p.stdout:
        now = time.monotonic() - t0
        line = line.strip()
        if line.startswith("result"):
            for kv in line.split()[1:]:
                k, _, v = kv.partition("=")
                result[k] = v
        elif line and line not in marks:
            marks[line] = now
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    killer.cancel()
    t_err.join(1)
    p.returncode = os.waitstatus_to_exitcode(status)
    return {"cpu": ru.ru_utime + ru.ru_stime, "rss_mb": ru.ru_maxrss / 1024, "wall": wall,
            "xcpu": cpu_of(xvfb_pid) - x0, "marks": marks, "result": result,
            "rc": p.returncode, "stderr": "".join(err)}


def ffplay_drops(stderr):
    last = None
    for part in stderr.replace("\r", "\n").split("\n"):
        if "fd=" in part:
            try:
                last = int(part.split("fd=")[1].split()[0])
            except (IndexError, ValueError):
                pass
    return last


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "korvane-bench-playback"))
    ap.add_argument("--seconds", type=int, default=25)
    ap.add_argument("--heights", default="720,1080,audio",
                    help='picture heights; "audio" is the sound-only clip')
    ap.add_argument("--speeds", default="1.0,2.0", help='"none": only the --scaled case')
    ap.add_argument("--players", default="ours-raster,mpv-x11,ours-gl,mpv-gpu,ffplay")
    ap.add_argument("--rounds", type=int, default=1, help="repeat and keep the lower CPU figure")
    ap.add_argument("--seek", action="store_true", help="also time a seek from 5 s to 18 s")
    ap.add_argument("--scaled", action="store_true",
                    help="also play the 1080p file at 1.0x in a 1280x720 window")
    args = ap.parse_args()

    os.makedirs(args.work, exist_ok=True)
    runtime = os.path.join(args.work, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    bench = os.path.join(args.build, "bin", "bench_playback")
    script = os.path.join(args.work, "kbench.lua")
    with open(script, "w") as f:
        f.write(MPV_SCRIPT)

    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=f":{display}", XDG_RUNTIME_DIR=runtime,
               PULSE_SERVER=f"unix:{runtime}/pulse/native")
    # A session bus of its own, as a desktop session has: Qt connects to the session bus at start,
    # and without one libdbus starts a bus daemon for the display (dbus-launch), which would be
    # timed as part of our start.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--print-address=1"], stdout=subprocess.PIPE, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    pulse = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                              "--load=module-null-sink sink_name=null",
                              "--load=module-native-protocol-unix"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if (os.path.exists(f"/tmp/.X11-unix/X{display}") and
                    subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL).returncode == 0):
                break
            time.sleep(0.1)
        rows = []
        for height in heights(args.heights):
            mp4, lumo = make_media(args.work, args.build, height, args.seconds)
            media_s = args.seconds
            frames = media_s * FPS if height else 0
            cases = [(float(s), None) for s in args.speeds.split(",") if s != "none"]
            if args.scaled and height == 1080:
                cases.append((1.0, (1280, 720)))
            for speed, window in cases:
                for who in args.players.split(","):
                    if not height and who in ("ours-gl", "mpv-gpu"):
                        continue  # no pictures: one run per player is enough
                    best = None
                    for _ in range(args.rounds):
                        r = play(who, bench, lumo, mp4, speed, script, env, xvfb.pid, media_s,
                                 seek=False, window=window)
                        if r and (best is None or r["cpu"] < best["cpu"]):
                            best = r
                    if best:
                        name = clip_name(height) + (f" in {window[0]}x{window[1]}" if window else "")
                        rows.append((name, speed, who, best, frames, media_s))
                        report_row(rows[-1])
        seeks = []
        if args.seek:
            for height in heights(args.heights):
                if not height:
                    continue
                mp4, lumo = make_media(args.work, args.build, height, args.seconds)
                for who in ["ours-raster", "mpv-x11", "ours-gl", "mpv-gpu"]:
                    if who not in args.players.split(","):
                        continue
                    r = play(who, bench, lumo, mp4, 1.0, script, env, xvfb.pid, args.seconds,
                             seek=True)
                    seeks.append((clip_name(height), who, r))
        print_tables(rows, seeks)
    finally:
        for p in (pulse, bus, xvfb):
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def play(who, bench, lumo, mp4, speed, script, env, xvfb_pid, media_s, seek, window=None):
    timeout = media_s / speed * 3 + 30
    e = dict(env)
    if who.startswith("ours"):
        cmd = [bench, lumo, "--tempo", str(speed)]
        if who == "ours-gl":
            cmd.append("--gl")
        if seek:
            cmd += ["--seek-at", "5", "--seek-to", "18"]
        if window:
            cmd += ["--size", f"{window[0]}x{window[1]}"]
    elif who.startswith("mpv"):
        vo = ["--vo=x11"] if who == "mpv-x11" else ["--vo=gpu", "--gpu-sw=yes"]
        cmd = ["mpv", "--no-config", *vo, "--ao=pulse", "--really-quiet", "--keep-open=yes",
               f"--speed={speed}", f"--script={script}", mp4]
        if seek:
            e.update(KB_SEEK_AT="5", KB_SEEK_TO="18")
        if window:
            cmd.insert(-1, f"--geometry={window[0]}x{window[1]}")
    elif who == "ffplay":
        if seek:
            return None
        cmd = ["ffplay", "-autoexit", "-stats", mp4]
        if window:
            cmd[1:1] = ["-x", str(window[0]), "-y", str(window[1])]
        if speed != 1.0:
            cmd[1:1] = ["-af", f"atempo={speed}", "-vf", f"setpts=PTS/{speed}"]
    else:
        raise SystemExit(f"unknown player {who}")
    r = run_one(cmd, e, xvfb_pid, timeout)
    if r["rc"] != 0:
        sys.stderr.write(f"{who}: exit {r['rc']}\n{r['stderr'][-2000:]}\n")
    if who == "ffplay":
        r["result"]["dropped"] = ffplay_drops(r["stderr"])
    return r


def dropped(who, r, frames, speed):
    res = r["result"]
    if who.startswith("ours"):
        kept, got, painted = (int(res.get(k, -1)) for k in ("kept", "received", "painted"))
        late = res.get("late_drops", "?")
        return f"{kept - painted} ({kept - got} dec, {got - painted} surf; {late} after 1 s)"
    return str(res.get("dropped", "?"))


def report_row(row):
    height, speed, who, r, frames, media_s = row
    sys.stderr.write(f"{height} {speed}x {who}: cpu {r['cpu']:.2f} s, X {r['xcpu']:.2f} s, "
                     f"rss {r['rss_mb']:.0f} MB, wall {r['wall']:.1f} s, "
                     f"drops {dropped(who, r, frames, speed)}\n")


def first_picture_ms(r):
    """Process start to the first picture: ours at its first paint, mpv at playback-restart."""
    t = r["marks"].get("first-frame")
    return t * 1000 if t else None


def end_check(who, r):
    """Pictures painted against the clip's, and whether the clip's last picture was painted."""
    res = r["result"]
    if not who.startswith("ours") or int(res.get("frames", 0)) == 0:
        return ""
    last, want = int(res.get("last_painted_ms", -1)), int(res.get("last_picture_ms", -1))
    return f"{res.get('painted')}/{res.get('frames')}, last {'yes' if last == want else 'no'}"


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else ""


def print_tables(rows, seeks):
    print("| file | speed | player | CPU s / media s | X server CPU s / media s | "
          "CPU ratio to mpv (same surface) | CPU ratio to ffplay | dropped | painted | "
          "peak RSS MB | RSS ratio to mpv | first picture ms | first picture ratio to mpv |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    index = {(h, s, w): r for h, s, w, r, _, _ in rows}
    for h, s, w, r, frames, media_s in rows:
        per = r["cpu"] / media_s
        peer = {"ours-raster": "mpv-x11", "ours-gl": "mpv-gpu"}.get(w)
        cpu = cpu_ff = rss = first = ""
        if peer and (h, s, peer) in index:
            p = index[(h, s, peer)]
            cpu = ratio(r["cpu"], p["cpu"])
            rss = ratio(r["rss_mb"], p["rss_mb"])
            first = ratio(first_picture_ms(r), first_picture_ms(p))
        if peer and (h, s, "ffplay") in index:
            cpu_ff = ratio(r["cpu"], index[(h, s, "ffplay")]["cpu"])
        fp = first_picture_ms(r)
        print(f"| {h} | {s}x | {w} | {per:.3f} | {r['xcpu'] / media_s:.3f} | {cpu} | "
              f"{cpu_ff} | {dropped(w, r, frames, s)} | {end_check(w, r)} | "
              f"{r['rss_mb']:.0f} | {rss} | {f'{fp:.0f}' if fp else ''} | {first} |")
    print()
    print("| file | player | start to first frame ms | process start to first frame ms | "
          "seek request to first frame ms |")
    print("|---|---|---|---|---|")
    # First-frame times come from the seek runs when there are any (each also starts), else from
    # the 1.0x runs in a window of the picture's size.
    runs = [(h, w, r, r) for h, w, r in seeks if r]
    if not runs:
        runs = [(h, w, r, None) for h, s, w, r, _, _ in rows
                if s == 1.0 and w != "ffplay" and " in " not in h]
    for h, w, r, sr in runs:
        inner = r["result"].get("first_frame_ms", "") if w.startswith("ours") else ""
        outer = r["marks"].get("first-frame")
        seek = ""
        if sr and w.startswith("ours"):
            seek = sr["result"].get("seek_ms", "")
        elif sr and "seek-request" in sr["marks"] and "seeked" in sr["marks"]:
            seek = f"{(sr['marks']['seeked'] - sr['marks']['seek-request']) * 1000:.0f}"
        outer_ms = f"{outer * 1000:.0f}" if outer else ""
        print(f"| {h} | {w} | {inner} | {outer_ms} | {seek} |")


if __name__ == "__main__":
    main()
