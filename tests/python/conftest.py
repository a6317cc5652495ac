"""The small world of the Python tests, and the command line beside the module to compare with."""

import os
import subprocess

import pytest

MORVEX = os.path.abspath(os.environ.get("MORVEX_BINARY", os.path.join(os.path.dirname(__file__), "../../build/morvex")))

# 2,000 humans in 4 cities, cycles of 8 ticks, 20 cycles.
WORLD = {
    "Country/Size": 200,
    "Country/Population": 2000,
    "Country/StartSick": 10,
    "Country/CycleDuration": 2,
    "Country/FamilyUnit": 4,
    "Country/RateOtherCities": 5,
    "City/CitiesAmount": 4,
    "City/Names": "North,East,South,West",
    "Parallel/ThreadBase": 2,
    "Study/Seed": 1,
    "Study/Cycles": 20,
}
# The files a run writes, by their settings' keys.
FILES = {"TimeSeries": "ts.csv", "CitySeries": "cities.csv", "Summary": "summary.csv",
         "Infections": "infections.csv", "Reproduction": "reproduction.csv"}


def conf_text(settings):
    """A Morvex.conf holding the settings, section by section."""
    sections = {}
    for name, value in settings.items():
        section, key = name.split("/")
        if isinstance(value, bool):
            value = "on" if value else "off"
        sections.setdefault(section, []).append(f"{key} {value}")
    return "".join(f"[{s}]\n" + "".join(line + "\n" for line in lines) + "\n" for s, lines in sections.items())


def run_cli(folder, settings, *options):
    """The command line's study in folder (its Morvex.conf made of settings, no window); its output."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Morvex.conf"), "w") as conf:
        conf.write(conf_text({**settings, "Study/Window": False}))
    done = subprocess.run([MORVEX, *options], cwd=folder, capture_output=True, text=True, timeout=60)
    return done


def read_files(folder, names=None):
    """The files' bytes by name, the summary without its wall_seconds column."""
    found = {}
    for name in names or FILES.values():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if name == "summary.csv":
            data = strip_wall(data)
        found[name] = data
    return found


def strip_wall(data):
    rows = [line.split(b",") for line in data.split(b"\n")]
    at = rows[0].index(b"wall_seconds")
    return b"\n".join(b",".join(r[:at] + r[at + 1:]) if len(r) > at else b",".join(r) for r in rows)


def with_files(settings, folder):
    """The settings with every file asked for, in folder."""
    return {**settings, **{f"Study/{k}": os.path.join(folder, v) for k, v in FILES.items()}}


@pytest.fixture
def world():
    return dict(WORLD)
