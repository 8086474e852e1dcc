#!/usr/bin/python3
"""The X-bar R chart of a raw data file drawn with matplotlib, for a timing comparison with
qvz-batch (see bench/compare/run.sh). Not part of the build or the tests.

Usage: xbar_r_matplotlib.py RAW_DATA_FILE OUT.png
The file: four header lines (title, subtitle, value axis, subgroup axis), the subgroup
size, then one line of values per subgroup."""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# Control chart factors for subgroups of 2 to 10.
A2 = {2: 1.880, 3: 1.023, 4: 0.729, 5: 0.577, 6: 0.483, 7: 0.419, 8: 0.373, 9: 0.337, 10: 0.308}
D3 = {2: 0, 3: 0, 4: 0, 5: 0, 6: 0, 7: 0.076, 8: 0.136, 9: 0.184, 10: 0.223}
D4 = {2: 3.267, 3: 2.574, 4: 2.282, 5: 2.114, 6: 2.004, 7: 1.924, 8: 1.864, 9: 1.816, 10: 1.777}


def main(raw, out):
    with open(raw) as f:
        lines = f.read().splitlines()
    title, subtitle, value_axis, group_axis = lines[:4]
    n = int(lines[4])
    groups = [[float(v) for v in line.split()] for line in lines[5:] if line.strip()]
    means = [sum(g) / n for g in groups]
    ranges = [max(g) - min(g) for g in groups]
    xbar = sum(means) / len(means)
    rbar = sum(ranges) / len(ranges)
    x = list(range(1, len(groups) + 1))

    fig, (top, bottom) = plt.subplots(2, 1, figsize=(6.4, 4.8), dpi=100, sharex=True)
    fig.suptitle(f"{title}\n{subtitle}", fontsize=9)
    for ax, ys, centre, low, high, label in (
        (top, means, xbar, xbar - A2[n] * rbar, xbar + A2[n] * rbar, "X-bar"),
        (bottom, ranges, rbar, D3[n] * rbar, D4[n] * rbar, "R"),
    ):
        ax.plot(x, ys, marker="o", markersize=3, linewidth=1)
        ax.axhline(centre, color="green", linewidth=1)
        for limit in (low, high):
            ax.axhline(limit, color="red", linewidth=1, linestyle="--")
        out_of_control = [(i, y) for i, y in zip(x, ys) if y > high or y < low]
        if out_of_control:
            ax.plot(*zip(*out_of_control), "o", color="red", markersize=5)
        ax.set_ylabel(f"{label}\n{value_axis}", fontsize=8)
    bottom.set_xlabel(group_axis, fontsize=8)
    fig.savefig(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
