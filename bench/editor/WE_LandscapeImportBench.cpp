// The landscape import's picture work on a picture of the world's full
// size: reading an 8192 x 4096 PNG (its size checked first), converting it
// to 32-bit ARGB and writing the four 4096 x 2048 quadrant PNGs whole
// (target: at most 10 s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "editor/WE_LandscapeCut.h"

namespace {

void BM_ImportLandscape8192x4096(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("bench_landscape_import_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Hills over a sky, with a little grain, as a drawn landscape has.
  QImage source(8192, 4096, QImage::Format_RGB888);
  uint32_t uGrain = 1;
  for (int y = 0; y < source.height(); ++y) {
    uchar* pLine = source.scanLine(y);
    for (int x = 0; x < source.width(); ++x) {
      uGrain = uGrain * 1103515245u + 12345u;
      const bool bLand = y > 2600 + static_cast<int>(300.0 * std::sin(x / 500.0));
      const int iGrain = static_cast<int>((uGrain >> 16) & 7);
      pLine[3 * x] = static_cast<uchar>(bLand ? 100 + iGrain : 120);
      pLine[3 * x + 1] = static_cast<uchar>(bLand ? 80 + iGrain : 170);
      pLine[3 * x + 2] = static_cast<uchar>(bLand ? 50 : 230);
    }
  }
  const QString path = QString::fromStdString((folder / "landscape.png").string());
  if (!source.save(path, "PNG")) state.SkipWithError("the picture could not be written");
  const float bounds[4] = {-4096.0f, 2048.0f, 4096.0f, -2048.0f};
  bool bSaved = true;
  for (auto _ : state) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const WE_LandscapeCut::Picture picture = WE_LandscapeCut::Read(file);
    const std::array<QImage, 4> quadrants = WE_LandscapeCut::Cut(picture.image, WE_LandscapeCut::QuadrantSize(bounds));
    for (size_t i = 0; i < quadrants.size(); ++i)
      bSaved &= WE_LandscapeCut::SaveWhole(
          quadrants[i], QString::fromStdString((folder / (std::string(WE_LandscapeCut::kQuadrantNames[i]) + ".png")).string()));
  }
  if (!bSaved) state.SkipWithError("a quadrant could not be written");
  fs::remove_all(folder);
}
BENCHMARK(BM_ImportLandscape8192x4096)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
