"""The humans' arrays: views of the engine's memory, read-only, following the study as it steps."""

import numpy as np
import pytest

import morvex


def test_status_is_a_view_that_follows_the_study(world):
    study = morvex.Study(settings=world)
    status = study.people.status
    assert status.dtype == np.uint8 and len(status) == 2000
    assert np.shares_memory(status, study.people.status)  # the engine's array, not a copy each time
    before = status.copy()
    study.run(cycles=4)
    assert not np.array_equal(before, study.people.status)
    tally = np.bincount(study.people.status, minlength=6)
    for name in ("healthy", "infected", "sick", "cured", "dead"):
        assert tally[getattr(morvex, name.upper())] == study.counts[name]
    with pytest.raises(ValueError):
        study.people.status[0] = 1
    with pytest.raises(ValueError):
        study.people.status.flags.writeable = True


def test_to_frame(world):
    study = morvex.Study(settings=world)
    study.step(3)
    frame = study.people.to_frame()
    assert len(frame) == 2000
    assert set(frame.columns) >= {"status", "x", "y", "city", "home", "generation", "flags"}
    assert sorted(frame.city.unique()) == [0, 1, 2, 3]
    assert (frame.groupby("home").size() <= 4).all()
