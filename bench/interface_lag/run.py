#!/usr/bin/env python3
"""Interface lag under load: two builds of bench_interface_lag (before and after a change) play
the same 1080p30 clip in a 1400 x 900 window, one after the other in one run, with CPU hogs
(`sha256sum /dev/zero`) busy beside them, under a private Xvfb and PulseAudio. A "back" button is
clicked through the X server (xdotool) once a second; each click is timed from its sending to the
program's answer. Prints a Markdown table and the after/before ratios; see README.md."""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "playback"))
import run as playback  # noqa: E402  (make_media, free_display)


def start_session(work):
    """Xvfb, a session bus and PulseAudio with a null sink, all private; returns env, processes."""
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    display = playback.free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=f":{display}", XDG_RUNTIME_DIR=runtime,
               PULSE_SERVER=f"unix:{runtime}/pulse/native")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--print-address=1"], stdout=subprocess.PIPE, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    pulse = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                              "--load=module-null-sink sink_name=null",
                              "--load=module-native-protocol-unix"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if (os.path.exists(f"/tmp/.X11-unix/X{display}") and
                subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL).returncode == 0):
            break
        time.sleep(0.1)
    return env, [pulse, bus, xvfb]


def stop_all(procs):
    for p in procs:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()


def play(bench, lumo, env, size, click_every, timeout):
    """One run: clicks the button once a second from the first position on; returns the click
    latencies (s; None for a click never answered), the stored/shown pairs and the result."""
    t0 = time.monotonic()
    p = subprocess.Popen([bench, lumo, "--size", size], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    sent, answered, pairs, probes, result = [], [], [], [], {}
    button, playing, done = [None], threading.Event(), threading.Event()

    def clicker():
        playing.wait(timeout)
        while not done.is_set() and p.poll() is None:
            x, y = button[0]
            sent.append(time.monotonic())
            subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            done.wait(click_every)

    t = threading.Thread(target=clicker, daemon=True)
    t.start()
    killer = threading.Timer(timeout, p.kill)
    killer.start()
    for line in p.stdout:
        now = time.monotonic()
        words = line.split()
        if not words:
            continue
        if words[0] == "button":
            button[0] = (int(words[1]), int(words[2]))
        elif words[0] == "playing":
            playing.set()
        elif words[0] == "clicked":
            answered.append(now)
            kv = dict(w.split("=") for w in words[1:])
            pairs.append((float(kv["stored"]), float(kv["shown"])))
        elif words[0] == "probe":
            probes.append(int(words[1].split("=")[1]))
        elif words[0] == "ended":
            done.set()
        elif words[0] == "result":
            result = dict(w.split("=") for w in words[1:])
    done.set()
    p.wait()
    killer.cancel()
    t.join(10)
    err = p.stderr.read()
    if p.returncode != 0:
        sys.stderr.write(f"{bench}: exit {p.returncode}\n{err[-2000:]}\n")
    lat = [(answered[i] - s) if i < len(answered) else None for i, s in enumerate(sent)]
    return {"lat": lat, "pairs": pairs, "probes": probes, "result": result,
            "wall": time.monotonic() - t0}


def summary(r):
    answered = [x for x in r["lat"] if x is not None]
    gaps = [abs(a - b) for a, b in r["pairs"] if a >= 0 and b >= 0]
    return {
        "clicks": f"{len(answered)}/{len(r['lat'])}",
        "median": statistics.median(answered) if answered else float("nan"),
        "max": max(answered) if answered else float("nan"),
        "gap": max(gaps) if gaps else float("nan"),
        "probe": max(r["probes"]) / 1000 if r["probes"] else float("nan"),
        "painted": r["result"].get("painted", "?"),
        "wall": r["wall"],
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--before", required=True, help="bench_interface_lag of the earlier build")
    ap.add_argument("--after", required=True, help="bench_interface_lag of the later build")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="for bin/lumo")
    ap.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "korvane-bench-lag"))
    ap.add_argument("--seconds", type=int, default=20)
    ap.add_argument("--height", type=int, default=1080)
    ap.add_argument("--size", default="1400x900")
    ap.add_argument("--hogs", type=int, default=2)
    ap.add_argument("--rounds", type=int, default=1)
    ap.add_argument("--click-every", type=float, default=1.0)
    args = ap.parse_args()

    os.makedirs(args.work, exist_ok=True)
    _, lumo = playback.make_media(args.work, args.build, args.height, args.seconds)
    env, procs = start_session(args.work)
    hogs = [subprocess.Popen(["sha256sum", "/dev/zero"], stdout=subprocess.DEVNULL)
            for _ in range(args.hogs)]
    rows = []
    try:
        for _ in range(args.rounds):
            for label, bench in (("before", args.before), ("after", args.after)):
                r = play(bench, lumo, env, args.size, args.click_every, args.seconds * 10 + 60)
                rows.append((label, summary(r)))
                s = rows[-1][1]
                sys.stderr.write(f"{label}: clicks {s['clicks']}, median {s['median']:.2f} s, "
                                 f"max {s['max']:.2f} s, gap {s['gap']:.2f} s, "
                                 f"probe {s['probe']:.2f} s, painted {s['painted']}, "
                                 f"wall {s['wall']:.1f} s\n")
    finally:
        for h in hogs:
            h.kill()
            h.wait()
        stop_all(procs)

    print(f"{args.height}p30, {args.seconds} s, window {args.size}, {args.hogs} CPU hogs\n")
    print("| build | clicks answered | click median s | click max s | interface stall max s "
          "| stored vs shown max s | pictures painted | wall s |")
    print("|---|---|---|---|---|---|---|---|")
    for label, s in rows:
        print(f"| {label} | {s['clicks']} | {s['median']:.2f} | {s['max']:.2f} | "
              f"{s['probe']:.2f} | {s['gap']:.2f} | {s['painted']} | {s['wall']:.1f} |")
    before = [s for label, s in rows if label == "before"]
    after = [s for label, s in rows if label == "after"]
    if before and after:
        print()
        for key, name in (("median", "click median"), ("max", "click max"),
                          ("probe", "interface stall"), ("gap", "stored vs shown")):
            b = statistics.median(s[key] for s in before)
            a = statistics.median(s[key] for s in after)
            ratio = a / b if b else float("nan")
            print(f"- {name}: after/before = {a:.2f} / {b:.2f} = {ratio:.3f}")


if __name__ == "__main__":
    main()
