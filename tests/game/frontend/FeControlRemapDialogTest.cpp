// The control remap scan: which device action is reported, with which value,
// as the player presses and lets go.
#include "game/frontend/FeControlRemapDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/InputTestSupport.h"

namespace {

using InputTestSupport::Registry;

// Drives the dialog frame by frame on simulated devices. Members are destroyed in reverse order,
// so the dialog goes before the pads and the registry it scanned.
class FeControlRemapDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All ten pads connected unless a test says otherwise.
    m_Pads = InputTestSupport::ConnectTenPads(m_Registry);
  }

  // Reset comes first because a test may call this several times, and a source list left over
  // would fill the ten places. Sources are added before StartScan, which looks them up and creates
  // their value arrays.
  void WatchPads() {
    m_Dialog.Reset();
    for (uint32_t u = 0; u < 10; ++u) {
      char szName[16];
      std::snprintf(szName, sizeof(szName), "GamePad%u", u);
      m_Dialog.AddScanSource(szName);
    }
    m_Dialog.StartScan();
  }

  // One frame per value of the action on the source.
  void Play(InputSource* pSource, const char* pszAction, const std::vector<float>& values) {
    // The value is set before the scan, so the dialog sees every listed value for exactly one
    // frame.
    for (float f : values) {
      Registry::Press(pSource, pszAction, f);
      m_Dialog.Scan();
    }
  }

  Registry m_Registry;
  std::vector<QebPtr<InputSource>> m_Pads;
  FeControlRemapDialog m_Dialog;
};

// The threshold lies somewhere from 0.3 up to below 0.5. The peak is chosen by magnitude and keeps
// its sign: the stick's -0.9 is reported although -0.2 was the last value before zero.
TEST_F(FeControlRemapDialogTest, OnlyAPressBeyondTheThresholdThatReturnsToZeroIsReportedWithItsPeak) {
  struct Case {
    const char* pszName;
    const char* pszAction;
    std::vector<float> values;
    bool bReported;
    float fValue;
  };
  const Case cases[] = {
      {"a light trigger press", "Ltrigger", {0.0f, 0.3f, 0.0f, 0.0f}, false, 0.0f},
      {"a trigger press beyond the threshold", "Ltrigger", {0.0f, 0.5f, 0.0f}, true, 0.5f},
      {"a stick let go through -0.2", "LeftX", {0.0f, -0.5f, -0.9f, -0.6f, -0.2f, 0.0f}, true, -0.9f},
      {"a press not yet let go to exactly 0", "RZAxis", {0.0f, 0.8f, 0.1f, 0.05f}, false, 0.0f},
  };
  for (const Case& c : cases) {
    WatchPads();
    Play(m_Pads[3].Get(), c.pszAction, c.values);
    // A report ends the scan by itself, so IsScanning tells the two outcomes apart.
    EXPECT_EQ(!m_Dialog.IsScanning(), c.bReported) << c.pszName;
    if (c.bReported) {
      EXPECT_STREQ(m_Dialog.GetDetectedAction(), c.pszAction) << c.pszName;
      EXPECT_FLOAT_EQ(m_Dialog.GetDetectedValue(), c.fValue) << c.pszName;
    } else {
      // The last case follows one that did report, so null here also shows that restarting drops
      // the earlier result.
      EXPECT_EQ(m_Dialog.GetDetectedAction(), nullptr) << c.pszName;
    }
    // Releases the value arrays; without it the next StartScan would report that they already
    // exist.
    m_Dialog.StopScan();
  }
}

TEST_F(FeControlRemapDialogTest, ADisconnectedPadAmongTheTenNeverReports) {
  WatchPads();
  m_Pads[5]->SetState(InputSource::kState_NotConnected);
  Play(m_Pads[5].Get(), "DpadLeft", {0.0f, 1.0f, 0.0f});
  EXPECT_TRUE(m_Dialog.IsScanning());
  // A press begun while disconnected is forgotten: connecting and letting go
  // reports nothing either.
  Registry::Press(m_Pads[5].Get(), "DpadLeft", 1.0f);
  m_Dialog.Scan();
  m_Pads[5]->SetState(InputSource::kState_Connected);
  // No scan runs between connecting and letting go, so the first connected scan reads 0. A report
  // could come only from a peak stored while the pad was away.
  Registry::Press(m_Pads[5].Get(), "DpadLeft", 0.0f);
  m_Dialog.Scan();
  EXPECT_TRUE(m_Dialog.IsScanning());
  // A connected pad of the same ten still reports.
  Play(m_Pads[9].Get(), "DpadLeft", {1.0f, 0.0f});
  EXPECT_FALSE(m_Dialog.IsScanning());
  EXPECT_STREQ(m_Dialog.GetDetectedAction(), "DpadLeft");
  EXPECT_FLOAT_EQ(m_Dialog.GetDetectedValue(), 1.0f);
}

TEST_F(FeControlRemapDialogTest, AReportNamesTheDeviceActionAndEndsTheScanKeepingTheArrays) {
  struct Case {
    bool bKeyboard;
    const char* pszAction;
  };
  for (const Case& c : {Case{true, "Space"}, Case{false, "A"}, Case{false, "DpadLeft"}}) {
    if (c.bKeyboard) {
      m_Dialog.Reset();
      m_Dialog.AddScanSource("Keyboard");
      m_Dialog.StartScan();
      Play(m_Registry.pKeyboard.Get(), c.pszAction, {1.0f, 0.0f});
    } else {
      WatchPads();
      Play(m_Pads[0].Get(), c.pszAction, {1.0f, 0.0f});
    }
    EXPECT_FALSE(m_Dialog.IsScanning()) << c.pszAction;
    EXPECT_STREQ(m_Dialog.GetDetectedAction(), c.pszAction);
    // The arrays outlive the report and go with StopScan, so a caller has to stop the scan even
    // after it ended by itself.
    EXPECT_TRUE(m_Dialog.HasValueArrays(0)) << c.pszAction;
    m_Dialog.StopScan();
    EXPECT_FALSE(m_Dialog.HasValueArrays(0));
  }
}

// Both peaks complete in the second scan. Pad 4 was added after pad 1 and is met later, so its
// action replaces the one found first.
TEST_F(FeControlRemapDialogTest, OfTwoLetGoInOneFrameTheLastMetIsReported) {
  WatchPads();
  Registry::Press(m_Pads[1].Get(), "A", 1.0f);
  Registry::Press(m_Pads[4].Get(), "DpadLeft", 1.0f);
  m_Dialog.Scan();
  Registry::Press(m_Pads[1].Get(), "A", 0.0f);
  Registry::Press(m_Pads[4].Get(), "DpadLeft", 0.0f);
  m_Dialog.Scan();
  EXPECT_STREQ(m_Dialog.GetDetectedAction(), "DpadLeft");
}

// No rise from zero is needed: the first scan that reads 1 already stores the peak.
TEST_F(FeControlRemapDialogTest, AnActionHeldBeforeTheScanIsReportedWhenLetGo) {
  Registry::Press(m_Registry.pKeyboard.Get(), "Space", 1.0f);
  m_Dialog.Reset();
  m_Dialog.AddScanSource("Keyboard");
  m_Dialog.StartScan();
  Play(m_Registry.pKeyboard.Get(), "Space", {1.0f, 0.0f});
  EXPECT_STREQ(m_Dialog.GetDetectedAction(), "Space");
}

TEST_F(FeControlRemapDialogTest, MisuseIsReportedAndHarmless) {
  QebAssertCapture asserts;
  m_Dialog.Reset();
  m_Dialog.Scan();
  EXPECT_TRUE(asserts.HasExpression("m_uNumScanSources != 0 && \"Control Remap dialog has no sources to scan on!\""));
  m_Dialog.AddScanSource("Keyboard");
  m_Dialog.StartScan();
  m_Dialog.StartScan();  // without a stop
  EXPECT_TRUE(asserts.HasExpression(
      "m_Values[uSource] == 0 && \"Control remap trying to create a value array when one already exists\""));
  EXPECT_TRUE(m_Dialog.IsScanning());
  m_Dialog.Reset();
  // There is room for ten sources; the eleventh is dropped and the count stays at 10.
  for (int i = 0; i < 11; ++i) m_Dialog.AddScanSource("Keyboard");
  EXPECT_EQ(m_Dialog.GetNumScanSources(), 10u);
  m_Dialog.Reset();
  // An unknown name is accepted here and noticed in StartScan. The scan still counts as running,
  // and every Scan has to step over the missing source.
  m_Dialog.AddScanSource("NoSuchSource");
  m_Dialog.StartScan();
  EXPECT_TRUE(asserts.HasExpression("pSource && \"Control remap unable to find source device\""));
  m_Dialog.Scan();
  EXPECT_TRUE(asserts.HasExpression("pInputSource != 0 && \"Control Remap has invalid input source\""));
  EXPECT_TRUE(m_Dialog.IsScanning());
  m_Dialog.StopScan();
  m_Dialog.Reset();
  EXPECT_EQ(m_Dialog.GetNumScanSources(), 0u);
  EXPECT_TRUE(m_Dialog.GetScanSourceName(0).IsEmpty());
}

}  // namespace
