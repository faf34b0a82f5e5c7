// The AI's debug markers: nothing is kept while "AIDebugGraphics" is off or
// before the first graphical update; the marker ring wraps at 100 and only
// the markers below the write index are drawn; labels draw a box and a
// cross, and a cleared label is drawn no more.
#include <gtest/gtest.h>

#include <vector>

#include "game/ai/AIDebug.h"
#include "game/app/GameOptions.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

struct Line {
  float x0, y0, x1, y1, fWidth, r;
};
std::vector<Line>& Drawn() {
  static std::vector<Line> s;
  return s;
}
void RecordLine(float x0, float y0, float x1, float y1, float fWidth, const float afColour[4]) {
  Drawn().push_back({x0, y0, x1, y1, fWidth, afColour[0]});
}

class AIDebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    AIDebug::SetLineHook(&RecordLine);
    Drawn().clear();
  }
  void TearDown() override {
    AIDebug::SetLineHook(nullptr);
    GameOptions::Release();
  }
  static QebPtr<AIDebug> Make(bool bGraphics) {
    GameOptions::SetBool("AIDebugGraphics", bGraphics);
    return QebPtr<AIDebug>(new AIDebug);
  }
  QebAssertCapture m_Asserts;
};

TEST_F(AIDebugTest, WithTheOptionOffNothingIsRecordedOrDrawnAndBeforeTheFirstFrameMarkersAreDropped) {
  QebPtr<AIDebug> pOff = Make(false);
  EXPECT_EQ(AIDebug::GetInstance(), pOff.Get());
  pOff->GraphicalUpdate(0.0f);
  pOff->AddMarker(10.0f, 20.0f, 255, 0, 0, 255, 5.0f);
  pOff->GraphicalUpdate(0.0f);
  EXPECT_EQ(pOff->GetMarkerIndex(), 0);
  EXPECT_FALSE(pOff->IsGraphicsReady());
  EXPECT_TRUE(Drawn().empty());
  pOff = nullptr;
  EXPECT_EQ(AIDebug::GetInstance(), nullptr);

  QebPtr<AIDebug> pOn = Make(true);
  pOn->AddMarker(10.0f, 20.0f, 255, 0, 0, 255, 5.0f);  // before the first frame
  EXPECT_EQ(pOn->GetMarkerIndex(), 0);
  pOn->GraphicalUpdate(0.0f);
  EXPECT_TRUE(pOn->IsGraphicsReady());
  EXPECT_TRUE(Drawn().empty());
  // A marker larger than 2 is a circle of eight segments and a cross of
  // two 40-long lines, 2 wide, in its colour; a small one the cross alone.
  pOn->AddMarker(100.0f, 50.0f, 200, 0, 0, 255, 10.0f);
  pOn->AddMarker(300.0f, 50.0f, 100, 0, 0, 255, 2.0f);
  pOn->GraphicalUpdate(0.0f);
  ASSERT_EQ(Drawn().size(), 12u);
  EXPECT_EQ(pOn->GetLastLineCount(), 12u);
  EXPECT_NEAR(Drawn()[0].x0, 110.0f, 1e-4f);
  EXPECT_NEAR(Drawn()[0].y0, 50.0f, 1e-4f);
  EXPECT_NEAR(Drawn()[7].x1, 110.0f, 1e-4f);  // the circle closes
  EXPECT_NEAR(Drawn()[7].y1, 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Drawn()[8].x0, 80.0f);
  EXPECT_FLOAT_EQ(Drawn()[8].x1, 120.0f);
  EXPECT_FLOAT_EQ(Drawn()[9].y0, 70.0f);
  EXPECT_FLOAT_EQ(Drawn()[9].y1, 30.0f);
  EXPECT_FLOAT_EQ(Drawn()[10].x0, 280.0f);
  for (const Line& l : Drawn()) EXPECT_FLOAT_EQ(l.fWidth, 2.0f);
  EXPECT_FLOAT_EQ(Drawn()[11].r, 100.0f);
}

TEST_F(AIDebugTest, TheHundredAndFirstMarkerAfterAClearOverwritesSlotZeroAndIsDrawnAlone) {
  QebPtr<AIDebug> p = Make(true);
  p->GraphicalUpdate(0.0f);
  p->ClearMarkers();
  for (int i = 0; i < 100; ++i) p->AddMarker(static_cast<float>(i), 0.0f, 1, 2, 3, 4, 1.0f);
  EXPECT_EQ(p->GetMarkerIndex(), 0);
  Drawn().clear();
  p->GraphicalUpdate(0.0f);
  EXPECT_TRUE(Drawn().empty());  // the index wrapped: nothing below it
  p->AddMarker(500.0f, 0.0f, 1, 2, 3, 4, 1.0f);
  EXPECT_EQ(p->GetMarkerIndex(), 1);
  EXPECT_FLOAT_EQ(p->GetMarker(0).x, 500.0f);
  EXPECT_FLOAT_EQ(p->GetMarker(1).x, 1.0f);
  Drawn().clear();
  p->GraphicalUpdate(0.0f);
  ASSERT_EQ(Drawn().size(), 2u);
  EXPECT_FLOAT_EQ(Drawn()[0].x0, 480.0f);
  // A clear stops everything being drawn.
  p->ClearMarkers();
  Drawn().clear();
  p->GraphicalUpdate(0.0f);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_FALSE(m_Asserts.HasExpression("AIDebug::InitGraphics called redundantly"));
}

TEST_F(AIDebugTest, ALabelDrawsItsBoxAndACrossUntilItIsCleared) {
  QebPtr<AIDebug> p = Make(true);
  p->GraphicalUpdate(0.0f);
  p->AddLabel("shot 1", 100.0f, 200.0f, 255, 255, 255, 255, 30.0f, 10.0f);
  Drawn().clear();
  p->GraphicalUpdate(0.0f);
  ASSERT_EQ(Drawn().size(), 6u);
  EXPECT_FLOAT_EQ(Drawn()[0].x0, 70.0f);
  EXPECT_FLOAT_EQ(Drawn()[0].y0, 190.0f);
  EXPECT_FLOAT_EQ(Drawn()[0].x1, 130.0f);
  EXPECT_FLOAT_EQ(Drawn()[2].y0, 210.0f);
  EXPECT_FLOAT_EQ(Drawn()[4].x0, 80.0f);
  EXPECT_FLOAT_EQ(Drawn()[5].y1, 180.0f);
  p->ClearLabels();
  Drawn().clear();
  p->GraphicalUpdate(0.0f);
  EXPECT_TRUE(Drawn().empty());
}

}  // namespace
