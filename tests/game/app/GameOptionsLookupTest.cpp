// The option tree's camera and interest lookups and the designer helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "game/app/GameOptions.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

namespace {

// Create runs before each test and Release after it, so options set by one test do not reach the
// next.
struct GameOptionsLookupTest : ::testing::Test {
  void SetUp() override { GameOptions::Create(); }
  void TearDown() override { GameOptions::Release(); }
  // Parses the text as a script and merges the result into the option tree. The end pointer stands
  // on the terminating null, so the parser is given the text without it. ASSERT_TRUE leaves only
  // this helper: after a parse failure the calling test still runs on, with nothing merged.
  static void Merge(const char* pszText) {
    QebPtr<QebScript::Datum> pFile = QebScript::Datum::Parse("test", pszText, pszText + std::strlen(pszText));
    ASSERT_TRUE(pFile);
    GameOptions::Merge(pFile.Get());
  }
};

}  // namespace

TEST_F(GameOptionsLookupTest, CameraLookupsFallBackAsTheyShould) {
  Merge(
      "GameOptions = { Camera = {"
      "  Zoom = { Near = 1; Far = { Max = 9; } LevelEditorCloseDistance = 2.5; }"
      "  Input = { Speed = 4; Pad = { Speed = 5; } }"
      "  Shake = 7;"
      "  Enabled = true;"
      "} }");
  // The members a to d are the path's components in order, and a null pointer marks one that is
  // not given.
  struct Case {
    const char *a, *b, *c, *d;
    float fExpected;
  } const kCases[] = {
      {"Zoom", "LevelEditorCloseDistance", nullptr, nullptr, 2.5f},
      {"Zoom", "Far", "Max", nullptr, 9.0f},   // b exists: go there, then c
      {"Zoom", "Far", "Near", nullptr, 1.0f},  // c missing below b: the parent's c
      {"Input", "Pad", "Speed", nullptr, 5.0f},
      {"Input", "Mouse", "Speed", nullptr, 4.0f},  // b missing: stay
      {"Shake", nullptr, nullptr, nullptr, 7.0f},
  };
  for (const Case& c : kCases) {
    // No case expects -1, so a lookup that reports success without writing its output is caught.
    float f = -1.0f;
    const HRESULT hr = GameOptions::GetCameraFloat(c.a, c.b, c.c, c.d, f);
    EXPECT_EQ(hr, 0) << c.a << " " << (c.b ? c.b : "") << " " << (c.c ? c.c : "");
    EXPECT_EQ(f, c.fExpected) << c.a << " " << (c.b ? c.b : "") << " " << (c.c ? c.c : "");
  }
  // c is nowhere: the parent remembered before b ("Input") is used, then d.
  float f = -1.0f;
  // Speed stands in Input as 4 and in Pad as 5, so the value tells which node the last component
  // was read from.
  EXPECT_EQ(GameOptions::GetCameraFloat("Input", "Pad", "Missing", "Speed", f), 0);
  EXPECT_EQ(f, 4.0f);
  f = -1.0f;
  EXPECT_TRUE(FAILED(GameOptions::GetCameraFloat("NoSuchNode", nullptr, nullptr, nullptr, f)));
  EXPECT_EQ(f, -1.0f);  // untouched on failure
  bool b = false;
  EXPECT_EQ(GameOptions::GetCameraBool("Enabled", nullptr, nullptr, nullptr, b), 0);
  EXPECT_TRUE(b);
  int32_t i = 0;
  // The same entry was read as the float 7.0 above and is read as the integer 7 here.
  EXPECT_EQ(GameOptions::GetCameraInt("Shake", nullptr, nullptr, nullptr, i), 0);
  EXPECT_EQ(i, 7);
}

TEST_F(GameOptionsLookupTest, TheCameraNodeIsCachedUntilTheTreeChanges) {
  Merge("GameOptions = { Camera = { Shake = 1; } }");
  float f = 0.0f;
  GameOptions::GetCameraFloat("Shake", nullptr, nullptr, nullptr, f);
  // The count is taken after a first lookup has filled the cache, so the checks below depend on
  // differences and not on how many misses came before.
  const uint32_t uMisses = GameOptions::GetNodeCacheMisses();
  GameOptions::GetCameraFloat("Shake", nullptr, nullptr, nullptr, f);
  EXPECT_EQ(GameOptions::GetNodeCacheMisses(), uMisses);  // served from the cache
  Merge("GameOptions = { Camera = { Shake = 2; } }");     // replaces the node
  GameOptions::GetCameraFloat("Shake", nullptr, nullptr, nullptr, f);
  // Exactly one more miss: the merge made the cached node stale, and this lookup had to find the
  // new one.
  EXPECT_EQ(GameOptions::GetNodeCacheMisses(), uMisses + 1);
  EXPECT_EQ(f, 2.0f);  // never the released node
}

TEST_F(GameOptionsLookupTest, InterestTextsAreReadByUpToFourComponents) {
  Merge("GameOptions = { Interest = { ZarnDying = \"High\"; Vehicle = { Drowning = \"Low\"; } } }");
  XString text;
  EXPECT_EQ(GameOptions::GetInterestText("ZarnDying", nullptr, nullptr, nullptr, text), 0);
  EXPECT_STREQ(text.c_str(), "High");
  EXPECT_EQ(GameOptions::GetInterestText("Vehicle", "Drowning", nullptr, nullptr, text), 0);
  EXPECT_STREQ(text.c_str(), "Low");
  EXPECT_TRUE(FAILED(GameOptions::GetInterestText("Vehicle", "Missing", nullptr, nullptr, text)));
}

TEST_F(GameOptionsLookupTest, TheAIDebugWeaponIsFoundByItsName) {
  EXPECT_EQ(GameOptions::GetAIDebugWeapon(), 35);  // missing: "Nothing"
  GameOptions::SetText("AIDebugWeapon", "no such weapon");
  EXPECT_EQ(GameOptions::GetAIDebugWeapon(), 35);
  GameOptions::SetText("AIDebugWeapon", "Bazooka");
  EXPECT_EQ(GameOptions::GetAIDebugWeapon(), 0);
  GameOptions::SetText("AIDebugWeapon", "bazooka");  // letter case is folded
  EXPECT_EQ(GameOptions::GetAIDebugWeapon(), 0);
  // The whole name has to match. One character too many makes it unknown, which gives 35 and not
  // the 0 of Bazooka.
  GameOptions::SetText("AIDebugWeapon", "Bazooka$");
  EXPECT_EQ(GameOptions::GetAIDebugWeapon(), 35);
}

TEST_F(GameOptionsLookupTest, DesignerPowerIsReportedWhenMissing) {
  // The capture must exist before the getter runs, because the missing option is reported during
  // that call. The getter still returns a usable 0.
  QebAssertCapture asserts;
  EXPECT_EQ(GameOptions::GetDesignerPower(), 0);
  EXPECT_TRUE(asserts.HasExpression("XSUCCEEDED(Result)"));
  GameOptions::SetInt("DesignerPower", 3);
  EXPECT_EQ(GameOptions::GetDesignerPower(), 3);
}
