from ._morvex import SettingError
