"""MultiStudy: many runs of one study, every (scenario, seed) in a worker process of its own.

A study's engine shares each tick over OpenMP threads, so the runs go to processes started with
"spawn" (a fork of a process that holds OpenMP threads may hang), each building its Study from the
base's settings, the scenario's and its seed, and running it to its end; only its time series comes
back. The median and the 5-95 % band are those the sweep writes into aggregate.csv, computed the
same way to the last digit. Call from the main thread; the runs' own threads are the workers'.
"""

import ctypes
import multiprocessing
import os
import signal
import sys
import tempfile
import types
from concurrent.futures import ProcessPoolExecutor, as_completed
from concurrent.futures.process import BrokenProcessPool
from contextlib import contextmanager

import numpy as np
import pandas as pd

from . import _morvex

# The settings that name a file a run writes (the register's files but the state a run goes on
# from): many runs at once would write the same file.
_FILE_KIND = 5  # the register's kind of a file's name
_FILE_KEYS = frozenset(key for _section, key, kind, _sweep, _world in _morvex.register()
                       if kind == _FILE_KIND and key != "LoadState")
# The statuses whose median and band aggregate.csv holds, in its order.
_SPREAD_STATUSES = ("sick", "dead")
# A cycle's ticks when a run says nothing of it: the default cycle of two seconds, four ticks each.
_DEFAULT_TICKS_PER_CYCLE = 8
_PR_SET_PDEATHSIG = 1  # prctl(2)


def usable_cpus():
    """The CPUs this process may run on (its affinity, as taskset or Slurm set it)."""
    return len(os.sched_getaffinity(0))


class MultiStudy:
    """Every scenario run with every seed, on all usable CPUs by default.

    base: a Study not yet stepped, a dict of settings {"Section/Key": value}, or the path of a
    Morvex.conf. scenarios: {name: {"Section/Key": value}}, each laid over the base (default: the
    base alone, named "base"). processes: worker processes (default: one per usable CPU, no more
    than there are runs). threads: each run's Parallel/ThreadBase (default: the usable CPUs shared
    among the workers, so one when there are more runs than CPUs; results do not depend on it).
    """

    def __init__(self, base, seeds=range(20), scenarios=None, processes=None, threads=None):
        self._conf, self._settings = _recipe(base)
        self.seeds = [_seed(seed) for seed in seeds]
        if not self.seeds:
            raise ValueError("MultiStudy needs at least one seed")
        if len(set(self.seeds)) != len(self.seeds):
            raise ValueError("MultiStudy: a seed is given twice: %s" % self.seeds)
        self.scenarios = dict(scenarios) if scenarios is not None else {"base": {}}
        if not self.scenarios:
            raise ValueError("MultiStudy needs at least one scenario (None: the base alone)")
        for name, changes in self.scenarios.items():
            if not isinstance(changes, dict):
                raise TypeError("MultiStudy: scenario %r is not a dict of settings" % (name,))
            _refuse_files(changes, "scenario %r" % (name,))
        runs = len(self.seeds) * len(self.scenarios)
        self.processes = _positive(processes, "processes") if processes is not None else min(usable_cpus(), runs)
        self.threads = (
            _positive(threads, "threads") if threads is not None else max(1, usable_cpus() // self.processes)
        )
        self._results = None
        self.ticks_per_cycle = None  # {scenario: ticks of one cycle}, once run

    def run(self):
        """Runs every (scenario, seed) to its end; returns self. A run that fails raises its error."""
        tasks = [
            (index, name, seed, self._conf, self._run_settings(changes, seed))
            for index, (name, changes) in enumerate(self.scenarios.items())
            for seed in self.seeds
        ]
        results = {}
        executor = ProcessPoolExecutor(
            min(self.processes, len(tasks)),
            mp_context=multiprocessing.get_context("spawn"),
            initializer=_start_worker,
            initargs=(os.getpid(),),
        )
        try:
            with _main_left_out():
                futures = [executor.submit(_run_one, task) for task in tasks]
            for future in as_completed(futures):
                key, outcome = future.result()
                if isinstance(outcome, _Failure):
                    raise outcome.error(key)
                results[key] = outcome
        except BrokenProcessPool as error:
            self._stop(executor)
            why = "MultiStudy: a worker process ended without its results (killed, or out of memory)"
            raise RuntimeError(why) from error
        except BaseException:
            self._stop(executor)
            raise
        # The workers end before this returns: an embedding program (R's reticulate) may exit
        # without Python's own end, which would otherwise wait for them.
        executor.shutdown(wait=True)
        self._names = [(name, seed) for _, name, seed, _, _ in tasks]
        self._results = [results[(index, name, seed)] for index, name, seed, _, _ in tasks]
        self.ticks_per_cycle = {name: _ticks_per_cycle(self._runs_of(name)) for name in self.scenarios}
        return self

    @staticmethod
    def _stop(executor):
        """Ctrl-C or a failed run: the runs still under way are of no use."""
        workers = list((getattr(executor, "_processes", None) or {}).values())
        executor.shutdown(wait=False, cancel_futures=True)
        for process in workers:
            process.terminate()
        for process in workers:
            process.join()

    def frame(self):
        """The long frame: scenario, seed, then the time series' columns, a row per run and tick."""
        self._check_run()
        parts = []
        for (name, seed), result in zip(self._names, self._results):
            series = result["timeseries"].copy()
            series.insert(0, "seed", seed)
            series.insert(0, "scenario", name)
            parts.append(series)
        return pd.concat(parts, ignore_index=True)

    def quantiles(self):
        """aggregate.csv's columns for each scenario and tick: the scenario, tick, cycle, runs, then
        the median, 5th and 95th percentile of the sick and of the dead, rounded as that file is."""
        self._check_run()
        parts = [_scenario_quantiles(name, self._runs_of(name), self.ticks_per_cycle[name]) for name in self.scenarios]
        return pd.concat(parts, ignore_index=True)

    def _runs_of(self, name):
        return [result for (run_name, _), result in zip(self._names, self._results) if run_name == name]

    def _run_settings(self, changes, seed):
        settings = dict(self._settings)
        settings.update(changes)
        settings["Study/Seed"] = seed
        settings["Parallel/ThreadBase"] = self.threads
        return settings

    def _check_run(self):
        if self._results is None:
            raise RuntimeError("MultiStudy has not run yet: call .run() first")


def _recipe(base):
    """(conf path or None, settings dict) that builds the base again in another process."""
    if isinstance(base, (str, os.PathLike)):
        path = os.path.abspath(os.fspath(base))
        if not os.path.isfile(path):
            raise FileNotFoundError("MultiStudy: no such conf file: %s" % path)
        return path, {}
    if isinstance(base, dict):
        _refuse_files(base, "the base")
        return None, dict(base)
    from .study import Study

    if not isinstance(base, Study):
        raise TypeError("MultiStudy's base is a Study, a dict of settings or a conf path, not %s" % type(base).__name__)
    if base.tick != 0:
        raise ValueError("MultiStudy runs every study from its start: its base Study is at tick %d" % base.tick)
    settings = base.settings
    _refuse_files(settings, "the base")
    return base.conf, settings


def _refuse_files(settings, where):
    named = sorted(key for key in settings if key.split("/")[-1] in _FILE_KEYS)
    if named:
        raise ValueError(
            "MultiStudy's runs write no files (their results come back in .frame()), but %s names %s"
            % (where, ", ".join(named))
        )


def _seed(seed):
    if isinstance(seed, bool) or not isinstance(seed, (int, np.integer)) or seed < 0:
        raise ValueError("MultiStudy: a seed is a whole number from 0 on, not %r" % (seed,))
    return int(seed)


def _positive(value, what):
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)) or value < 1:
        raise ValueError("MultiStudy: %s is a whole number from 1 on, not %r" % (what, value))
    return int(value)


@contextmanager
def _main_left_out():
    """Spawned workers would import the caller's main module again: a script without its
    `if __name__ == "__main__"` guard would start its runs once more in each, and one read from
    stdin (python3 -) cannot be found. They need only this module, so while they start, the main
    module is an empty one."""
    main = sys.modules["__main__"]
    stand_in = types.ModuleType("__main__")
    stand_in.__spec__ = None
    sys.modules["__main__"] = stand_in
    try:
        yield
    finally:
        sys.modules["__main__"] = main


def _start_worker(parent):
    # Ctrl-C reaches the whole process group: the parent alone answers it, ending the workers.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    # A worker ends with its parent, also one killed outright (a notebook's kernel restarted):
    # it would otherwise wait for work forever.
    try:
        ctypes.CDLL(None).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    except (OSError, AttributeError):
        pass
    if os.getppid() != parent:
        os._exit(1)


class _Failure:
    """What went wrong in a worker, in plain values: an engine's exception need not pickle."""

    def __init__(self, error):
        self.kind = type(error).__name__
        self.text = str(error)
        self.code = getattr(error, "code", None)
        self.line = getattr(error, "line", None)

    def error(self, task):
        _, name, seed = task
        where = "MultiStudy: the run of scenario %r with seed %d" % (name, seed)
        if self.kind == "SettingError":
            from . import SettingError

            error = SettingError("%s: %s" % (where, self.text))
            error.code, error.line = self.code, self.line
            return error
        return RuntimeError("%s failed: %s: %s" % (where, self.kind, self.text))


def _run_one(task):
    """A worker's run: builds the Study, runs it to its end, and sends back its time series."""
    index, name, seed, conf, settings = task
    try:
        from . import Study

        # A relative file named by the conf lands in a folder of the run's own, removed after.
        with tempfile.TemporaryDirectory(prefix="morvex-multi-") as scratch:
            here = os.getcwd()
            os.chdir(scratch)
            try:
                study = Study(conf=conf, settings=settings)
                study.run()
                result = {"timeseries": study.timeseries(), "ticks_per_cycle": getattr(study, "ticks_per_cycle", None)}
            finally:
                os.chdir(here)
        return (index, name, seed), result
    except Exception as error:  # sent back to the parent, which raises it
        return (index, name, seed), _Failure(error)


def _ticks_per_cycle(runs):
    """A cycle's ticks, from a run that says so or from where a run's cycle column turns."""
    for result in runs:
        if result.get("ticks_per_cycle"):
            return int(result["ticks_per_cycle"])
    for result in runs:
        ticks, cycles = result["timeseries"]["tick"].to_numpy(), result["timeseries"]["cycle"].to_numpy()
        turns = np.flatnonzero(np.diff(cycles) > 0)
        if turns.size:
            return int(ticks[turns[0] + 1] // cycles[turns[0] + 1])
    return _DEFAULT_TICKS_PER_CYCLE


def _percentile(ordered, percent):
    """The sweep's Percentile over axis 0 of values sorted along it: linear between the two
    closest ranks, in the same arithmetic, so that the figures agree to the last bit."""
    count = ordered.shape[0]
    rank = (count - 1) * min(max(percent, 0.0), 100.0) / 100.0
    low = int(np.floor(rank))
    if low + 1 >= count:
        return ordered[-1]
    return ordered[low] + (rank - low) * (ordered[low + 1] - ordered[low])


def _statistic(value):
    """As aggregate.csv writes it: at most three decimals (printf's rounding), read back."""
    text = "%.3f" % value
    return 0.0 if text == "-0.000" else float(text)


def _scenario_quantiles(name, runs, ticks_per_cycle):
    # A run that ended early counts with its last value at the later ticks, as in the sweep.
    first_tick = int(runs[0]["timeseries"]["tick"].iloc[0])
    longest = max(len(result["timeseries"]) for result in runs)
    columns = {"scenario": name}
    ticks = np.arange(first_tick, first_tick + longest, dtype=np.int64)
    columns["tick"] = ticks
    columns["cycle"] = ticks // ticks_per_cycle
    columns["runs"] = len(runs)
    for status in _SPREAD_STATUSES:
        values = np.empty((len(runs), longest))
        for row, result in enumerate(runs):
            series = result["timeseries"][status].to_numpy(dtype=float)
            values[row, : len(series)] = series
            values[row, len(series) :] = series[-1]
        values.sort(axis=0)
        for suffix, percent in (("median", 50.0), ("p5", 5.0), ("p95", 95.0)):
            columns["%s_%s" % (status, suffix)] = [_statistic(v) for v in _percentile(values, percent)]
    return pd.DataFrame(columns)
