// Logic run as a job of a job pool, on a worker thread or on the logic
// thread itself, must not draw from the logical generator: jobs on several
// threads would race on its state, and the order of their draws would
// depend on how many threads ran them. While a scope is open on a thread,
// that thread's logical draws (QebLogicalRandom and its forms) come from
// the scope's own stream instead, seeded by the pool from the job's fixed
// place in its queue, so that such a draw gives the same value however the
// jobs are spread and leaves the match's stream untouched. Such a draw is
// still a fault of the job's code: the first of each scope is counted and
// told to the report hook.
#pragma once

#include <cstdint>
#include <optional>

#include "qeb/xbase/XRandom.h"

class XJobRandomScope {
 public:
  explicit XJobRandomScope(uint32_t uSeed) noexcept;
  ~XJobRandomScope();
  XJobRandomScope(const XJobRandomScope&) = delete;
  XJobRandomScope& operator=(const XJobRandomScope&) = delete;

  // The innermost scope open on the calling thread, or null.
  static XJobRandomScope* Current() noexcept;
  // The scope's stream for a logical draw (counts and reports the scope's
  // first draw).
  XRandom& DrawStream() noexcept;

  // Told once per scope, on the drawing thread, of a job's first logical
  // draw; returns the previous hook.
  using ReportHook = void (*)();
  static ReportHook SetReportHook(ReportHook pfnHook) noexcept;
  // Scopes whose job drew from the logical generator so far (all threads).
  static uint32_t GetDrawingJobCount() noexcept;

 private:
  std::optional<XRandom> m_Stream;  // made and seeded at the scope's first draw
  XJobRandomScope* m_pOuter;
  uint32_t m_uSeed;
};
