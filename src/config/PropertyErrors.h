// Error codes of the property file reader and the property bag.
// This folder depends on nothing else of Morvex; the rest of the program includes it for these codes.
#pragma once

constexpr long ERR_NOERROR = 0;

constexpr long PROP_ERR_EPERM = 20001;
constexpr long PROP_ERR_ENOENT = 20002;
constexpr long PROP_ERR_ESRCH = 20003;
constexpr long PROP_ERR_EINTR = 20004;
constexpr long PROP_ERR_EIO = 20005;
constexpr long PROP_ERR_OPEN_FILE = 20050;
constexpr long PROP_ERR_KEY_NOT_FOUND = 20051;
constexpr long PROP_ERR_KEY_DEFAULT_USED = 20052;
constexpr long PROP_ERR_SECTION_NOT_FOUND = 20053;
constexpr long PROP_ERR_SECTION_DEFAULT_USED = 20054;
constexpr long PROP_ERR_READ_FILE = 20055;
constexpr long PROP_ERR_SECTION_NO_CLOSE_BRACKED = 20056;
