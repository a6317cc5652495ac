// The chart of a study run: the epidemic curve with its spans and legend, then one small multiple
// of the sick count per city. Layout and series only; the drawing helpers are in ChartCanvas.
#include "record/RunChart.h"

#include <algorithm>

#include "record/ChartCanvas.h"
#include "record/ReproductionPanel.h"
#include "study/StatusPalette.h"

namespace {

constexpr double CURVE_BELOW = 90.0;  // x labels, x title and the heading of the small multiples
constexpr double CURVE_LINE_WIDTH = 2.0;
constexpr double CITY_WIDTH = static_cast<double>(CHART_WIDTH) / CHART_CITIES_PER_ROW;
constexpr double CITY_AREA_ALPHA = 0.22;

// The statuses that matter most are drawn last, on top.
constexpr STUDYSTATUS DRAW_ORDER[STUDY_STATUS_COUNT] = {STUDY_HEALTHY, STUDY_CURED, STUDY_DEAD, STUDY_INFECTED,
                                                        STUDY_SICK};

uint64_t TicksPerCycle(const SRunChartData& data) { return std::max<uint64_t>(1, data.u64TicksPerCycle); }

bool ShowsReproduction(const SRunChartData& data) { return !data.cycles.Entries().empty(); }

// Where the small multiples begin: under the curve, and under the panel of R when there is one.
double CitiesTop(const SRunChartData& data) {
  return CHART_CURVE_HEIGHT + (ShowsReproduction(data) ? CHART_REPRODUCTION_HEIGHT : 0);
}

int CitiesShown(const SRunChartData& data) {
  return static_cast<int>(std::min<size_t>(data.vCities.size(), CHART_MAX_CITIES));
}

// A status's values in tick order: one a tick while entries are single ticks, else the least and
// the most of each entry, half an entry apart, so every column still reaches both.
std::vector<double> StatusSeries(const SRunChartData& data, int iStatus) {
  const CBoundedSeries& ticks = data.ticks;
  const size_t uStatus = static_cast<size_t>(iStatus);
  const bool bPairs = ticks.StepsPerEntry() > 1;
  std::vector<double> vSeries;
  vSeries.reserve(ticks.Entries() * (bPairs ? 2 : 1));
  for (size_t e = 0; e < ticks.Entries(); ++e) {
    if (bPairs) vSeries.push_back(static_cast<double>(ticks.Min(e, uStatus)));
    vSeries.push_back(static_cast<double>(ticks.Max(e, uStatus)));
  }
  return vSeries;
}

// Ticks between two values of StatusSeries.
double TicksPerValue(const SRunChartData& data) {
  const uint64_t u64PerEntry = data.ticks.StepsPerEntry();
  return u64PerEntry > 1 ? static_cast<double>(u64PerEntry) / 2.0 : 1.0;
}

double StatusPeak(const SRunChartData& data) {
  uint64_t u64Peak = 0;
  for (size_t s = 0; s < data.ticks.Series(); ++s) u64Peak = std::max(u64Peak, data.ticks.Peak(s));
  return static_cast<double>(u64Peak);
}

SChartPlot CurvePlot(const SRunChartData& data) {
  SChartPlot plot = MainPlotBox(CHART_WIDTH, CHART_CURVE_HEIGHT, CURVE_BELOW);
  const double dLastTick = data.ticks.Steps() == 0 ? 0.0 : static_cast<double>(data.ticks.Steps() - 1);
  plot.xAxis = MakeAxis(0.0, dLastTick / static_cast<double>(TicksPerCycle(data)), 10, false, false);
  plot.yAxis = MakeAxis(0.0, StatusPeak(data), 6, true, true);
  return plot;
}

// Shades the spans over the full height of the plot, each in its own light tint.
void DrawSpans(cairo_t* pCr, const SChartPlot& plot, const SRunChartData& data) {
  const double dTicksPerCycle = static_cast<double>(TicksPerCycle(data));
  ClipToPlot(pCr, plot, 0.0);
  for (size_t i = 0; i < data.vSpans.size(); ++i) {
    const SChartSpan& span = data.vSpans[i];
    if (span.u64EndTick <= span.u64FirstTick) continue;
    // Clamped to the axis: Cairo's fixed-point coordinates cannot reach a tick far beyond the run.
    auto pxOf = [&](uint64_t u64Tick) {
      return plot.PxX(std::clamp(static_cast<double>(u64Tick) / dTicksPerCycle, plot.xAxis.dMin, plot.xAxis.dMax));
    };
    const double dLeft = pxOf(span.u64FirstTick), dRight = pxOf(span.u64EndTick);
    SetColour(pCr, CHART_PALETTE[i % CHART_PALETTE_SIZE], CHART_SPAN_ALPHA);
    cairo_rectangle(pCr, dLeft, plot.dTop, dRight - dLeft, plot.dHeight);
    cairo_fill(pCr);
  }
  cairo_restore(pCr);
}

// One stroked path per status.
void DrawCurves(cairo_t* pCr, const SChartPlot& plot, const SRunChartData& data) {
  const double dX0 = TickX0(plot), dXStep = TickXStep(plot, TicksPerCycle(data)) * TicksPerValue(data);
  ClipToPlot(pCr, plot, CURVE_LINE_WIDTH);
  cairo_set_line_width(pCr, CURVE_LINE_WIDTH);
  cairo_set_line_cap(pCr, CAIRO_LINE_CAP_ROUND);
  for (STUDYSTATUS eStatus : DRAW_ORDER) {
    TraceLine(pCr, plot, ReduceColumns(StatusSeries(data, eStatus), dX0, dXStep, REDUCE_MINMAX));
    SetColour(pCr, STATUS_COLOURS[eStatus]);
    cairo_stroke(pCr);
  }
  cairo_restore(pCr);
}

std::vector<SLegendEntry> CurveLegend(const SRunChartData& data) {
  std::vector<SLegendEntry> vEntries;
  for (int i = 0; i < STUDY_STATUS_COUNT; ++i) vEntries.push_back({STATUS_NAMES[i], STATUS_COLOURS[i], MARK_LINE});
  for (size_t i = 0; i < data.vSpans.size(); ++i) {
    vEntries.push_back({data.vSpans[i].strName, CHART_PALETTE[i % CHART_PALETTE_SIZE], MARK_AREA});
  }
  return vEntries;
}

void DrawCurvePanel(cairo_t* pCr, const SRunChartData& data) {
  const SChartPlot plot = CurvePlot(data);
  DrawChartTitle(pCr, data.strTitle, plot, CHART_WIDTH);
  DrawSpans(pCr, plot, data);
  DrawGrid(pCr, plot);
  DrawCurves(pCr, plot, data);
  DrawAxes(pCr, plot, {12.0, "cycle", "humans"});
  DrawMainLegend(pCr, CurveLegend(data), plot, CHART_WIDTH);
}

// ---- Small multiples ----

std::string CityTitle(cairo_t* pCr, const SChartCity& city, double dRoom) {
  const std::string strPopulation = " (" + FormatCount(city.u64Population) + " humans)";
  return FitText(pCr, city.strName, dRoom - TextWidth(pCr, strPopulation)) + strPopulation;
}

SChartPlot CityPlot(int iIndex, double dTop, const SChartAxis& xAxis, const SChartCity& city) {
  const double dCellLeft = (iIndex % CHART_CITIES_PER_ROW) * CITY_WIDTH;
  const double dCellTop = dTop + (iIndex / CHART_CITIES_PER_ROW) * CHART_CITY_ROW_HEIGHT;
  SChartPlot plot;
  plot.dLeft = dCellLeft + 58.0;
  plot.dTop = dCellTop + 30.0;
  plot.dWidth = CITY_WIDTH - 58.0 - 20.0;
  plot.dHeight = CHART_CITY_ROW_HEIGHT - 30.0 - 40.0;
  const uint64_t u64Peak =
      city.vSickPerCycle.empty() ? 0 : *std::max_element(city.vSickPerCycle.begin(), city.vSickPerCycle.end());
  plot.xAxis = xAxis;
  plot.yAxis = MakeAxis(0.0, static_cast<double>(u64Peak), 3, true, true);
  return plot;
}

void DrawCitySick(cairo_t* pCr, const SChartPlot& plot, const SChartCity& city, uint64_t u64CyclesPerValue) {
  std::vector<double> vSick(city.vSickPerCycle.begin(), city.vSickPerCycle.end());
  const double dX0 = TickX0(plot), dXStep = TickXStep(plot, 1) * static_cast<double>(u64CyclesPerValue);
  ClipToPlot(pCr, plot, 1.5);
  TraceArea(pCr, plot, ReduceColumns(vSick, dX0, dXStep, REDUCE_MAX), {});
  SetColour(pCr, STATUS_COLOURS[STUDY_SICK], CITY_AREA_ALPHA);
  cairo_fill(pCr);
  TraceLine(pCr, plot, ReduceColumns(vSick, dX0, dXStep, REDUCE_MINMAX));
  SetColour(pCr, STATUS_COLOURS[STUDY_SICK]);
  cairo_set_line_width(pCr, 1.5);
  cairo_set_line_cap(pCr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(pCr);
  cairo_restore(pCr);
}

// The cycles of the longest city series, shared by all small multiples so they line up.
SChartAxis CityCycles(const SRunChartData& data) {
  size_t uLongest = 0;
  for (int i = 0; i < CitiesShown(data); ++i) uLongest = std::max(uLongest, data.vCities[i].vSickPerCycle.size());
  const double dPerValue = static_cast<double>(std::max<uint64_t>(1, data.u64CyclesPerCityValue));
  return MakeAxis(0.0, uLongest > 1 ? static_cast<double>(uLongest - 1) * dPerValue : 0.0, 5, false, false);
}

void DrawCities(cairo_t* pCr, const SRunChartData& data) {
  if (CitiesShown(data) == 0) return;
  SetColour(pCr, CHART_INK);
  SetFont(pCr, 13.0, true);
  DrawText(pCr, "Sick humans per cycle in each city (own scale)", 24.0, CitiesTop(data) - 14.0, ALIGN_LEFT);
  const SChartAxis xAxis = CityCycles(data);
  for (int i = 0; i < CitiesShown(data); ++i) {
    const SChartCity& city = data.vCities[i];
    const SChartPlot plot = CityPlot(i, CitiesTop(data), xAxis, city);
    SetColour(pCr, CHART_INK);
    SetFont(pCr, 12.0, true);
    DrawText(pCr, CityTitle(pCr, city, plot.dWidth + 40.0), plot.dLeft + plot.dWidth / 2.0, plot.dTop - 10.0,
             ALIGN_CENTRE);
    DrawGrid(pCr, plot);
    DrawCitySick(pCr, plot, city, std::max<uint64_t>(1, data.u64CyclesPerCityValue));
    DrawAxes(pCr, plot, {10.0, "", ""});
  }
}

}  // namespace

std::string ChartSeedText(const SChartSeeds& seeds) {
  if (!seeds.bLoaded) return "seed " + std::to_string(seeds.u64Seed);
  const std::string strText = "seed " + std::to_string(seeds.u64SavedSeed);
  if (seeds.u64SavedSeed == seeds.u64Seed) return strText + ", loaded at tick " + FormatCount(seeds.u64LoadedTick);
  return strText + ", from tick " + FormatCount(seeds.u64LoadedTick) + " seed " + std::to_string(seeds.u64Seed);
}

int ChartHeight(int iCities, bool bReproduction) {
  const int iShown = std::clamp(iCities, 0, CHART_MAX_CITIES);
  const int iRows = (iShown + CHART_CITIES_PER_ROW - 1) / CHART_CITIES_PER_ROW;
  return CHART_CURVE_HEIGHT + (bReproduction ? CHART_REPRODUCTION_HEIGHT : 0) + iRows * CHART_CITY_ROW_HEIGHT;
}

bool WriteRunChart(const SRunChartData& data, const std::string& strPath, std::string* pError) {
  CChartCanvas canvas;
  if (!canvas.Open(strPath, CHART_WIDTH, ChartHeight(CitiesShown(data), ShowsReproduction(data)), pError)) {
    return false;
  }
  DrawCurvePanel(canvas.Cr(), data);
  if (ShowsReproduction(data)) DrawReproductionPanel(canvas.Cr(), data.cycles, CHART_CURVE_HEIGHT, CHART_WIDTH);
  DrawCities(canvas.Cr(), data);
  return canvas.Close(pError);
}
