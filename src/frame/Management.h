// Error codes of the program frame and the world model, and CManagement, which turns a code into
// its message and prints the one report line. Stateless: any thread may call it.
#pragma once

#include "config/PropertyErrors.h"

constexpr long DIRLIST_FAIL = 2;
constexpr long PARSE_COMMAND_LINE = 3;
constexpr long OPTIONS_PRESENTED = 4;
constexpr long SET_FILE_BUFFER_FAIL = 5;
constexpr long INIT_FILE_SAFE_MODE = 6;
constexpr long SET_CITY_INTO_VECTOR = 100;
constexpr long SET_POPULATION_SIZE = 101;
constexpr long GET_POPULATION_SIZE = 102;
constexpr long GET_COUNTRY_SIZE_FROM_PROPERTYBAG = 204;
constexpr long SET_CITY_POINTER = 205;
constexpr long SET_HUMAN_VECTOR = 206;
constexpr long SET_CITY_VECTOR = 207;
constexpr long SET_COUNTRY_POINTER = 208;
constexpr long GET_COUNTRY_POINTER = 209;
constexpr long SET_CITY_NAME = 210;
constexpr long SET_CITY_POSITION = 211;
constexpr long SET_CITY_SIZE = 212;
constexpr long GET_CITY_AMOUNT = 213;
constexpr long GET_COUNTRY_SIZE = 214;
constexpr long GET_START_SICK = 215;
constexpr long GET_HUMAN_VECTOR_SIZE = 216;
constexpr long CREATE_VISUAL_CONSTRUCT_FAIL = 217;
// Study mode.
constexpr long STUDY_BAD_SETTING = 230;
constexpr long STUDY_FILE_CREATE = 231;
constexpr long STUDY_FILE_WRITE = 232;
constexpr long STUDY_BAD_INTERVENTION = 233;
// A saved state (Study/LoadState) that cannot be taken, one code for each reason.
constexpr long STUDY_STATE_READ = 234;
constexpr long STUDY_STATE_FOREIGN = 235;
constexpr long STUDY_STATE_VERSION = 236;
constexpr long STUDY_STATE_TRUNCATED = 237;
constexpr long STUDY_STATE_DAMAGED = 238;
constexpr long STUDY_STATE_WORLD = 239;

// The message of the code, or the fall-back message; the text lives for the whole run. What
// CManagement prints, for code that reports its errors without printing them.
const char* ErrorText(long lCode);

class CManagement {
 public:
  // The message of the code, or the fall-back message; the text lives for the whole run.
  virtual const char* GetErrorDescription(long lCode) const;
  // 0: prints nothing. Otherwise prints "Error %i detected: %s \r\n". Returns the code.
  long ErrorChecker(long lCode) const;
};
