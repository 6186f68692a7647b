#!/usr/bin/env bash
# Runs bench_progressive_start under a private X display and a private PulseAudio null sink, so
# that ffplay and mpv have a window and every player has a sound device; arguments go to the
# benchmark (see README.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bench="${BENCH:-$root/build/bin/bench_progressive_start}"
run=$(mktemp -d)
display=""
for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display" XDG_RUNTIME_DIR="$run" PULSE_SERVER="unix:$run/pulse/native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load="module-null-sink sink_name=null" \
    --load=module-native-protocol-unix >/dev/null 2>&1 &
pulse=$!
awake=""
trap 'kill $awake $pulse $xvfb 2>/dev/null; wait $awake $pulse $xvfb 2>/dev/null; rm -rf "$run"' EXIT
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
# An idle null sink renders in blocks of two seconds, so a stream that opens on it is taken up
# to two seconds late, unlike on a sound card. A silent stream of low latency keeps it rendering
# in short blocks for every player; the first long block must pass before the run begins.
pacat --playback --latency-msec=10 --format=s16le --rate=44100 --channels=2 </dev/zero &
awake=$!
sleep 2.5
"$bench" "$@"
