"""Branches: copies in memory, states crossing to the command line and back, settings changed
mid-run under the rules of Study/LoadState."""

import os

import pandas as pd
import pytest

import morvex
from conftest import FILES, read_files, run_cli

ROWS = ["ts.csv", "cities.csv", "infections.csv", "reproduction.csv"]
FRAMES = ["timeseries", "cities", "reproduction", "infections"]
T = 8 * 8  # cycle 8


def frames(study):
    return {name: getattr(study, name)() for name in FRAMES}


def test_copy_goes_on_as_the_original(world):
    study = morvex.Study(settings=world, keep_infections=True)
    study.run(until_tick=T)
    same = study.copy()
    other = study.copy(Seed=2)
    assert same.tick == other.tick == T
    for s in (study, same, other):
        s.run()
    first, second, third = frames(study), frames(same), frames(other)
    for name in FRAMES:
        pd.testing.assert_frame_equal(first[name], second[name])
    ts, other_ts = first["timeseries"], third["timeseries"]
    pd.testing.assert_frame_equal(ts[ts.tick <= T], other_ts[other_ts.tick <= T])
    assert not ts[ts.tick > T].reset_index(drop=True).equals(other_ts[other_ts.tick > T].reset_index(drop=True))


def test_copy_is_independent(world):
    study = morvex.Study(settings=world)
    study.run(until_tick=T)
    copy = study.copy()
    copy.run(cycles=4)
    assert study.tick == T and copy.tick == T + 4 * 8


def files_of(settings, folder):
    return {**settings, **{f"Study/{k}": os.path.join(folder, v) for k, v in FILES.items() if k != "Summary"}}


@pytest.fixture
def never_stopped(world, tmp_path):
    """The command line's files of the run never stopped."""
    done = run_cli(tmp_path / "whole", {**world, **{f"Study/{k}": v for k, v in FILES.items()}})
    assert done.returncode == 0, done.stdout
    return read_files(tmp_path / "whole", ROWS)


def test_state_saved_from_python_goes_on_on_the_command_line(world, tmp_path, never_stopped):
    os.makedirs(tmp_path / "py")
    study = morvex.Study(settings=files_of(world, str(tmp_path / "py")))
    study.run(until_tick=T)
    study.save(tmp_path / "at.state")
    later = {**world, "Study/LoadState": str(tmp_path / "at.state")}
    done = run_cli(tmp_path / "cli", {**later, **{f"Study/{k}": v for k, v in FILES.items()}})
    assert done.returncode == 0, done.stdout
    assert read_files(tmp_path / "cli", ROWS) == never_stopped


def test_state_saved_on_the_command_line_goes_on_in_python(world, tmp_path, never_stopped):
    first = {**world, "Study/Cycles": 8, "Study/SaveState": "at.state"}
    done = run_cli(tmp_path / "cli", {**first, **{f"Study/{k}": v for k, v in FILES.items()}})
    assert done.returncode == 0, done.stdout
    os.makedirs(tmp_path / "py")
    study = morvex.load(tmp_path / "cli" / "at.state", settings=files_of({"Study/Cycles": 20}, str(tmp_path / "py")))
    assert study.tick == T
    study.run()
    assert read_files(tmp_path / "py", ROWS) == never_stopped


def test_set_takes_effect_as_a_branch_does(world, tmp_path):
    first = {**world, "Study/Cycles": 8, "Study/SaveState": "at.state"}
    assert run_cli(tmp_path / "cli", first).returncode == 0
    branch = {**world, "Study/LoadState": "at.state", "Interventions/IsolateSick": 50,
              "Study/TimeSeries": "ts.csv"}
    done = run_cli(tmp_path / "cli", branch)
    assert done.returncode == 0, done.stdout
    study = morvex.Study(settings=world)
    study.run(until_tick=T)
    study.set("Interventions/IsolateSick", 50)
    study.run()
    on_disk = pd.read_csv(tmp_path / "cli" / "ts.csv", keep_default_na=False, dtype={"measures": str})
    ours = study.timeseries()
    # The row of tick T is the study's own from before the change; the branch's file begins with it
    # as the changed settings show it.
    pd.testing.assert_frame_equal(ours[ours.tick > T].reset_index(drop=True),
                                  on_disk[on_disk.tick > T].reset_index(drop=True))
    assert (on_disk.measures != "").any()


def test_a_set_that_changes_the_world_is_refused(world, tmp_path):
    study = morvex.Study(settings=world)
    study.run(until_tick=T)
    before = study.counts
    with pytest.raises(morvex.SettingError) as refused:
        study.set("Country/Population", 3000)
    assert refused.value.code == 239
    assert refused.value.line.endswith("holds another world: Country/Population: 2000 in the state, 3000 now")
    assert study.tick == T and study.counts == before
    assert study.step(8) == 8


def test_a_study_set_mid_run_keeps_its_files(world, tmp_path):
    os.makedirs(tmp_path / "py")
    study = morvex.Study(settings=files_of(world, str(tmp_path / "py")))
    study.run(until_tick=T + 3)
    study.set("Interventions/IsolateSick", 50)
    study.run()
    on_disk = pd.read_csv(tmp_path / "py" / "ts.csv", keep_default_na=False, dtype={"measures": str})
    assert list(on_disk.tick) == list(range(study.tick + 1))
    pd.testing.assert_frame_equal(on_disk, study.timeseries())
