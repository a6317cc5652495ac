// The chart of a parameter sweep: bands first, medians over them, then axes and legend.
#include "record/BandChart.h"

#include <algorithm>
#include <cmath>

#include "record/ChartCanvas.h"

namespace {

constexpr double BAND_BELOW = 80.0;  // x labels and x title
constexpr double MEDIAN_LINE_WIDTH = 2.0;

const SRgb& SeriesColour(size_t uIndex) { return CHART_PALETTE[uIndex % CHART_PALETTE_SIZE]; }

SChartPlot BandPlot(uint64_t u64TicksPerCycle, const std::vector<SBandSeries>& vSeries) {
  size_t uLongest = 0;
  double dLow = 0.0, dHigh = 0.0;
  for (const SBandSeries& series : vSeries) {
    for (const std::vector<double>* pValues : {&series.vMedian, &series.vLow, &series.vHigh}) {
      uLongest = std::max(uLongest, pValues->size());
      for (double dValue : *pValues) {
        if (!std::isfinite(dValue)) continue;
        dLow = std::min(dLow, dValue);
        dHigh = std::max(dHigh, dValue);
      }
    }
  }
  SChartPlot plot = MainPlotBox(BAND_CHART_WIDTH, BAND_CHART_HEIGHT, BAND_BELOW);
  const double dLastTick = uLongest > 1 ? static_cast<double>(uLongest - 1) : 0.0;
  plot.xAxis =
      MakeAxis(0.0, dLastTick / static_cast<double>(std::max<uint64_t>(1, u64TicksPerCycle)), 10, false, false);
  plot.yAxis = MakeAxis(dLow, dHigh, 7, true, false);
  return plot;
}

void DrawBand(cairo_t* pCr, const SChartPlot& plot, double dXStep, const SBandSeries& series, const SRgb& rgb) {
  const size_t uCount = std::min(series.vLow.size(), series.vHigh.size());
  if (uCount == 0) return;
  const std::vector<double> vLow(series.vLow.begin(), series.vLow.begin() + uCount);
  const std::vector<double> vHigh(series.vHigh.begin(), series.vHigh.begin() + uCount);
  const double dX0 = TickX0(plot);
  TraceArea(pCr, plot, ReduceColumns(vHigh, dX0, dXStep, REDUCE_MAX), ReduceColumns(vLow, dX0, dXStep, REDUCE_MIN));
  SetColour(pCr, rgb, CHART_BAND_ALPHA);
  cairo_fill(pCr);
}

void DrawSeries(cairo_t* pCr, const SChartPlot& plot, uint64_t u64TicksPerCycle,
                const std::vector<SBandSeries>& vSeries) {
  const double dXStep = TickXStep(plot, u64TicksPerCycle);
  ClipToPlot(pCr, plot, MEDIAN_LINE_WIDTH);
  for (size_t i = 0; i < vSeries.size(); ++i) DrawBand(pCr, plot, dXStep, vSeries[i], SeriesColour(i));
  cairo_set_line_width(pCr, MEDIAN_LINE_WIDTH);
  cairo_set_line_cap(pCr, CAIRO_LINE_CAP_ROUND);
  for (size_t i = 0; i < vSeries.size(); ++i) {
    TraceLine(pCr, plot, ReduceColumns(vSeries[i].vMedian, TickX0(plot), dXStep, REDUCE_MINMAX));
    SetColour(pCr, SeriesColour(i));
    cairo_stroke(pCr);
  }
  cairo_restore(pCr);
}

}  // namespace

bool WriteBandChart(const std::string& strTitle, const std::string& strYTitle, uint64_t u64TicksPerCycle,
                    const std::vector<SBandSeries>& vSeries, const std::string& strPath, std::string* pError) {
  CChartCanvas canvas;
  if (!canvas.Open(strPath, BAND_CHART_WIDTH, BAND_CHART_HEIGHT, pError)) return false;
  cairo_t* pCr = canvas.Cr();
  const SChartPlot plot = BandPlot(u64TicksPerCycle, vSeries);
  DrawChartTitle(pCr, strTitle, plot, BAND_CHART_WIDTH);
  DrawGrid(pCr, plot);
  DrawSeries(pCr, plot, u64TicksPerCycle, vSeries);
  DrawAxes(pCr, plot, {12.0, "cycle", strYTitle});
  std::vector<SLegendEntry> vEntries;
  for (size_t i = 0; i < vSeries.size(); ++i) vEntries.push_back({vSeries[i].strName, SeriesColour(i), MARK_BAND});
  DrawMainLegend(pCr, vEntries, plot, BAND_CHART_WIDTH);
  return canvas.Close(pError);
}
