#include "qeb/xapp/XJobRandomScope.h"

#include <atomic>

namespace {

thread_local XJobRandomScope* t_pCurrent = nullptr;
std::atomic<XJobRandomScope::ReportHook> g_pfnReport{nullptr};
std::atomic<uint32_t> g_uDrawingJobs{0};

}  // namespace

// Every job of every tick opens a scope and almost none draws: the stream
// is seeded at the first draw only.
XJobRandomScope::XJobRandomScope(uint32_t uSeed) noexcept : m_pOuter(t_pCurrent), m_uSeed(uSeed) {
  t_pCurrent = this;
}

XJobRandomScope::~XJobRandomScope() { t_pCurrent = m_pOuter; }

XJobRandomScope* XJobRandomScope::Current() noexcept { return t_pCurrent; }

XRandom& XJobRandomScope::DrawStream() noexcept {
  if (!m_Stream) {
    m_Stream.emplace().Seed(m_uSeed);
    g_uDrawingJobs.fetch_add(1, std::memory_order_relaxed);
    if (const ReportHook pfnReport = g_pfnReport.load(std::memory_order_acquire)) pfnReport();
  }
  return *m_Stream;
}

XJobRandomScope::ReportHook XJobRandomScope::SetReportHook(ReportHook pfnHook) noexcept {
  return g_pfnReport.exchange(pfnHook, std::memory_order_acq_rel);
}

uint32_t XJobRandomScope::GetDrawingJobCount() noexcept { return g_uDrawingJobs.load(std::memory_order_relaxed); }
