#include "study/output/ReproductionPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "study/output/ChartCanvas.h"

namespace {

constexpr double PANEL_TITLE = 24.0;  // the heading line above both plots
constexpr double PANEL_BELOW = 74.0;  // x labels and title, and room for the heading below
constexpr double PANEL_LEFT = 64.0;   // y labels
constexpr double PANEL_RIGHT = 24.0;
constexpr double INCOMPLETE_ALPHA = 0.35;
constexpr SRgb PLACE_COLOURS[INFECTION_PLACE_COUNT] = {CHART_PALETTE[0], CHART_PALETTE[1], CHART_PALETTE[4]};
const char* const PLACE_LABELS[INFECTION_PLACE_COUNT] = {"at home", "at work", "on the way"};

SChartPlot HalfPlot(int iHalf, double dTop, double dWidth, const SChartAxis& xAxis) {
  SChartPlot plot;
  plot.dLeft = iHalf * dWidth / 2.0 + PANEL_LEFT;
  plot.dTop = dTop + PANEL_TITLE + 12.0;
  plot.dWidth = dWidth / 2.0 - PANEL_LEFT - PANEL_RIGHT;
  plot.dHeight = CHART_REPRODUCTION_HEIGHT - PANEL_TITLE - 12.0 - PANEL_BELOW;
  plot.xAxis = xAxis;
  return plot;
}

double EntryCycle(const CCycleSeries& cycles, size_t uEntry) {
  return static_cast<double>(uEntry * cycles.CyclesPerEntry());
}

bool HasR(const SCycleEntry& entry) { return entry.bReproduction && entry.u64Infected > 0; }
double ROf(const SCycleEntry& entry) {
  return static_cast<double>(entry.u64Caused) / static_cast<double>(entry.u64Infected);
}

void DrawRLine(cairo_t* pCr, const SChartPlot& plot) {
  cairo_save(pCr);
  SetColour(pCr, CHART_FRAME);
  const double aDash[] = {6.0, 4.0};
  cairo_set_dash(pCr, aDash, 2, 0.0);
  cairo_set_line_width(pCr, 1.2);
  cairo_move_to(pCr, plot.dLeft, plot.PxY(1.0));
  cairo_line_to(pCr, plot.Right(), plot.PxY(1.0));
  cairo_stroke(pCr);
  cairo_restore(pCr);
}

// Segment by segment, each in the style of the later cycle: a figure still growing is faint.
void DrawR(cairo_t* pCr, const SChartPlot& plot, const CCycleSeries& cycles) {
  const std::vector<SCycleEntry>& vEntries = cycles.Entries();
  ClipToPlot(pCr, plot, 3.0);
  cairo_set_line_width(pCr, 2.0);
  cairo_set_line_cap(pCr, CAIRO_LINE_CAP_ROUND);
  const double aDash[] = {5.0, 4.0};
  size_t uLast = SIZE_MAX;
  for (size_t e = 0; e < vEntries.size(); ++e) {
    if (!HasR(vEntries[e])) continue;
    const double dX = plot.PxX(EntryCycle(cycles, e)), dY = plot.PxY(ROf(vEntries[e]));
    const bool bComplete = vEntries[e].bComplete;
    SetColour(pCr, STATUS_COLOURS[STUDY_SICK], bComplete ? 1.0 : INCOMPLETE_ALPHA);
    cairo_set_dash(pCr, aDash, bComplete ? 0 : 2, 0.0);
    if (uLast == SIZE_MAX) {
      cairo_move_to(pCr, dX, dY);
    } else {
      cairo_move_to(pCr, plot.PxX(EntryCycle(cycles, uLast)), plot.PxY(ROf(vEntries[uLast])));
    }
    cairo_line_to(pCr, dX, dY);
    cairo_stroke(pCr);
    uLast = e;
  }
  cairo_restore(pCr);
}

// Bars, home at the bottom; at least a pixel wide however many cycles there are.
void DrawPlaces(cairo_t* pCr, const SChartPlot& plot, const CCycleSeries& cycles) {
  const std::vector<SCycleEntry>& vEntries = cycles.Entries();
  const double dStep = plot.PxX(static_cast<double>(cycles.CyclesPerEntry())) - plot.PxX(0.0);
  const double dBar = std::max(1.0, dStep * 0.8);
  ClipToPlot(pCr, plot, 0.0);
  for (size_t e = 0; e < vEntries.size(); ++e) {
    double dBase = 0.0;
    for (int p = 0; p < INFECTION_PLACE_COUNT; ++p) {
      const double dCount = static_cast<double>(vEntries[e].aPlaces[static_cast<size_t>(p)]);
      if (dCount <= 0.0) continue;
      const double dX = plot.PxX(EntryCycle(cycles, e)) - dBar / 2.0;
      SetColour(pCr, PLACE_COLOURS[p]);
      cairo_rectangle(pCr, dX, plot.PxY(dBase + dCount), dBar, plot.PxY(dBase) - plot.PxY(dBase + dCount));
      cairo_fill(pCr);
      dBase += dCount;
    }
  }
  cairo_restore(pCr);
}

// A heading, then a key of coloured squares on the same line.
void DrawHeading(cairo_t* pCr, const SChartPlot& plot, const std::string& strTitle,
                 const std::vector<SLegendEntry>& vKey) {
  SetColour(pCr, CHART_INK);
  SetFont(pCr, 13.0, true);
  const double dY = plot.dTop - 18.0;
  DrawText(pCr, strTitle, plot.dLeft, dY, ALIGN_LEFT);
  double dX = plot.dLeft + TextWidth(pCr, strTitle) + 16.0;
  SetFont(pCr, 12.0);
  for (const SLegendEntry& entry : vKey) {
    SetColour(pCr, entry.rgb);
    cairo_rectangle(pCr, dX, dY - 10.0, 10.0, 10.0);
    cairo_fill(pCr);
    SetColour(pCr, CHART_LABEL_INK);
    DrawText(pCr, entry.strName, dX + 14.0, dY, ALIGN_LEFT);
    dX += 14.0 + TextWidth(pCr, entry.strName) + 14.0;
  }
}

}  // namespace

void DrawReproductionPanel(cairo_t* pCr, const CCycleSeries& cycles, double dTop, double dWidth) {
  const std::vector<SCycleEntry>& vEntries = cycles.Entries();
  const double dLastCycle = vEntries.empty() ? 0.0 : EntryCycle(cycles, vEntries.size() - 1);
  const SChartAxis xAxis = MakeAxis(0.0, dLastCycle, 8, false, false);
  double dPeakR = 1.2, dPeakInfections = 0.0;
  for (const SCycleEntry& entry : vEntries) {
    if (HasR(entry)) dPeakR = std::max(dPeakR, ROf(entry));
    double dSum = 0.0;
    for (uint64_t u64Count : entry.aPlaces) dSum += static_cast<double>(u64Count);
    dPeakInfections = std::max(dPeakInfections, dSum);
  }

  SChartPlot rPlot = HalfPlot(0, dTop, dWidth, xAxis);
  rPlot.yAxis = MakeAxis(0.0, dPeakR, 5, true, false);
  DrawHeading(pCr, rPlot, "R by cycle of infection (faint: can still grow)", {});
  DrawGrid(pCr, rPlot);
  DrawRLine(pCr, rPlot);
  DrawR(pCr, rPlot, cycles);
  DrawAxes(pCr, rPlot, {11.0, "cycle", "R"});

  SChartPlot placePlot = HalfPlot(1, dTop, dWidth, xAxis);
  placePlot.yAxis = MakeAxis(0.0, dPeakInfections, 4, true, true);
  std::vector<SLegendEntry> vKey;
  for (int p = 0; p < INFECTION_PLACE_COUNT; ++p) vKey.push_back({PLACE_LABELS[p], PLACE_COLOURS[p], MARK_AREA});
  DrawHeading(pCr, placePlot, "Infections", vKey);
  DrawGrid(pCr, placePlot);
  DrawPlaces(pCr, placePlot, cycles);
  DrawAxes(pCr, placePlot, {11.0, "cycle", ""});
}
