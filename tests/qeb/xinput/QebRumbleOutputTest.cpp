// The pads' rumble output: the fade with the distance from the listener,
// the mix of what runs (the strongest of each motor) handed to the game
// controllers only when it changes, timed and held rumbles, the vibration
// switch, stale handles, the one log line when no pad is there, and the
// line each rumble it takes gives.
#include "qeb/xinput/QebRumbleOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qeb/xinput/QebInputDevice.h"
#include "qeb/xinput/QebInputTypes.h"

namespace {

// A device that records what it is asked to do with its motors.
class FakeDevice : public QebInputDevice {
 public:
  explicit FakeDevice(uint32_t uKind) : m_uKind(uKind) {}
  uint32_t GetDeviceKind() override { return m_uKind; }
  bool IsAttached() override { return m_bAttached; }
  HRESULT SetRumble(uint8_t uHigh, uint8_t uLow) override {
    m_Calls.emplace_back(uHigh, uLow);
    return 0;
  }
  HRESULT StopRumble() override {
    m_Calls.emplace_back(0, 0);
    ++m_uStops;
    return 0;
  }
  uint32_t m_uKind;
  bool m_bAttached = true;
  std::vector<std::pair<uint8_t, uint8_t>> m_Calls;  // (small, large)
  uint32_t m_uStops = 0;
};

class QebRumbleOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Out().Reset();
    Out().SetListener(0.0f, 0.0f);
    Out().SetLogSink([this](const char* pszLine) {
      (std::string(pszLine).rfind(kStartLine, 0) == 0 ? m_Starts : m_Log).emplace_back(pszLine);
    });
    m_pPad = new FakeDevice(kInputDeviceGameController);
    m_pPad->AddRef();
    m_pKeyboard = new FakeDevice(kInputDeviceKeyboard);
    m_pKeyboard->AddRef();
  }
  void TearDown() override {
    Out().Reset();
    Out().SetLogSink(nullptr);
    m_pPad->Release();
    m_pKeyboard->Release();
  }
  static QebRumbleOutput& Out() { return QebRumbleOutput::Instance(); }
  static QebRumbleOutput::Request At(float x, uint8_t uSmall, uint8_t uLarge, float fDuration, float fStart = 0.0f,
                                     float fEnd = 0.0f) {
    QebRumbleOutput::Request r;
    r.fX = x;
    r.uSmall = uSmall;
    r.uLarge = uLarge;
    r.fDuration = fDuration;
    r.fDropoffStart = fStart;
    r.fDropoffEnd = fEnd;
    return r;
  }
  void Frame(float fSeconds, bool bWithPad = true) {
    IQebInputDevice* apDevices[2] = {m_pKeyboard, m_pPad};
    Out().Update(fSeconds, apDevices, bWithPad ? 2 : 1);
  }

  static constexpr const char* kStartLine = "QebRumbleOutput: a rumble starts at ";
  FakeDevice* m_pPad = nullptr;
  FakeDevice* m_pKeyboard = nullptr;
  std::vector<std::string> m_Log;     // every other line
  std::vector<std::string> m_Starts;  // one per rumble taken
};

TEST_F(QebRumbleOutputTest, TheFadeRunsFromTheDropoffStartToItsEnd) {
  struct Case {
    float fDistance, fStart, fEnd, fFade;
  };
  const Case kCases[] = {
      {0.0f, 100.0f, 200.0f, 1.0f},   {100.0f, 100.0f, 200.0f, 1.0f}, {150.0f, 100.0f, 200.0f, 0.5f},
      {200.0f, 100.0f, 200.0f, 0.0f}, {900.0f, 100.0f, 200.0f, 0.0f},
      // No drop-off range: felt everywhere, or within the start distance.
      {5000.0f, 0.0f, 0.0f, 1.0f},    {50.0f, 100.0f, 100.0f, 1.0f},  {150.0f, 100.0f, 50.0f, 0.0f},
  };
  for (const Case& c : kCases)
    EXPECT_FLOAT_EQ(QebRumbleOutput::Fade(c.fDistance, c.fStart, c.fEnd), c.fFade)
        << c.fDistance << " " << c.fStart << " " << c.fEnd;
}

TEST_F(QebRumbleOutputTest, PadsFeelTheStrongestOfEachMotorWhenTheMixChangesAndStopWhenNothingRuns) {
  const int32_t iShort = Out().Start(At(0.0f, 100, 0, 0.1f));
  int32_t iHeld = Out().Start(At(0.0f, 50, 200, 0.0f));
  ASSERT_GE(iShort, 0);
  ASSERT_GE(iHeld, 0);
  Frame(1.0f / 60.0f);
  ASSERT_EQ(m_pPad->m_Calls.size(), 1u);
  EXPECT_EQ(m_pPad->m_Calls.back(), std::make_pair(uint8_t{100}, uint8_t{200}));
  EXPECT_TRUE(m_pKeyboard->m_Calls.empty());  // only game controllers rumble
  Frame(1.0f / 60.0f);
  EXPECT_EQ(m_pPad->m_Calls.size(), 1u);  // the same mix is not sent again
  // The timed one ends; the held one goes on, and fades as it moves away.
  Frame(0.1f);
  EXPECT_FALSE(Out().Move(iShort, 0.0f, 0.0f));
  EXPECT_EQ(m_pPad->m_Calls.back(), std::make_pair(uint8_t{50}, uint8_t{200}));
  Out().Stop(iHeld);
  iHeld = Out().Start(At(150.0f, 50, 200, 0.0f, 100.0f, 200.0f));
  ASSERT_GE(iHeld, 0);
  Frame(0.0f);
  EXPECT_EQ(m_pPad->m_Calls.back(), std::make_pair(uint8_t{25}, uint8_t{100}));
  EXPECT_TRUE(Out().Move(iHeld, 300.0f, 0.0f));
  Frame(0.0f);
  EXPECT_EQ(m_pPad->m_uStops, 1u);  // out of reach: nothing felt
  EXPECT_TRUE(Out().Move(iHeld, 0.0f, 0.0f));
  Frame(0.0f);
  EXPECT_EQ(m_pPad->m_Calls.back(), std::make_pair(uint8_t{50}, uint8_t{200}));
  Out().Stop(iHeld);
  Frame(0.0f);
  EXPECT_EQ(m_pPad->m_uStops, 2u);
  EXPECT_EQ(Out().GetRunningCount(), 0u);
  EXPECT_TRUE(m_Log.empty());
  // Each rumble taken says so once, as it starts.
  EXPECT_EQ(m_Starts, (std::vector<std::string>{
                          "QebRumbleOutput: a rumble starts at (0, 0): small 100, large 0, for 0.10 s, fading from 0 "
                          "to 0",
                          "QebRumbleOutput: a rumble starts at (0, 0): small 50, large 200, until stopped, fading "
                          "from 0 to 0",
                          "QebRumbleOutput: a rumble starts at (150, 0): small 50, large 200, until stopped, fading "
                          "from 100 to 200"}));
}

TEST_F(QebRumbleOutputTest, WithoutAPadNothingIsSentAndOneLineSaysSoAndAPadThatJoinsFeelsTheRumbleAtOnce) {
  Frame(0.0f, false);
  EXPECT_TRUE(m_Log.empty());  // nothing to feel yet
  const int32_t iHeld = Out().Start(At(0.0f, 10, 20, 0.0f));
  ASSERT_GE(iHeld, 0);
  for (int i = 0; i < 3; ++i) Frame(1.0f / 60.0f, false);
  ASSERT_EQ(m_Log.size(), 1u);
  EXPECT_NE(m_Log[0].find("no pad attached"), std::string::npos);
  EXPECT_TRUE(m_pKeyboard->m_Calls.empty());
  // An unplugged pad is no pad.
  m_pPad->m_bAttached = false;
  Frame(0.0f);
  EXPECT_TRUE(m_pPad->m_Calls.empty());
  m_pPad->m_bAttached = true;
  Frame(0.0f);
  ASSERT_EQ(m_pPad->m_Calls.size(), 1u);
  EXPECT_EQ(m_pPad->m_Calls.back(), std::make_pair(uint8_t{10}, uint8_t{20}));
  EXPECT_EQ(m_Log.size(), 1u);
}

TEST_F(QebRumbleOutputTest, SwitchedOffAllStopsAndNewOnesAreRefusedAndOldHandlesNeverReachNewRumbles) {
  const int32_t iFirst = Out().Start(At(0.0f, 10, 20, 0.0f));
  ASSERT_GE(iFirst, 0);
  EXPECT_EQ(Out().Start(At(0.0f, 0, 0, 1.0f)), QebRumbleOutput::kNoRumble);  // no strength
  Out().Stop(iFirst);
  // The slot is taken again; the first handle stays dead.
  const int32_t iSecond = Out().Start(At(0.0f, 30, 40, 0.0f));
  ASSERT_GE(iSecond, 0);
  EXPECT_NE(iSecond, iFirst);
  EXPECT_FALSE(Out().Move(iFirst, 1.0f, 1.0f));
  Out().Stop(iFirst);
  EXPECT_EQ(Out().GetRunningCount(), 1u);
  // A full table refuses the next one.
  for (uint32_t i = 1; i < QebRumbleOutput::kMaxRumbles; ++i) ASSERT_GE(Out().Start(At(0.0f, 1, 1, 0.0f)), 0);
  EXPECT_EQ(Out().Start(At(0.0f, 1, 1, 0.0f)), QebRumbleOutput::kNoRumble);
  Frame(0.0f);
  Out().SetEnabled(false);
  EXPECT_EQ(Out().GetRunningCount(), 0u);
  EXPECT_EQ(Out().Start(At(0.0f, 10, 20, 0.0f)), QebRumbleOutput::kNoRumble);
  EXPECT_FALSE(Out().Move(iSecond, 0.0f, 0.0f));
  Frame(0.0f);
  EXPECT_EQ(m_pPad->m_uStops, 1u);
  Out().SetEnabled(true);
  EXPECT_GE(Out().Start(At(0.0f, 10, 20, 0.0f)), 0);
  // A refused rumble (no strength, a full table, switched off) says nothing.
  EXPECT_EQ(m_Starts.size(), 2u + (QebRumbleOutput::kMaxRumbles - 1) + 1u);
}

}  // namespace
