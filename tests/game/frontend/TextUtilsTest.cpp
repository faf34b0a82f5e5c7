/*
 * Checks race time formatting, the offset of a substring within a laid-out text, the fixed build
 * information and the statistics event manager. The offset test needs a started resource manager
 * with a registered text descriptor. It then changes alignment, text and scale on one text
 * instance, so its later expectations build on the earlier steps. Misuse that the code reports as
 * an assert is caught with a QebAssertCapture created before the calls meant to raise it.
 */
#include "game/frontend/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "game/frontend/XBOneStatsEventMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/XTextInstance.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/qeb/xrm/XrmTextTestSupport.h"

namespace {

TEST(TextUtilsTest, RaceTimesAreMinutesSecondsAndHundredthsTruncated) {
  struct Case {
    float fMs;
    const char* pszText;
  };
  // 83456 ms is 1 minute, 23 seconds and 456 ms, and the 456 is cut to 45 hundredths. 59999 ms
  // stays at 0:59.99, where rounding would give 1:00.00.
  for (const Case& c : {Case{83456.0f, "1:23.45"}, Case{0.0f, "0:00.00"}, Case{59999.0f, "0:59.99"},
                        Case{60000.0f, "1:00.00"}, Case{600500.0f, "10:00.50"}}) {
    char sz[kRaceTimeBufferSize];
    EXPECT_STREQ(FormatRaceTime(c.fMs, sz), c.pszText) << c.fMs;
  }
  // A time too long for the buffer is reported and cut, never overrun.
  QebAssertCapture capture;
  char sz[kRaceTimeBufferSize];
  // About 6.0e12 / 60000 = 100 million minutes, nine digits ahead of the colon.
  FormatRaceTime(6.0e12f, sz);
  EXPECT_TRUE(capture.HasExpression("n != -1"));
  EXPECT_LT(std::string(sz).size(), kRaceTimeBufferSize);
}

// The test font's "A", "B", "C" are 2, 3 and 4 wide; a width measured from
// a range's first glyph kerns it against glyph 0 ("A"), and A-B kerns by
// 0.5: "B" alone measures 3.5, "ABC" 9.5.
TEST(TextUtilsTest, ASubstringsOffsetFollowsTheTextsAlignmentAndScale) {
  xrmbundletest::StartClasses();
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
  XTextDescriptor::RegisterPool();
  static const QebConfigEntry kConfig[] = {{"GRM.MaxText", "2"}, {nullptr, nullptr}};
  xrmtest::GrmTestScope scope(kConfig);
  scope.Start();
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(xrmtexttest::NewTextDescriptor("Text.Offsets"));
  scope.pGrm->RegisterDescriptor(pDesc);
  XResourceInstance* pInstance = nullptr;
  ASSERT_EQ(scope.pGrm->CreateInstance("Text.Offsets", pInstance, "L0", false), 0);
  auto* pText = static_cast<XTextInstance*>(pInstance);
  ASSERT_EQ(pText->SetText("ABC", false), 0);

  // "B" starts 2.0 from the left edge. Taking off half the full width measures from the text's
  // centre, and adding half of B's own width reaches B's centre: 2.0 - 4.75 + 1.75 = -1.0.
  EXPECT_FLOAT_EQ(GetSubstringOffset("ABC", "B", pText), 2.0f - 9.5f / 2.0f + 3.5f / 2.0f);  // centred
  EXPECT_FLOAT_EQ(GetSubstringOffset("ABC", "Q", pText), 0.0f);
  EXPECT_FLOAT_EQ(GetSubstringOffset("ABC", "ABC", pText), 0.0f);
  pText->SetLayoutFlags(XTextInstance::kHorizontal_Left);
  // Left alignment takes just the width ahead of the match: "AB" is 2 + 3 + 0.5 of kerning.
  EXPECT_FLOAT_EQ(GetSubstringOffset("ABC", "C", pText), 5.5f);
  // Characters, not bytes, count: the two-byte "é" is one glyph.
  ASSERT_EQ(pText->SetText("\xC3\xA9" "AB", false), 0);
  // "B" has three bytes but only two characters ahead of it, so the prefix measured is two glyphs.
  EXPECT_FLOAT_EQ(GetSubstringOffset("\xC3\xA9" "AB", "B", pText), 4.0f);
  pText->SetScale(XVector3f{2.0f, 1.0f, 1.0f}, true);
  EXPECT_FLOAT_EQ(GetSubstringOffset("\xC3\xA9" "AB", "B", pText), 8.0f);
  {
    QebAssertCapture asserts;
    pText->SetLayoutFlags(XTextInstance::kHorizontal_Right);
    // Right alignment and a null text both give 0, with two reports expected over the two calls.
    EXPECT_FLOAT_EQ(GetSubstringOffset("\xC3\xA9" "AB", "B", pText), 0.0f);
    EXPECT_FLOAT_EQ(GetSubstringOffset(nullptr, "B", pText), 0.0f);
    EXPECT_TRUE(asserts.HasExpression("pszSearchIn && pszSearchFor && \"QebStrstr does not handle NULL strings\""));
    EXPECT_EQ(asserts.Count(), 2u);
  }
  pText->Release();
}

TEST(TextUtilsTest, TheBuildInformationIsFixed) {
  InitBuildInformation();
  EXPECT_STREQ(GetBuildLabel(), "MS#1");
  EXPECT_EQ(GetBuildNumber(), 1058u);
  EXPECT_EQ(GetCrashReportBuildId(), 1058);
  EXPECT_EQ(GetSpareBuildValue(), 0u);
}

TEST(XBOneStatsEventManTest, StartsResetAndAcceptsEveryReportWithoutEffect) {
  QebPtr<XBOneStatsEventMan> pStats(new XBOneStatsEventMan);
  ASSERT_EQ(XBOneStatsEventMan::GetInstance(), pStats.Get());
  for (uint32_t u = 0; u < 4; ++u) EXPECT_EQ(pStats->GetCounter(u), 0u);
  for (uint32_t u = 0; u < 3; ++u) EXPECT_EQ(pStats->GetIndex(u), -1);
  for (uint32_t u = 0; u < XBOneStatsEventMan::kEventBufferSize; ++u) EXPECT_EQ(pStats->GetEventBuffer()[u], 0);
  pStats->OnLobbyEvent();
  pStats->OnRoundStarting(0x1234u, 0, 0);
  pStats->OnRoundEnding(0x1234u, 0, 0);
  pStats->ReportText("text");
  EXPECT_EQ(pStats->GetCounter(0), 0u);
  EXPECT_EQ(pStats->GetUpdateFlags(), 1u);
  EXPECT_EQ(pStats->LogicalUpdate(1.0f), BaseTask::kLogicUpdateDelay);
  QebAssertCapture capture;
  QebPtr<XBOneStatsEventMan> pSecond(new XBOneStatsEventMan);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  // Destroying the refused second object must leave the first one registered, so its destruction
  // can't simply clear the instance pointer.
  pSecond = nullptr;
  EXPECT_EQ(XBOneStatsEventMan::GetInstance(), pStats.Get());
}

}  // namespace
