// The chart of a parameter sweep: bands first, medians over them, then axes and legend; the R
// panel below in the same order.
#include "study/output/BandChart.h"

#include <algorithm>
#include <cmath>

#include "study/output/ChartCanvas.h"

namespace {

constexpr double BAND_BELOW = 80.0;  // x labels and x title
constexpr double UPPER_HEIGHT = BAND_CHART_UPPER_HEIGHT;
constexpr double R_PANEL_TOP = UPPER_HEIGHT + 16.0;
constexpr double R_LOWEST_TOP = 1.5;  // the R axis reaches at least this high, so R = 1 shows inside
constexpr double MEDIAN_LINE_WIDTH = 2.0;

const SRgb& SeriesColour(size_t uIndex) { return CHART_PALETTE[uIndex % CHART_PALETTE_SIZE]; }

uint64_t TicksPerCycle(const SBandSeries& series) { return std::max<uint64_t>(1, series.u64TicksPerCycle); }

// The last cycle a series of values reaches, at dPerCycle values a cycle, from value u64First on.
double LastCycle(const std::vector<double>& vValues, double dPerCycle, uint64_t u64First = 0) {
  return vValues.empty() ? 0.0 : static_cast<double>(u64First + vValues.size() - 1) / dPerCycle;
}

// Where a series' first tick lies.
double SeriesX0(const SChartPlot& plot, const SBandSeries& series) {
  return plot.PxX(static_cast<double>(series.u64FirstTick) / static_cast<double>(TicksPerCycle(series)));
}

SChartPlot BandPlot(const std::vector<SBandSeries>& vSeries) {
  double dLastCycle = 0.0;
  double dLow = 0.0, dHigh = 0.0;
  for (const SBandSeries& series : vSeries) {
    for (const std::vector<double>* pValues : {&series.vMedian, &series.vLow, &series.vHigh}) {
      dLastCycle =
          std::max(dLastCycle, LastCycle(*pValues, static_cast<double>(TicksPerCycle(series)), series.u64FirstTick));
      for (double dValue : *pValues) {
        if (!std::isfinite(dValue)) continue;
        dLow = std::min(dLow, dValue);
        dHigh = std::max(dHigh, dValue);
      }
    }
    for (const std::vector<double>* pValues : {&series.vRMedian, &series.vRLow, &series.vRHigh}) {
      dLastCycle = std::max(dLastCycle, LastCycle(*pValues, 1.0));
    }
  }
  SChartPlot plot = MainPlotBox(BAND_CHART_WIDTH, UPPER_HEIGHT, BAND_BELOW);
  plot.xAxis = MakeAxis(0.0, dLastCycle, 10, false, false);
  plot.yAxis = MakeAxis(dLow, dHigh, 7, true, false);
  return plot;
}

// The R panel: as wide as the band plot and on its cycle axis, so that both line up.
SChartPlot ReproductionPlot(const std::vector<SBandSeries>& vSeries, const SChartPlot& bandPlot) {
  double dHigh = R_LOWEST_TOP;
  for (const SBandSeries& series : vSeries) {
    for (const std::vector<double>* pValues : {&series.vRMedian, &series.vRHigh}) {
      for (double dValue : *pValues) {
        if (std::isfinite(dValue)) dHigh = std::max(dHigh, dValue);
      }
    }
  }
  SChartPlot plot = bandPlot;
  plot.dTop = R_PANEL_TOP;
  plot.dHeight = BAND_CHART_HEIGHT - BAND_BELOW - R_PANEL_TOP;
  plot.yAxis = MakeAxis(0.0, dHigh, 4, true, false);
  return plot;
}

void DrawBand(cairo_t* pCr, const SChartPlot& plot, const std::vector<double>& vLowIn,
              const std::vector<double>& vHighIn, double dX0, double dXStep, const SRgb& rgb) {
  const size_t uCount = std::min(vLowIn.size(), vHighIn.size());
  if (uCount == 0) return;
  const std::vector<double> vLow(vLowIn.begin(), vLowIn.begin() + uCount);
  const std::vector<double> vHigh(vHighIn.begin(), vHighIn.begin() + uCount);
  TraceArea(pCr, plot, ReduceColumns(vHigh, dX0, dXStep, REDUCE_MAX), ReduceColumns(vLow, dX0, dXStep, REDUCE_MIN));
  SetColour(pCr, rgb, CHART_BAND_ALPHA);
  cairo_fill(pCr);
}

void DrawMedian(cairo_t* pCr, const SChartPlot& plot, const std::vector<double>& vMedian, double dX0, double dXStep,
                const SRgb& rgb) {
  cairo_set_line_width(pCr, MEDIAN_LINE_WIDTH);
  cairo_set_line_cap(pCr, CAIRO_LINE_CAP_ROUND);
  TraceLine(pCr, plot, ReduceColumns(vMedian, dX0, dXStep, REDUCE_MINMAX));
  SetColour(pCr, rgb);
  cairo_stroke(pCr);
}

void DrawSeries(cairo_t* pCr, const SChartPlot& plot, const std::vector<SBandSeries>& vSeries) {
  ClipToPlot(pCr, plot, MEDIAN_LINE_WIDTH);
  for (size_t i = 0; i < vSeries.size(); ++i) {
    const double dXStep = TickXStep(plot, TicksPerCycle(vSeries[i]));
    DrawBand(pCr, plot, vSeries[i].vLow, vSeries[i].vHigh, SeriesX0(plot, vSeries[i]), dXStep, SeriesColour(i));
  }
  for (size_t i = 0; i < vSeries.size(); ++i) {
    DrawMedian(pCr, plot, vSeries[i].vMedian, SeriesX0(plot, vSeries[i]), TickXStep(plot, TicksPerCycle(vSeries[i])),
               SeriesColour(i));
  }
  cairo_restore(pCr);
}

// R per cycle, value c at cycle c, over a line at R = 1 that tells growth from decline.
void DrawReproduction(cairo_t* pCr, const SChartPlot& plot, const std::vector<SBandSeries>& vSeries) {
  ClipToPlot(pCr, plot, MEDIAN_LINE_WIDTH);
  const double dXStep = TickXStep(plot, 1);
  for (size_t i = 0; i < vSeries.size(); ++i) {
    DrawBand(pCr, plot, vSeries[i].vRLow, vSeries[i].vRHigh, TickX0(plot), dXStep, SeriesColour(i));
  }
  SetColour(pCr, CHART_INK);
  cairo_set_line_width(pCr, 1.0);
  const double dOne = std::floor(plot.PxY(1.0)) + 0.5;
  cairo_move_to(pCr, plot.dLeft, dOne);
  cairo_line_to(pCr, plot.Right(), dOne);
  cairo_stroke(pCr);
  for (size_t i = 0; i < vSeries.size(); ++i) {
    DrawMedian(pCr, plot, vSeries[i].vRMedian, TickX0(plot), dXStep, SeriesColour(i));
  }
  cairo_restore(pCr);
}

void DrawReproductionPanel(cairo_t* pCr, const SChartPlot& plot, const std::vector<SBandSeries>& vSeries) {
  DrawGrid(pCr, plot);
  DrawReproduction(pCr, plot, vSeries);
  DrawAxes(pCr, plot, {12.0, "cycle", "R per cycle"});
  const double dX = plot.Right() + 20.0;
  DrawLegend(pCr, {{"R = 1", CHART_INK, MARK_LINE}}, dX, plot.dTop, BAND_CHART_WIDTH - dX - 10.0, plot.dHeight);
}

}  // namespace

bool WriteBandChart(const std::string& strTitle, const std::string& strYTitle, const std::vector<SBandSeries>& vSeries,
                    const std::string& strPath, std::string* pError) {
  CChartCanvas canvas;
  if (!canvas.Open(strPath, BAND_CHART_WIDTH, BAND_CHART_HEIGHT, pError)) return false;
  cairo_t* pCr = canvas.Cr();
  const SChartPlot plot = BandPlot(vSeries);
  DrawChartTitle(pCr, strTitle, plot, BAND_CHART_WIDTH);
  DrawGrid(pCr, plot);
  DrawSeries(pCr, plot, vSeries);
  DrawAxes(pCr, plot, {12.0, "cycle", strYTitle});
  std::vector<SLegendEntry> vEntries;
  for (size_t i = 0; i < vSeries.size(); ++i) vEntries.push_back({vSeries[i].strName, SeriesColour(i), MARK_BAND});
  DrawMainLegend(pCr, vEntries, plot, BAND_CHART_WIDTH);
  DrawReproductionPanel(pCr, ReproductionPlot(vSeries, plot), vSeries);
  return canvas.Close(pError);
}
