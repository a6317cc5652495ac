"""Ctrl-C stops a run at the end of a tick with KeyboardInterrupt; the study goes on afterwards."""

import _thread
import os
import signal
import threading

import pytest

import morvex


@pytest.mark.parametrize("interrupt", [_thread.interrupt_main, lambda: os.kill(os.getpid(), signal.SIGINT)],
                         ids=["interrupt_main", "SIGINT"])
def test_ctrl_c_stops_at_the_end_of_a_tick(world, interrupt):
    study = morvex.Study(settings={**world, "Study/Cycles": 1000000})
    timer = threading.Timer(0.3, interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            study.run()
    finally:
        timer.cancel()
    tick = study.tick
    assert 0 < tick < 8000000 and not study.over
    assert len(study.timeseries()) == tick + 1  # the last tick stepped is recorded whole
    assert study.step(5) == 5 and study.tick == tick + 5



def test_a_study_stepped_on_another_thread_refuses_what_else_is_asked(world):
    study = morvex.Study(settings={**world, "Study/Cycles": 400})
    stepper = threading.Thread(target=study.run)
    stepper.start()
    refused = 0
    while stepper.is_alive():
        try:
            study.timeseries()
        except RuntimeError as error:
            assert "stepped on another thread" in str(error)
            refused += 1
    stepper.join()
    assert refused > 0 and study.over and len(study.timeseries()) == study.tick + 1
