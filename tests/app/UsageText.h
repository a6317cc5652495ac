// The usage text exactly as a user sees it printed: a heading, one line per option (the -cc
// entry takes two) and an empty line at the end.
#pragma once

namespace morvex_test {

inline const char* UsageText() {
  return "This are the commands you can use within Morvex\n"
         "-cs <PlayfieldSize>\t\t Set the size of the country \n"
         "-cp <PopulationSize> \t\t Set the size of your human population\n"
         "-ci <AmountSickAtStart> \t\t Set the sick population at time 0 \n"
         "-cc <CycleTimeInSeconds> \t\t Set the CycleTime, aka how many seconds = 1 cycle \n"
         "\t\t\t Half the time humans are in work mode other half is in home mode \n"
         "-cf <FamilyUnitNumber> \t\t How Many humans in one family unit \n"
         "-cr <RateOfWorkInDifferentCity> \t\t How many humans work in a different city as they live \n"
         "-cm <MovingSpeed> \t\t How fast human objects move between Work and Home, independent on fps \n"
         "-sa <HowManyCities> \t\t Amount of cities in Country \n"
         "-sn <CityName1,CityName2> \t\t Names of the Cities comma delimited \n"
         "-ss <Citiessizes> \t\t Size of cities, comma delimeted \n"
         "-hi <InfectionRate> \t\t Infection Rate in full numbers aka between 1 and 100 will be translated to "
         "percentage e.g. 10 \n"
         "-hd <SickDuration> \t\t Full numbers based on how many cycles it takes to get healthy again. \n"
         "-pt <ThreadBase> \t\t How many threads are made divide the workload \n"
         "-pc <OverlapCheck> \t\t how many threads are made to divide workload of overlap check that the threadbase "
         "calls \n"
         "-pd <SimulationDuration> \t\t full numbers will be translated into minutes \n"
         "\n";
}

}  // namespace morvex_test
