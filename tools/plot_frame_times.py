#!/usr/bin/python3
"""Frame-time plot of a whole play-through, as a PNG.

Reads the per-frame files the window benchmark writes (bench_suspense_fields_window with
HW_FRAME_TIMES=PREFIX writes PREFIX-WxH.csv: frame, wall_ms, cpu_ms, main_cpu_ms, draws,
triangles, played) and draws, for each file given, the wall time, the process CPU time and the main
thread's CPU time of every frame against the frame number, with the median and twice the median
of the frames once play has begun (after the first 120), and the draws a frame on a second axis
below. The time axis stops at four times the largest median (or past the 99.5th percentile), so a
few long frames do not flatten the rest; the legend counts the frames over twice the median.

    tools/plot_frame_times.py OUT.png RUN.csv [RUN2.csv ...] [--title TEXT]

Needs matplotlib: Debian's python3-matplotlib (listed in tools/packages.txt), for the system's
/usr/bin/python3.
"""
import argparse
import csv
import statistics
import sys

WARM_FRAMES = 120


def read_run(path):
    """The frames of play: the load of the next scene (the first frame whose `played` is 0) and the
    frames after it are left out; files from before that column hold only frames of play."""
    frames, wall, cpu, main, draws = [], [], [], [], []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row.get("played", "1") == "0":
                break
            frames.append(int(row["frame"]))
            wall.append(float(row["wall_ms"]))
            cpu.append(float(row["cpu_ms"]))
            main.append(float(row.get("main_cpu_ms") or "nan"))
            draws.append(int(row["draws"]))
    return frames, wall, cpu, main, draws


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("runs", nargs="+")
    parser.add_argument("--title", default="Frame times")
    args = parser.parse_args()
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        sys.exit("plot_frame_times: matplotlib is missing (Debian: apt-get install python3-matplotlib)")

    fig, (top, bottom) = plt.subplots(
        2, 1, figsize=(12, 7), sharex=True, gridspec_kw={"height_ratios": [3, 1]}
    )
    ceiling = 0.0  # the plot's top: spikes of a loaded machine would flatten the rest
    for i, path in enumerate(args.runs):
        try:
            frames, wall, cpu, main, draws = read_run(path)
        except (OSError, KeyError, ValueError) as e:
            sys.exit(f"plot_frame_times: {path} could not be read: {e}")
        if not frames:
            sys.exit(f"plot_frame_times: {path} holds no frames")
        colour = f"C{i}"
        played = wall[WARM_FRAMES:] or wall
        median = statistics.median(played)
        over = sum(1 for w in played if w > 2 * median)
        ceiling = max(ceiling, 4 * median, sorted(played)[int(0.995 * (len(played) - 1))] * 1.2)
        name = path.rsplit("/", 1)[-1]
        top.plot(frames, wall, color=colour, linewidth=0.6,
                 label=f"{name}: wall (median {median:.1f} ms, {over} frames over 2x)")
        top.plot(frames, cpu, color=colour, linewidth=0.4, alpha=0.45, label=f"{name}: process CPU")
        if all(m == m for m in main):  # files from before the main thread's column have NaN there
            top.plot(frames, main, color=colour, linewidth=0.4, alpha=0.8, linestyle="-.",
                     label=f"{name}: main thread CPU")
        top.axhline(median, color=colour, linestyle="--", linewidth=0.8)
        top.axhline(2 * median, color=colour, linestyle=":", linewidth=0.8)
        bottom.plot(frames, draws, color=colour, linewidth=0.8, label=name)
    top.axvline(WARM_FRAMES, color="grey", linewidth=0.6)
    top.set_ylabel("ms a frame")
    top.set_title(args.title)
    top.legend(fontsize=8, loc="upper right")
    top.set_ylim(0, ceiling)
    bottom.set_ylabel("draws a frame")
    bottom.set_xlabel("frame")
    bottom.set_ylim(bottom=0)
    fig.tight_layout()
    fig.savefig(args.out, dpi=100)


if __name__ == "__main__":
    main()
