#include "frame/Management.h"

#include <cstdio>

namespace {

struct SErrorText {
  long lCode;
  const char* szText;
};

// Messages are printed exactly as users of earlier versions know them, spelling included.
const SErrorText kErrorTexts[] = {
    {ERR_NOERROR, "Error ERR_NOERROR, No Error Occured."},
    {DIRLIST_FAIL, "Error DIRLIST_FAIL, failed to obtain files with the chosen directory."},
    {PARSE_COMMAND_LINE, "Error PARSE_COMMAND_LINE, could not parse the command line."},
    {OPTIONS_PRESENTED, "Presented the different options (flags) to run this program."},
    {SET_FILE_BUFFER_FAIL, "Error SET_FILE_BUFFER_FAIL, could not set the file buffer."},
    {INIT_FILE_SAFE_MODE,
     "Error INIT_FILE_SAFE_MODE, could not init the file buffer containers, do not know how many file containers "
     "have to be made."},
    {SET_CITY_INTO_VECTOR, "Error SET_CITY_INTO_VECTOR, could not insert the City object into the Country Object."},
    {SET_POPULATION_SIZE, "Error SET_POPULATION_SIZE, could not set the population size."},
    {GET_POPULATION_SIZE, "Error GET_POPULATION_SIZE, could not get the population size."},
    {GET_COUNTRY_SIZE_FROM_PROPERTYBAG,
     "Error GET_COUNTRY_SIZE_FROM_PROPERTYBAG, could not obtain the country size from the propertybag."},
    {SET_CITY_POINTER, "Error SET_CITY_POINTER, could not set the City pointer within the object."},
    {SET_HUMAN_VECTOR, "Error SET_HUMAN_VECTOR, could not set the human vector."},
    {SET_CITY_VECTOR, "Error SET_CITY_VECTOR, could not set the City Vector."},
    {SET_COUNTRY_POINTER, "Error SET_COUNTRY_POINTER, could not set the Country pointer."},
    {GET_COUNTRY_POINTER, "Error GET_COUNTRY_POINTER, could not get the country pointer."},
    {SET_CITY_NAME, "Error SET_CITY_NAME, could not set the City name of the city."},
    {SET_CITY_POSITION, "Error SET_CITY_POSITION, could not set the city position on the for on the playfield."},
    {SET_CITY_SIZE, "Error SET_CITY_SIZE, could not set the city size."},
    {GET_CITY_AMOUNT, "Error GET_CITY_AMOUNT, could not get the amount of cities made within the playfield."},
    {GET_COUNTRY_SIZE, "Error GET_COUNTRY_SIZE, could not get the size of the country."},
    {GET_START_SICK, "ERROR GET_START_SICK, could not get the amount of sick humans for starting the simulation."},
    {GET_HUMAN_VECTOR_SIZE,
     "Error GET_HUMAN_VECTOR_SIZE, could not get the amount of humans needed for the human object vector."},
    {CREATE_VISUAL_CONSTRUCT_FAIL,
     "Error CREATE_VISUAL_CONSTRUCT_FAIL, could not create the visual layer for the Morvex."},
    {STUDY_BAD_SETTING, "Error STUDY_BAD_SETTING, a setting is unknown, in the wrong section or out of range."},
    {STUDY_FILE_CREATE, "Error STUDY_FILE_CREATE, an output file of the study could not be created."},
    {STUDY_FILE_WRITE, "Error STUDY_FILE_WRITE, an output file of the study could not be written."},
    {STUDY_BAD_INTERVENTION,
     "Error STUDY_BAD_INTERVENTION, a setting of the Interventions section is unknown or out of range."},
    {STUDY_STATE_READ, "Error STUDY_STATE_READ, the saved state of the study could not be read."},
    {STUDY_STATE_FOREIGN, "Error STUDY_STATE_FOREIGN, the file to load is not a saved state of Morvex."},
    {STUDY_STATE_VERSION, "Error STUDY_STATE_VERSION, the saved state is of another version of Morvex."},
    {STUDY_STATE_TRUNCATED, "Error STUDY_STATE_TRUNCATED, the saved state ends early."},
    {STUDY_STATE_DAMAGED, "Error STUDY_STATE_DAMAGED, the saved state is damaged."},
    {STUDY_STATE_WORLD, "Error STUDY_STATE_WORLD, the settings change the world of the saved state."},
};

const char* const kUnknownError = "ERROR UNKOWN, no error number, unknown error.";

}  // namespace

const char* ErrorText(long lCode) {
  for (const SErrorText& entry : kErrorTexts) {
    if (entry.lCode == lCode) return entry.szText;
  }
  return kUnknownError;
}

const char* CManagement::GetErrorDescription(long lCode) const { return ErrorText(lCode); }

long CManagement::ErrorChecker(long lCode) const {
  if (lCode == ERR_NOERROR) return lCode;
  // %i takes an int: the code is narrowed on purpose, exactly as the report line always printed it.
  printf("Error %i detected: %s \r\n", static_cast<int>(lCode), GetErrorDescription(lCode));
  fflush(stdout);
  return lCode;
}
