/*
 * Exercises the frame profiler through its public calls: brackets and markers go in, and the
 * recorded lists, depth and capacity are read back. The profiler built last is the one GetInstance
 * returns, so each test builds its own and ends with none left. Misuse is observed through a
 * QebAssertCapture, which collects the text of failed assert expressions and must exist before the
 * call under test.
 */
#include "qeb/xbase/XFrameProfiler.h"

#include <gtest/gtest.h>

#include <memory>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(XFrameProfiler, NestedBracketsGrowAndResetPerFrame) {
  XFrameProfiler prof;
  EXPECT_EQ(XFrameProfiler::GetInstance(), &prof);
  prof.Reset();
  prof.StartFrame();
  static const char kFrame[] = "Frame";
  prof.BeginBracket(kFrame);
  prof.BeginBracket("Logic");
  prof.EndBracket("Logic");
  prof.BeginBracket("Render");
  EXPECT_EQ(prof.GetDepth(), 2u);
  prof.EndBracket("Render");
  prof.EndBracket(kFrame);
  ASSERT_EQ(prof.GetBracketCount(), 3u);
  // Storage goes 1, 2, 4: the second bracket doubles it to 2 and the third, Render, to 4.
  EXPECT_EQ(prof.GetBracketCapacity(), 4u) << "doubled from 1 as needed";
  EXPECT_EQ(prof.GetBracket(0).uDepth, 0u);
  EXPECT_EQ(prof.GetBracket(1).uDepth, 1u);
  EXPECT_EQ(prof.GetBracket(2).uDepth, 1u);
  EXPECT_EQ(prof.GetBracket(0).m_pszName, kFrame) << "the name is not copied";
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_GT(prof.GetBracket(i).uEnd, 0u);
    EXPECT_LE(prof.GetBracket(i).uStart, prof.GetBracket(i).uEnd);
  }
  EXPECT_LE(prof.GetBracket(0).uStart, prof.GetBracket(1).uStart);
  EXPECT_GE(prof.GetBracket(0).uEnd, prof.GetBracket(2).uEnd);
  prof.AddMarker(7);
  prof.AddMarker(8);
  ASSERT_EQ(prof.GetMarkerCount(), 1u) << "one marker per frame";
  EXPECT_EQ(prof.GetMarker(0).uValue, 7u);

  prof.Reset();
  EXPECT_EQ(prof.GetBracketCount(), 0u);
  EXPECT_EQ(prof.GetMarkerCount(), 0u);
  EXPECT_EQ(prof.GetDepth(), 0u);
  EXPECT_EQ(prof.GetFrameStart(), 0u);
  EXPECT_EQ(prof.GetBracketCapacity(), 4u) << "capacity kept";
}

TEST(XFrameProfiler, MismatchedEndClosesAndReports) {
  XFrameProfiler prof;
  prof.Reset();
  prof.BeginBracket("A");
  QebAssertCapture capture;
  // The innermost open bracket is A; the name mismatch is reported but A is closed all the same,
  // so the depth can't stay stuck at 1.
  prof.EndBracket("B");
  EXPECT_EQ(prof.GetDepth(), 0u);
  EXPECT_GT(prof.GetBracket(0).uEnd, 0u);
  EXPECT_TRUE(capture.HasExpression("rBracket.m_pszName == pszName || QebStrcmp( rBracket.m_pszName, pszName ) == 0"));
  capture.Clear();
  prof.EndBracket("A");  // nothing open: nothing happens
  EXPECT_EQ(capture.Count(), 0u);
}

TEST(XFrameProfiler, DisabledProfilingRecordsNothing) {
  XFrameProfiler prof;
  prof.Reset();
  // Disabling nests: two calls with false need two with true, and the result is the state after
  // the call. The first true therefore still returns false, the second returns true, and a third
  // is one too many.
  EXPECT_FALSE(prof.EnableProfiling(false));
  EXPECT_FALSE(prof.EnableProfiling(false));
  prof.BeginBracket("A");
  prof.AddMarker(1);
  EXPECT_EQ(prof.GetBracketCount(), 0u);
  EXPECT_EQ(prof.GetMarkerCount(), 0u);
  EXPECT_FALSE(prof.EnableProfiling(true));
  EXPECT_TRUE(prof.EnableProfiling(true));
  QebAssertCapture capture;
  EXPECT_TRUE(prof.EnableProfiling(true));
  EXPECT_TRUE(capture.HasExpression("Attempted to enable profiling when it wasn't disabled"));
  prof.BeginBracket("B");
  EXPECT_EQ(prof.GetBracketCount(), 1u);
}

TEST(XFrameProfiler, DepthIsCappedAt256) {
  XFrameProfiler prof;
  prof.Reset();
  // Begins 257 to 300 store nothing. On the way back 256 ends close the stored brackets and the
  // last 44 find nothing open.
  for (int i = 0; i < 300; ++i) prof.BeginBracket("deep");
  EXPECT_EQ(prof.GetDepth(), 256u);
  EXPECT_EQ(prof.GetBracketCount(), 256u);
  for (int i = 0; i < 300; ++i) prof.EndBracket("deep");
  EXPECT_EQ(prof.GetDepth(), 0u);
}

TEST(XFrameProfiler, SecondProfilerIsReportedAndReplacesTheFirst) {
  auto first = std::make_unique<XFrameProfiler>();
  QebAssertCapture capture;
  auto second = std::make_unique<XFrameProfiler>();
  EXPECT_TRUE(capture.HasExpression("There should only ever be one frame profiler"));
  EXPECT_EQ(XFrameProfiler::GetInstance(), second.get());
  capture.Clear();
  first.reset();  // not the instance: reported, the instance is kept
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == this"));
  EXPECT_EQ(XFrameProfiler::GetInstance(), second.get());
  second.reset();
  EXPECT_EQ(XFrameProfiler::GetInstance(), nullptr);
}

}  // namespace
