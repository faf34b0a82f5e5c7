#include <benchmark/benchmark.h>

#include <cstring>

#include "qeb/stream/XNullStream.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XPrefixStream.h"

namespace {

constexpr const char kLine[] = "Loaded 42 resources from data:/Levels/Training.wad\n";

// One line through a prefixing log stream straight into the null stream.
void BM_LogLineToNullTarget(benchmark::State& state) {
  XEventLogStream stream(StaticNullStream::GetInstance());
  stream.SetPrefix("+ ");
  const uint32_t uLength = static_cast<uint32_t>(std::strlen(kLine));
  for (auto _ : state) stream.Write(kLine, uLength, nullptr);
  state.SetBytesProcessed(state.iterations() * uLength);
}
BENCHMARK(BM_LogLineToNullTarget);

// One line through the engine's set B message stream with the debugger
// target masked off: prefix stream, channel fan-out, null log target.
void BM_LogLineThroughChannel(benchmark::State& state) {
  const uint32_t uMask = QebGetLogMask();
  QebSetLogMask(0);
  QebLogStartup();
  XEventLogStream* pStream = QebLogMessageB();
  const uint32_t uLength = static_cast<uint32_t>(std::strlen(kLine));
  for (auto _ : state) pStream->Write(kLine, uLength, nullptr);
  QebLogShutdown();
  QebSetLogMask(uMask);
}
BENCHMARK(BM_LogLineThroughChannel);

// A formatted line through the same stream.
void BM_LogPrintfThroughChannel(benchmark::State& state) {
  const uint32_t uMask = QebGetLogMask();
  QebSetLogMask(0);
  QebLogStartup();
  for (auto _ : state) QebLogPrintf(nullptr, 0, "Loaded %d resources from %s\n", 42, "data:/Levels/Training.wad");
  QebLogShutdown();
  QebSetLogMask(uMask);
}
BENCHMARK(BM_LogPrintfThroughChannel);

}  // namespace
