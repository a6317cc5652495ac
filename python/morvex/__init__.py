"""Morvex's study mode from Python: ``morvex.Study``, ``morvex.load``, ``morvex.SettingError``.

Built for Debian's /usr/bin/python3 (the extension _morvex is compiled against its headers).
"""

from ._morvex import SettingError
from .study import People, Study, load

__all__ = ["Study", "People", "load", "SettingError"]
