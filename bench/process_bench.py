#!/usr/bin/env python3
"""What the player waits for, measured on whole processes against a bare SDL2 floor program.

Runs the real game (a window, its sound where the machine has any, the cache folder) and
bench_floor, the least program that opens the same window on the same renderer path, one after
the other in pairs, and prints medians and ratios:
  start   start -> first frame -> quit of a returning player: wall, CPU, peak RSS
  first   the same of a brand-new player (empty cache and data folder each run, the music mixed on
          the dummy device), the first frame's time, and how long after it the music starts, for
          a new and for a returning player
  idle    CPU over a stretch of seconds on the start screen and on the board with music on
  move    CPU of one move on the board, against the 64-tile frame probe drawing as many frames as
          the move drew (and, for scale, against one frame of it)
Needs a display (under Xvfb:  xvfb-run -a -s "-screen 0 1280x1024x24" bench/process_bench.py ...).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def run(cmd, env, stderr_to=None):
    """Runs to the end; returns (wall s, cpu s, peak rss MiB, stderr text)."""
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    err = p.stderr.read()
    p.stderr.close()
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise SystemExit(f"{cmd[0]} failed ({p.returncode}):\n{err}")
    return wall, ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024.0, err


def run_marked(cmd, env, marks):
    """Runs to the end reading stderr as it comes; returns (wall s, cpu s, peak rss MiB, {mark: s
    after launch of the first line holding it})."""
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, bufsize=1)
    seen, lines = {}, []
    for line in p.stderr:
        now = time.monotonic() - t0
        lines.append(line)
        for m in marks:
            if m in line and m not in seen:
                seen[m] = now
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{cmd[0]} failed:\n{''.join(lines)}")
    return wall, ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024.0, seen


def cpu_of(pid):
    """CPU seconds of every live thread of the process: from the scheduler's own count, in
    nanoseconds, where the kernel keeps one; else from /proc/PID/stat, in clock ticks."""
    total, counted = 0, False
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
                    counted = True
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended just now
    except FileNotFoundError:
        pass
    if counted:
        return total / 1e9
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def frames_between(first, last):
    """Frames drawn between two `frames` files the game wrote (run, drawn)."""
    with open(first) as a, open(last) as b:
        return int(b.read().split()[1]) - int(a.read().split()[1])


def cpu_between(cmd, env, start, span):
    """CPU seconds the process spends between `start` and `start + span` seconds after launch."""
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(max(0.0, t0 + start - time.monotonic()))
    a = cpu_of(p.pid)
    time.sleep(max(0.0, t0 + start + span - time.monotonic()))
    b = cpu_of(p.pid)
    p.wait()
    return b - a


def script(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tesk", default="build/bench/tesk")
    ap.add_argument("--floor", default="build/bench/bench/bench_floor")
    ap.add_argument("--runs", type=int, default=7, help="paired start-up runs (medians are reported)")
    ap.add_argument("--idle", type=float, default=20.0, help="seconds of idle measured on each screen")
    ap.add_argument("--moves", type=int, default=30, help="moves played for the CPU of a move")
    ap.add_argument("--skip", default="", help="comma list of parts to leave out: start,first,idle,move")
    a = ap.parse_args()
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        raise SystemExit("no display: run under xvfb-run (see the README)")
    skip = set(filter(None, a.skip.split(",")))

    tmp = tempfile.mkdtemp(prefix="tesk-bench-")
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(tmp, "cache"), XDG_DATA_HOME=os.path.join(tmp, "share"))
    data = os.path.join(tmp, "data")
    tesk = [a.tesk, "--data-dir", data, "--window", "540x960", "--seed", "7"]
    rows = []

    # A returning player: consent given, welcome seen, the sounds already made once. An idle stretch
    # that outlasts the first piece of music (36 s) hears the second: that one is made first too.
    settle = 6.0  # past the launch animation (or the way onto the board)
    heard = 4 if "idle" in skip or settle + a.idle < 30 else 45
    first = script(tmp, "first.txt", f"wait 1.2\nclick ConsentAccept\nclick WelcomeClose\nwait {heard}\nquit\n")
    _, _, _, err = run(tesk + ["--script", first], env)
    gl = not any("renderer: software" in line for line in err.splitlines())
    floor = [a.floor] + (["--gl"] if gl else [])
    path = "GL" if gl else "software (framebuffer acceleration off)"

    if "start" not in skip:
        quit_script = script(tmp, "quit.txt", "quit\n")
        mine, bare = [], []
        for _ in range(a.runs):
            mine.append(run(tesk + ["--script", quit_script], env)[:3])
            bare.append(run([floor[0], "start"] + floor[1:], env)[:3])
        for i, (label, unit) in enumerate([("start wall", "s"), ("start CPU", "s"), ("start peak RSS", "MiB")]):
            m = statistics.median(x[i] for x in mine)
            b = statistics.median(x[i] for x in bare)
            rows.append((label, f"{m:.3f} {unit}", f"{b:.3f} {unit}", f"{m / b:.2f}x"))

    if "first" not in skip:
        # A brand-new player: nothing in the cache or the data folder, each run; the music really
        # mixed (the dummy device where there is no card). First frame and music by the debug lines.
        fresh_env = dict(os.environ, SDL_AUDIODRIVER="dummy", TESK_LOG="debug")
        quit_script = script(tmp, "quit.txt", "quit\n")
        listen = script(tmp, "listen.txt", "wait 1.5\nquit\n")
        drawn, music = "first frame drawn", "audio: clip 'morning' starts"

        def fresh():
            new = tempfile.mkdtemp(prefix="first-", dir=tmp)
            e = dict(fresh_env, XDG_CACHE_HOME=os.path.join(new, "cache"), XDG_DATA_HOME=os.path.join(new, "share"))
            return e, [a.tesk, "--data-dir", os.path.join(new, "data"), "--window", "540x960", "--seed", "7"]

        mine, bare, heard_new, heard_back = [], [], [], []
        back_env = dict(env, SDL_AUDIODRIVER="dummy", TESK_LOG="debug")
        for _ in range(a.runs):
            e, cmd = fresh()
            mine.append(run_marked(cmd + ["--script", quit_script], e, [drawn]))
            bare.append(run_marked([floor[0], "start"] + floor[1:], e, [drawn]))
            e, cmd = fresh()
            got = run_marked(cmd + ["--script", listen], e, [drawn, music])[3]
            heard_new.append(got[music] - got[drawn] if music in got else float("inf"))
            got = run_marked(tesk + ["--script", listen], back_env, [drawn, music])[3]
            heard_back.append(got[music] - got[drawn] if music in got else float("inf"))
        for i, (label, unit) in enumerate([("first start wall", "s"), ("first start CPU", "s"),
                                           ("first start peak RSS", "MiB")]):
            m = statistics.median(x[i] for x in mine)
            b = statistics.median(x[i] for x in bare)
            rows.append((label, f"{m:.3f} {unit}", f"{b:.3f} {unit}", f"{m / b:.2f}x"))
        m = statistics.median(x[3][drawn] for x in mine)
        b = statistics.median(x[3][drawn] for x in bare)
        rows.append(("first start first frame", f"{m:.3f} s", f"{b:.3f} s", f"{m / b:.2f}x"))
        rows.append(("music after 1st frame, new", f"{statistics.median(heard_new):.3f} s",
                     f"max {max(heard_new):.3f} s", "-"))
        rows.append(("music after 1st frame, back", f"{statistics.median(heard_back):.3f} s",
                     f"max {max(heard_back):.3f} s", "-"))

    if "idle" not in skip:
        # The CPU of every thread of one process over the stretch, once it has settled.
        quiet = lambda text: script(tmp, "idle.txt", text)
        span = [settle, a.idle]
        bare = cpu_between([floor[0], "idle", str(settle + a.idle + 1)] + floor[1:], env, *span)
        ways_in = [("idle, start screen", ""), ("idle, board, music on", "click PlayButton\n")]
        for label, enter in ways_in:
            m = cpu_between(tesk + ["--script", quiet(f"wait 4.5\n{enter}wait {settle + a.idle - 3.5}\nquit\n")],
                            env, *span)
            rows.append((label, f"{100 * m / a.idle:.2f} % core", f"{100 * bare / a.idle:.2f} % core",
                         f"{m / bare:.1f}x" if bare > 0 else "-"))

    if "move" not in skip:
        # CPU of the process over the same stretch of time on the board, once with moves played in
        # it and once resting, so start-up and idle costs cancel out.
        ways = ["left", "up", "right", "down"]
        step = 0.5 + 5 / 30  # the wait after a swipe plus the swipe's frames
        moves = "".join(f"swipe {ways[i % 4]}\nwait 0.5\n" for i in range(a.moves))
        still = "".join(f"wait {step:.4f}\n" for _ in range(a.moves))
        count = os.path.join(tmp, "frames")
        enter = f"wait 4.5\nclick PlayButton\nwait 4\nframes {count}-a\n"
        leave = f"frames {count}-b\nwait 3\nquit\n"
        played = script(tmp, "moves.txt", enter + moves + leave)
        resting = script(tmp, "rest.txt", enter + still + leave)
        window_start, window = 8.0, a.moves * step + 2.0
        frames = 120
        mine, bare, drawn = [], [], []
        for _ in range(3):
            with_moves = cpu_between(tesk + ["--script", played], env, window_start, window)
            drawn_moving = frames_between(count + "-a", count + "-b")
            without = cpu_between(tesk + ["--script", resting], env, window_start, window)
            drawn_resting = frames_between(count + "-a", count + "-b")
            mine.append((with_moves - without) / a.moves)
            drawn.append((drawn_moving - drawn_resting) / a.moves)
            probe = run([floor[0], "frames", str(frames)] + floor[1:], env)[1]
            plain = run([floor[0], "start"] + floor[1:], env)[1]
            bare.append((probe - plain) / frames)
        m, b, n = statistics.median(mine), statistics.median(bare), statistics.median(drawn)
        rows.append((f"CPU of a move / {n:.1f} frames", f"{1000 * m:.2f} ms", f"{1000 * b * n:.2f} ms",
                     f"{m / (b * n):.2f}x"))
        rows.append(("CPU of a move / 1 probe frame", f"{1000 * m:.2f} ms", f"{1000 * b:.2f} ms", f"{m / b:.2f}x"))

    print(f"renderer path: {path}")
    print(f"{'':32}{'tesk':>16}{'floor':>16}{'ratio':>10}")
    for label, m, b, r in rows:
        print(f"{label:32}{m:>16}{b:>16}{r:>10}")
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
