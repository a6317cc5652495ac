# Morvex from R through reticulate: a first study and a comparison of measures over seeds, their
# results as R data frames. Needs Debian's r-cran-reticulate and the module morvex where
# /usr/bin/python3 finds it (installed, or PYTHONPATH=build/python in a source tree).
#   Rscript study.R
library(reticulate)
use_python("/usr/bin/python3", required = TRUE)
morvex <- import("morvex")

world <- list(
  "Country/Size" = 400, "Country/Population" = 2000, "Country/StartSick" = 5,
  "Country/FamilyUnit" = 4, "Country/RateOtherCities" = 10, "City/CitiesAmount" = 4,
  "Human/InfectionRate" = 5, "Parallel/ThreadBase" = 2, "Study/Seed" = 1, "Study/Cycles" = 40
)

# One study, stepped to its end; its time series is a data frame.
s <- morvex$Study(settings = world)
invisible(s$run())
series <- s$timeseries()
peak <- series[which.max(series$sick), c("tick", "cycle", "sick")]
cat(sprintf("peak of sick: %d at tick %d (cycle %d)\n", peak$sick, peak$tick, peak$cycle))

# No measure against half the sick staying at home, over five seeds each, in worker processes.
multi <- morvex$MultiStudy(world, seeds = 1:5,
                           scenarios = dict("none" = dict(), "isolate half" = dict("Interventions/IsolateSick" = 50)))
invisible(multi$run())
bands <- multi$quantiles()
last <- bands[bands$tick == max(bands$tick), c("scenario", "runs", "sick_median", "sick_p5", "sick_p95")]
print(last, row.names = FALSE)
