// A sheet laid out and drawn as a PDF on A4, or as an SVG, and the
// document's size. Reported, never asserted; the aim for the largest sheet
// is 12 ms and 15 KB of PDF, 25 KB of SVG. bench/page_chains.sh measures
// the spooler's filter chains and whole runs.

#include <benchmark/benchmark.h>

#include <string>

#include "page/page_drawing.hpp"
#include "page/pdf_finishing.hpp"
#include "page/svg_drawing.hpp"
#include "page/page_layout.hpp"
#include "page/page_text.hpp"
#include "sheet/sheet_pattern.hpp"

namespace {

constexpr double halfInch = 36.0;
constexpr boxdot::Paper a4{{{595.2756}, {841.8898}},
                           {{halfInch}, {halfInch}, {halfInch}, {halfInch}}};

void sheetAsPdf(benchmark::State& state) {
  const int dots = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const boxdot::SheetPattern& pens = state.range(2) != 0 ? boxdot::bigPenPattern
                                                         : boxdot::smallPenPattern;
  const boxdot::SheetGrid grid{dots, rows, &pens, "boxdot sheet"};
  std::size_t bytes = 0;
  std::size_t pages = 0;
  for (auto _ : state) {
    const boxdot::PageLayout layout = boxdot::layOutPages(grid, a4, {}, boxdot::pageText()).value();
    const std::string pdf = boxdot::finishPdf(boxdot::drawPdf(layout, grid.title));
    bytes = pdf.size();
    pages = layout.pages.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["PDF bytes"] = static_cast<double>(bytes);
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(sheetAsPdf)
    ->ArgNames({"dots", "rows", "big"})
    ->Args({20, 10, 1})
    ->Args({20, 10, 0})
    ->Args({65, 132, 1})
    ->Args({65, 132, 0})
    ->Unit(benchmark::kMillisecond);

// Six boards with score lines and names, every word set with Pango: names
// DejaVu Sans covers (0), or one in Chinese, set in a fallback face (1).
void boardsWithNamesAsPdf(benchmark::State& state) {
  const boxdot::SheetGrid grid{6, 6, &boxdot::bigPenPattern, "boxdot 6 x 6 big pens, 6 boards"};
  const boxdot::Players players = state.range(0) != 0
                                      ? boxdot::Players{"Zo\u00eb", "\u674e\u96f7", "Bob", "Dee"}
                                      : boxdot::Players{"Zo\u00eb", "Ann", "Bob", "Dee"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const boxdot::PageLayout layout =
        boxdot::layOutBoards(grid, a4, {6, true, players}, {}, boxdot::pageText()).value();
    const std::string pdf = boxdot::finishPdf(boxdot::drawPdf(layout, grid.title));
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["PDF bytes"] = static_cast<double>(bytes);
}
BENCHMARK(boardsWithNamesAsPdf)->ArgNames({"chinese"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void sheetAsSvg(benchmark::State& state) {
  const int dots = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const boxdot::SheetGrid grid{dots, rows, &boxdot::bigPenPattern, "boxdot sheet"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = boxdot::drawSvg(boxdot::layOutDrawing(grid), grid.title);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["SVG bytes"] = static_cast<double>(bytes);
}
BENCHMARK(sheetAsSvg)
    ->ArgNames({"dots", "rows"})
    ->Args({20, 10})
    ->Args({65, 132})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
