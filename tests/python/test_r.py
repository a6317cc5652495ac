"""The R example drives the module through reticulate, and the guide shows it as it is."""

import os
import re
import shutil
import subprocess

import pytest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "../.."))
EXAMPLE = os.path.join(SOURCE, "examples/python/study.R")
GUIDE = os.path.join(SOURCE, "docs/guide/python.md")


def why_no_r():
    if shutil.which("Rscript") is None:
        return "no Rscript on the PATH (Debian: r-base-core)"
    found = subprocess.run(["Rscript", "-e", "library(reticulate)"], capture_output=True, text=True, timeout=60)
    return "" if found.returncode == 0 else "R has no reticulate (Debian: r-cran-reticulate)"


def test_the_r_example_runs(tmp_path):
    why = why_no_r()
    if why:
        pytest.skip(why)
    done = subprocess.run(["Rscript", EXAMPLE], cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert re.search(r"peak of sick: \d+ at tick \d+", done.stdout), done.stdout
    assert re.search(r"isolate half\s+5\s", done.stdout), done.stdout


def test_the_guide_shows_the_example():
    with open(GUIDE) as page:
        blocks = re.findall(r"^```r file=study\.R\n(.*?)^```$", page.read(), re.S | re.M)
    with open(EXAMPLE) as example:
        assert blocks == [example.read()]
