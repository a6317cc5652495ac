"""MultiStudy gives what the sweep gives for the same runs, and its plots and Study's draw the curves."""

import os
import subprocess

os.environ.setdefault("MPLBACKEND", "Agg")  # noqa: E402  (no window for the tests' figures)

import pandas as pd
import pytest

import morvex
from conftest import MORVEX, conf_text

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "../.."))
SCENARIOS = {"none": {"Interventions/IsolateSick": 0}, "isolate half": {"Interventions/IsolateSick": 50}}
SEEDS = [1, 2, 3]


@pytest.fixture(scope="module")
def swept(tmp_path_factory):
    """The sweep of the small world over 2 measures and 3 seeds, and the same runs by MultiStudy. Each
    outbreak goes on until it dies out, at ticks from 65 to 2745: the runs ended early count with
    their last values."""
    from conftest import WORLD

    world = {key: value for key, value in WORLD.items() if key != "Study/Cycles"}
    world.update({"Human/InfectionRate": 1, "Country/StartSick": 3, "Study/Window": False})
    folder = tmp_path_factory.mktemp("sweep")
    (folder / "world.conf").write_text(conf_text(world))
    (folder / "sweep.conf").write_text(
        "include world.conf\n[Sweep]\nInterventions/IsolateSick = 0, 50\nStudy/Seed = 1..3\n"
    )
    env = {**os.environ, "MORVEX": MORVEX, "MORVEX_SWEEP": os.path.join(os.path.dirname(MORVEX), "morvex-sweep")}
    done = subprocess.run(
        ["bash", os.path.join(SOURCE, "scripts/sweep"), "sweep.conf", "out", "--jobs", "2"],
        cwd=folder, env=env, capture_output=True, text=True, timeout=120,
    )
    assert done.returncode == 0, done.stdout + done.stderr
    # One thread a run where the sweep's had two: the results do not depend on it.
    multi = morvex.MultiStudy(str(folder / "world.conf"), seeds=SEEDS, scenarios=SCENARIOS, processes=2, threads=1)
    assert multi.run() is multi
    return folder / "out", multi


def scenario_of(isolate):
    return {0: "none", 50: "isolate half"}[isolate]


def test_the_frame_holds_each_runs_time_series(swept):
    out, multi = swept
    frame = multi.frame()
    runs = pd.read_csv(out / "summary.csv", dtype={"run": str})
    assert len(runs) == 6
    assert frame.groupby(["scenario", "seed"])["tick"].max().nunique() == 6
    for _, run in runs.iterrows():
        expected = pd.read_csv(out / "runs" / run["run"] / "timeseries.csv", keep_default_na=False)
        mine = frame[(frame["scenario"] == scenario_of(run["Interventions/IsolateSick"]))
                     & (frame["seed"] == run["Study/Seed"])]
        mine = mine.drop(columns=["scenario", "seed"]).reset_index(drop=True)
        pd.testing.assert_frame_equal(mine, expected, check_dtype=False)


def test_quantiles_are_the_sweeps_aggregate(swept):
    out, multi = swept
    aggregate = pd.read_csv(out / "aggregate.csv")
    aggregate.insert(0, "scenario", aggregate.pop("Interventions/IsolateSick").map(scenario_of))
    quantiles = multi.quantiles()
    assert list(quantiles.columns) == list(aggregate.columns)
    # Both in the scenarios' order, tick by tick; the numbers equal to the last digit written.
    pd.testing.assert_frame_equal(quantiles, aggregate, check_dtype=False, check_exact=True)
    # The isolation shows: the runs differ, so the test is not comparing two copies of one run.
    peaks = quantiles.groupby("scenario")["sick_median"].max()
    assert peaks["isolate half"] < peaks["none"]


def test_plots_draw_the_curves(swept):
    _, multi = swept
    figure = multi.plot()
    (axes,) = figure.axes
    assert [line.get_label() for line in axes.get_lines()] == list(SCENARIOS)
    assert len(axes.collections) == len(SCENARIOS)  # a band each
    with pytest.raises(ValueError, match="sick or dead"):
        multi.plot(status="healthy")

    from conftest import WORLD

    study = morvex.Study(settings={**WORLD, "Study/Cycles": 5})
    study.run()
    every, few = study.plot().axes
    assert [line.get_label() for line in every.get_lines()] == ["healthy", "cured", "dead", "infected", "sick"]
    assert [line.get_label() for line in few.get_lines()] == ["infected", "sick"]
    sick = every.get_lines()[-1]
    assert list(sick.get_ydata()) == list(study.timeseries()["sick"])
    assert sick.get_xdata()[-1] == 5.0  # cycles on the x axis


@pytest.mark.parametrize(
    "base, scenarios, error, words",
    [
        ({"Study/TimeSeries": "ts.csv"}, None, ValueError, "the base names Study/TimeSeries"),
        ({}, {"bad": {"Interventions/IsolateSick": 500}}, morvex.SettingError,
         "scenario 'bad' with seed 1: Interventions/IsolateSick 500: must be a percentage"),
    ],
)
def test_a_bad_run_is_refused_with_its_reason(world, base, scenarios, error, words):
    with pytest.raises(error, match=words) as caught:
        morvex.MultiStudy({**world, **base}, seeds=[1], scenarios=scenarios).run()
    if error is morvex.SettingError:
        assert caught.value.line == "Interventions/IsolateSick 500: must be a percentage from 0 to 100"
