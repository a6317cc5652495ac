"""Study.plot() and MultiStudy.plot(): the run's curves and the sweep's median and band, drawn with
matplotlib in the colours of the program's own charts. matplotlib is imported at the first plot,
and without a display (and no backend chosen) draws with Agg. Call from the thread that plots.
"""

import os

# The program's status colours (StatusPalette.h) and the order it draws them in: those that
# matter most last, on top.
STATUS_COLOURS = {
    "healthy": "#00e600",
    "infected": "#ffb000",
    "sick": "#ff0000",
    "cured": "#aa6eff",
    "dead": "#aaaaaa",
}
_DRAW_ORDER = ("healthy", "cured", "dead", "infected", "sick")
# The lower plot: far fewer than the healthy and the cured, on a scale of their own.
_FEW = ("infected", "sick")
# The sweep's chart: bands of this opacity under the medians, in Tableau 10's colours.
_BAND_ALPHA = 0.20
_PALETTE = "tab10"


def _pyplot():
    import matplotlib

    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY") or os.environ.get("MPLBACKEND")):
        matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    return plt


def _cycles(frame, ticks_per_cycle):
    """The ticks of a frame as cycles, for the x axis the charts use."""
    from .multi import _ticks_per_cycle

    per_cycle = ticks_per_cycle or _ticks_per_cycle([{"timeseries": frame}])
    return frame["tick"].to_numpy(dtype=float) / per_cycle


def plot_study(study, title=None):
    """The study's humans by status, tick by tick so far: every status above, the infected and the
    sick below on their own scale, over cycles. Returns the figure."""
    plt = _pyplot()
    frame = study.timeseries()
    cycles = _cycles(frame, getattr(study, "ticks_per_cycle", None))
    figure, (every, few) = plt.subplots(2, 1, sharex=True, figsize=(10, 6.5), gridspec_kw={"height_ratios": (3, 2)})
    for axes, statuses in ((every, _DRAW_ORDER), (few, _FEW)):
        for status in statuses:
            axes.plot(cycles, frame[status], color=STATUS_COLOURS[status], linewidth=1.5, label=status)
        axes.set_ylabel("humans" if axes is every else "humans (own scale)")
        axes.set_ylim(bottom=0)
        axes.grid(color="#e4e4e4")
        # The legend lists the statuses in the chart's order, not the drawing's.
        handles = dict(zip(*reversed(axes.get_legend_handles_labels())))
        order = [s for s in STATUS_COLOURS if s in handles]
        axes.legend([handles[s] for s in order], order, loc="upper left", bbox_to_anchor=(1.01, 1), frameon=False)
    few.set_xlabel("cycle")
    few.set_xlim(0, max(cycles[-1], 1e-9) if len(cycles) else 1)
    humans = int(frame.iloc[0][list(STATUS_COLOURS)].sum()) if len(frame) else 0
    seed = getattr(study, "seed", None)
    lead = format(humans, ",") + " humans" + ("" if seed is None else " \u00b7 seed %d" % seed)
    every.set_title(title or "%s: every status by cycle, to tick %d" % (lead, study.tick))
    figure.tight_layout()
    return figure


def plot_multi(multi, status="sick", title=None):
    """The median of one status ("sick" or "dead", as aggregate.csv has them) per scenario, over its
    5-95 % band, by cycle. Returns the figure."""
    from .multi import _SPREAD_STATUSES

    if status not in _SPREAD_STATUSES:
        raise ValueError("MultiStudy.plot draws %s, not %r" % (" or ".join(_SPREAD_STATUSES), status))
    plt = _pyplot()
    quantiles = multi.quantiles()
    colours = plt.get_cmap(_PALETTE).colors
    figure, axes = plt.subplots(figsize=(10, 6))
    for index, name in enumerate(multi.scenarios):
        rows = quantiles[quantiles["scenario"] == name]
        cycles = rows["tick"].to_numpy(dtype=float) / multi.ticks_per_cycle[name]
        colour = colours[index % len(colours)]
        axes.fill_between(cycles, rows[status + "_p5"], rows[status + "_p95"], color=colour, alpha=_BAND_ALPHA, lw=0)
        axes.plot(cycles, rows[status + "_median"], color=colour, linewidth=2, label=str(name))
    runs = len(multi.seeds) * len(multi.scenarios)
    heading = "%s humans over %d runs: median and 5-95 %% band per scenario" % (status.capitalize(), runs)
    axes.set_title(title or heading)
    axes.set_xlabel("cycle")
    axes.set_ylabel(status)
    axes.set_xlim(0, max(1e-9, quantiles["tick"].max() / min(multi.ticks_per_cycle.values())))
    axes.set_ylim(bottom=0)
    axes.grid(color="#e4e4e4")
    axes.legend(loc="upper left", bbox_to_anchor=(1.01, 1), frameon=False)
    figure.tight_layout()
    return figure

