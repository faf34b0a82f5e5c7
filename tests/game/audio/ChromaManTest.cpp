/*
 * Checks keyboard, mouse and mouse mat lighting from the small value types up to the manager that
 * sends it to the devices. Effects pair a colour source with a target range or key list; AddEffect
 * and RemoveEffect just queue requests, and Update applies them, animates, paints layers into
 * per-device buffers and sends what changed. The manager tests read those buffers directly and
 * also read the calls a recording library received. The manager is one shared instance, so a test
 * has to leave none behind, with no library still loaded.
 */
#include "game/audio/ChromaMan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "sys/lighting/SysLighting.h"
#include "tests/support/RecordingLightingLibrary.h"

namespace {

// At this tick a flash rate reads as the change per Animate call: a rate of 0.1 goes from 0 to 1
// in ten calls.
constexpr float kChromaManTestTick = 1.0f / 60.0f;

TEST(ChromaTargetTest, RangesAreLimitedToTheirDevice) {
  // The arguments are first row, end row, first column, end column, with the ends exclusive. The
  // end row 9 is cut to 6 and the end column 30 to 22.
  const ChromaKeyboardArrayData wide(2, 9, 5, 30);
  EXPECT_EQ(wide.m_FirstRow, 2u);
  EXPECT_EQ(wide.m_EndRow, 6u);
  EXPECT_EQ(wide.m_FirstColumn, 5u);
  EXPECT_EQ(wide.m_EndColumn, 22u);
  // A start past the device is cut as well, so 8 and 7 both become 6 and the range is empty.
  const ChromaKeyboardArrayData reversed(8, 7, 0, 0);
  EXPECT_EQ(reversed.m_FirstRow, 6u);
  EXPECT_EQ(reversed.m_EndRow, 6u);
  // The first LED 40 is cut to 30, and the end 10, which lies before it, is raised to 30. A
  // reversed range thus ends up empty, and a loop from first to end does nothing.
  const ChromaMouseLEDData leds(40, 10);
  EXPECT_EQ(leds.m_First, 30u);
  EXPECT_EQ(leds.m_End, 30u);

  ChromaKeyboardKeyData keys;
  EXPECT_EQ(keys.GetKey(0), 0xFFFF);
  keys.AddKey(0x0203);
  keys.AddKey(0x0203);  // already listed
  EXPECT_EQ(keys.GetCount(), 1u);
  // One key is already listed, so 131 of these 200 fit and the rest are dropped. Index 131, the
  // last slot, therefore holds 0x1000 + 130.
  for (uint16_t u = 0; u < 200; ++u) keys.AddKey(static_cast<uint16_t>(0x1000 + u));
  EXPECT_EQ(keys.GetCount(), ChromaKeyboardKeyData::kMaxKeys);
  EXPECT_EQ(keys.GetKey(131), 0x1000 + 130);
  // Removing the first key moves the later ones down a place, which leaves index 131 past the end,
  // where GetKey gives 0xFFFF.
  keys.RemoveKey(0x0203);
  EXPECT_EQ(keys.GetCount(), 131u);
  EXPECT_EQ(keys.GetKey(0), 0x1000);
  EXPECT_EQ(keys.GetKey(131), 0xFFFF);
}

TEST(ChromaEffectDataTest, AFlashRisesTurnsRoundFallsAndStops) {
  // After the layer and the two colours come the rise rate, hold rate, fall rate and peak. Rising
  // takes 1.0 / 0.1 = 10 steps and falling 1.0 / 0.05 = 20. With a hold rate of 0 the target turns
  // to 0 as soon as the peak is reached.
  ChromaColorFlashData flash(3, 0x000000u, 0x0000FFu, 0.1f, 0.0f, 0.05f, 1.0f);
  EXPECT_EQ(flash.GetCurrentColour(), 0x000000u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(flash.Animate(kChromaManTestTick)) << i;
  EXPECT_EQ(flash.GetCurrentColour(), 0x0000FFu);
  EXPECT_EQ(flash.GetTarget(), 0.0f);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(flash.Animate(kChromaManTestTick)) << i;
  EXPECT_EQ(flash.GetCurrentColour(), 0x000000u);
  // The step that reached zero still returned true, so the final colour can be painted before the
  // effect is dropped. The step after it reports the end.
  EXPECT_FALSE(flash.Animate(kChromaManTestTick));
  EXPECT_FALSE(flash.HasChanged());
}

TEST(ChromaEffectDataTest, AFlashWithAHoldRateStaysAtItsPeak) {
  // Peak 1.0 reached in one step; hold 1.0 at 0.25 a step is four steps.
  ChromaColorFlashData flash(0, 0, 0x00FF00u, 1.0f, 0.25f, 1.0f, 1.0f);
  EXPECT_TRUE(flash.Animate(kChromaManTestTick));
  EXPECT_TRUE(flash.IsHolding());
  int iHeld = 0;
  // The limit of 100 lets a hold that never ends fail the count below instead of hanging the test.
  while (flash.IsHolding() && iHeld < 100) {
    EXPECT_TRUE(flash.Animate(kChromaManTestTick));
    EXPECT_EQ(flash.GetCurrentColour(), 0x00FF00u);
    ++iHeld;
  }
  EXPECT_EQ(iHeld, 4);
  EXPECT_TRUE(flash.Animate(kChromaManTestTick));
  EXPECT_EQ(flash.GetCurrentColour(), 0u);
  EXPECT_FALSE(flash.Animate(kChromaManTestTick));
}

TEST(ChromaEffectDataTest, BlendKeepsEachChannel) {
  // Each channel is blended separately and truncated: 255 * 0.5 = 127.5 gives 0x7F.
  EXPECT_EQ(ChromaBlendColour(0x000000u, 0xFFFFFFu, 0.5f), 0x7F7F7Fu);
  EXPECT_EQ(ChromaBlendColour(0x0000FFu, 0x00FF00u, 0.0f), 0x0000FFu);
  EXPECT_EQ(ChromaBlendColour(0x0000FFu, 0x00FF00u, 1.0f), 0x00FF00u);
  EXPECT_EQ(ChromaBlendColour(0x112233u, 0x445566u, 0.25f) >> 24, 0u);
}

TEST(ChromaManTest, KeyNamesGiveGridCodes) {
  struct Case {
    const char* pszName;
    uint16_t uCode;
  };
  // The high byte of a code is the grid row and the low byte the column, so NumPad1 at 0x0412 is
  // row 4, column 18. Letter case is ignored, and two names may share one key, as "@" and "'" do.
  for (const Case& c : {Case{"f5", 0x0007}, Case{"F5", 0x0007}, Case{"NumPad1", 0x0412}, Case{"escape", 0x0001},
                        Case{"LATL", 0x0503}, Case{"@", 0x030C}, Case{"'", 0x030C}, Case{"0", 0x010B},
                        Case{"LShift", 0x0401}, Case{"z", 0x0403}, Case{"|", 0x0015}})
    EXPECT_EQ(ChromaMan::GetKeyCode(c.pszName), c.uCode) << c.pszName;
  EXPECT_EQ(ChromaMan::GetKeyCode(nullptr), 0xFFFF);
  QebAssertCapture asserts;
  EXPECT_EQ(ChromaMan::GetKeyCode("Foo"), 0xFFFF);
  EXPECT_TRUE(asserts.HasExpression("ERROR: UNHANDLED KEY STRING"));
}

TEST(ChromaManTest, LayoutDependentKeysFollowTheKeyboardLayout) {
  const char* pszOld = std::getenv("XKB_DEFAULT_LAYOUT");
  // The value is copied because setenv below may invalidate the pointer getenv returned. After
  // that pszOld serves only to tell whether the variable was set.
  const std::string strOld = pszOld ? pszOld : "";
  struct Case {
    const char* pszLayout;
    uint16_t uHash, uBackslash;
  };
  // In a list of layouts the first one decides: "de,us" gives "#" the code 0x030D, not the 0x020E
  // of "us".
  for (const Case& c : {Case{"us", 0x020E, 0x020E}, Case{"jp", 0x030D, 0x040D}, Case{"de,us", 0x030D, 0x0402}}) {
    setenv("XKB_DEFAULT_LAYOUT", c.pszLayout, 1);
    EXPECT_EQ(ChromaMan::GetKeyCode("#"), c.uHash) << c.pszLayout;
    EXPECT_EQ(ChromaMan::GetKeyCode("\\"), c.uBackslash) << c.pszLayout;
  }
  // The environment belongs to the whole process, so later tests would see a leftover layout. A
  // variable that was unset is removed again, not left as an empty string.
  if (pszOld)
    setenv("XKB_DEFAULT_LAYOUT", strOld.c_str(), 1);
  else
    unsetenv("XKB_DEFAULT_LAYOUT");
}

TEST(ChromaManTest, WithoutAUsableLibraryThereIsNoManager) {
  EXPECT_EQ(ChromaMan::Create(), nullptr);  // nothing installed
  EXPECT_EQ(ChromaMan::GetInstance(), nullptr);
  {
    test_support::RecordingLightingLibrary incomplete(u"RzChromaSDK.dll", false);
    EXPECT_EQ(ChromaMan::Create(), nullptr);
    // Create gets as far as calling Init once on this library before it gives up.
    EXPECT_EQ(incomplete.Inits(), 1);
  }
  {
    test_support::RecordingLightingLibrary failing(u"RzChromaSDK.dll", true, 7);
    EXPECT_EQ(ChromaMan::Create(), nullptr);
    EXPECT_EQ(failing.Calls().size(), 0u);  // nothing sent when Init fails
  }
  // Each failed Create has to unload what it loaded, or this count would stay above zero.
  EXPECT_EQ(sys::GetLoadedLightingLibraryCount(), 0);
}

// The library is a member, so it is installed before SetUp creates the manager and outlives the
// Destroy in TearDown.
class ChromaManLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pMan = ChromaMan::Create();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
    // m_pMan without checking it.
    ASSERT_NE(m_pMan, nullptr);
    ASSERT_EQ(m_pMan, ChromaMan::GetInstance());
  }
  void TearDown() override {
    // This also runs after the shutdown test, which has already deleted the manager, so Destroy
    // must accept that there is no instance.
    ChromaMan::Destroy();
    EXPECT_EQ(ChromaMan::GetInstance(), nullptr);
    EXPECT_EQ(sys::GetLoadedLightingLibraryCount(), 0);
  }
  static ChromaEffect Solid(int32_t iLayer, uint32_t uColour) {
    return ChromaEffect(ChromaSolidColorData(iLayer, uColour), ChromaKeyboardArrayData(0, 6, 0, 22));
  }
  uint32_t Key(uint32_t uRow, uint32_t uColumn) const { return m_pMan->GetKeyboardBuffer().aKeys[uRow][uColumn]; }

  test_support::RecordingLightingLibrary m_Library;
  ChromaMan* m_pMan = nullptr;
};

TEST_F(ChromaManLibraryTest, PendingEffectsRemovalsAndIds) {
  for (int32_t i = 0; i < ChromaMan::kMaxEffects; ++i) EXPECT_EQ(m_pMan->AddEffect(Solid(0, 1)), i);
  EXPECT_EQ(m_pMan->AddEffect(Solid(0, 1)), -1);  // a 51st pending effect
  m_pMan->Update(kChromaManTestTick);
  EXPECT_EQ(m_pMan->GetActiveCount(), 49);  // at most 49 active: the 50th is dropped
  EXPECT_EQ(m_pMan->GetPendingCount(), 0);
  EXPECT_EQ(m_pMan->FindEffect(49), nullptr);
  // Ids stay above the highest in use.
  m_pMan->RemoveEffect(3);
  m_pMan->RemoveEffect(3);  // listed once
  m_pMan->RemoveEffect(77);  // unknown
  EXPECT_EQ(m_pMan->GetRemovalCount(), 1);
  // The highest id in use is 48, so the new effect gets 49, the id of the one that was dropped.
  EXPECT_EQ(m_pMan->AddEffect(Solid(0, 1)), 49);
  // Pending effects are taken in before removals are applied. The new effect meets 49 active ones
  // and is dropped, and only then does id 3 leave, which makes 48.
  m_pMan->Update(kChromaManTestTick);
  EXPECT_EQ(m_pMan->GetActiveCount(), 48);  // 49 active left no room for it
  EXPECT_EQ(m_pMan->GetActive(3).GetId(), 4);  // order kept
  // Id 3 is already gone, so this loop of 49 requests lists 48 removals.
  for (int32_t i = 0; i < 49; ++i) m_pMan->RemoveEffect(i);
  EXPECT_EQ(m_pMan->GetRemovalCount(), 48);
  m_pMan->Update(kChromaManTestTick);
  EXPECT_EQ(m_pMan->GetActiveCount(), 0);
  EXPECT_EQ(m_pMan->AddEffect(Solid(0, 1)), 0);  // numbering starts again
}

TEST_F(ChromaManLibraryTest, AnEffectAddedAndRemovedBeforeAnUpdateIsNeverPainted) {
  const int32_t iId = m_pMan->AddEffect(Solid(0, 0x0000FFu));
  m_pMan->RemoveEffect(iId);
  m_pMan->Update(kChromaManTestTick);
  EXPECT_EQ(m_pMan->GetActiveCount(), 0);
  // A key no effect covers still carries kKeyLit, so a black background reads as the flag alone,
  // not as 0.
  EXPECT_EQ(Key(0, 0), ChromaMan::kKeyLit);  // the background, black
}

TEST_F(ChromaManLibraryTest, UpdatePaintsLayersOverTheBackgroundAndSendsTheBuffers) {
  m_pMan->SetBackgroundColour(0x102030u);
  // Layer 8 is added before layer 0 on purpose: the layer number decides what ends up on top, not
  // the order of adding.
  m_pMan->AddEffect(ChromaEffect(ChromaSolidColorData(8, 0x0000FFu), ChromaKeyboardArrayData(0, 1, 0, 2)));
  m_pMan->AddEffect(Solid(0, 0x00FF00u));
  ChromaKeyboardKeyData keys;
  keys.AddKey(ChromaMan::GetKeyCode("Q"));
  m_pMan->AddEffect(ChromaEffect(ChromaSolidColorData(2, 0xFF0000u), keys));
  m_pMan->AddEffect(ChromaEffect(ChromaSolidColorData(1, 0x00AA00u), ChromaMouseLEDData(5, 7)));
  m_pMan->AddEffect(ChromaEffect(ChromaSolidColorData(1, 0x0000AAu), ChromaMouseMatStripData(14, 20)));
  m_pMan->Update(kChromaManTestTick);
  EXPECT_EQ(Key(0, 0), 0x0000FFu | ChromaMan::kKeyLit);  // layer 8 over layer 0
  EXPECT_EQ(Key(0, 2), 0x00FF00u | ChromaMan::kKeyLit);
  EXPECT_EQ(Key(2, 2), 0xFF0000u | ChromaMan::kKeyLit);  // "Q"
  EXPECT_EQ(m_pMan->GetKeyboardBuffer().aColours[0][0], 0x102030u);  // solid colours leave the colour grid
  // The range 5 to 7 excludes its end, so LED 6 is the last one painted and LED 7 shows the
  // background.
  EXPECT_EQ(m_pMan->GetMouseBuffer()[6], 0x00AA00u | ChromaMan::kKeyLit);
  EXPECT_EQ(m_pMan->GetMouseBuffer()[7], 0x102030u);
  EXPECT_EQ(m_pMan->GetMouseMatBuffer()[14], 0x0000AAu);  // the range past the pad's end is cut
  const std::vector<uint32_t> keyboard = m_Library.Last(1, 8);
  // The keyboard data is two grids of 6 * 22 values in a row, the colour grid first and the key
  // grid from index 132. The size is asserted because the lines below index into it.
  ASSERT_EQ(keyboard.size(), 2u * 6 * 22);
  EXPECT_EQ(keyboard[0], 0x102030u);
  EXPECT_EQ(keyboard[6 * 22], 0x0000FFu | ChromaMan::kKeyLit);
  EXPECT_EQ(m_Library.Last(3, 3).size(), 30u);
  EXPECT_EQ(m_Library.Last(2, 2).size(), 15u);
  // Nothing changed: nothing is repainted or sent.
  m_Library.ClearCalls();
  m_pMan->Update(kChromaManTestTick);
  EXPECT_TRUE(m_Library.Calls().empty());
}

TEST_F(ChromaManLibraryTest, AFinishedFlashGoesAwayAndTheBackgroundReturns) {
  m_pMan->AddEffect(ChromaEffect(ChromaColorFlashData(4, 0, 0x0000FFu, 0.5f, 0.0f, 0.5f, 1.0f),
                                 ChromaKeyboardArrayData(0, 6, 0, 22)));
  m_pMan->Update(kChromaManTestTick);  // becomes active, at colour A
  EXPECT_EQ(m_pMan->GetActiveCount(), 1);
  m_pMan->Update(kChromaManTestTick);
  m_pMan->Update(kChromaManTestTick);
  EXPECT_EQ(Key(3, 3), 0x0000FFu | ChromaMan::kKeyLit);  // at its peak
  // Two steps bring the flash back to zero. In the third it reports its end, is removed, and the
  // background is painted again.
  for (int i = 0; i < 3; ++i) m_pMan->Update(kChromaManTestTick);
  EXPECT_EQ(m_pMan->GetActiveCount(), 0);
  EXPECT_EQ(Key(3, 3), ChromaMan::kKeyLit);
}

TEST_F(ChromaManLibraryTest, FillsCountTheirSteps) {
  // Fraction 0.5 of 5 rows: the plain fill truncates to 2, the gradient
  // rounds 2.5 up to 3.
  m_pMan->AddEffect(ChromaEffect(ChromaColorFillData(0, 0x0000FFu, 0.5f, 3), ChromaKeyboardArrayData(0, 5, 0, 1)));
  m_pMan->AddEffect(ChromaEffect(ChromaGradientFillData(0, 0x00FF00u, 0.5f, 4, 0xFF0000u),
                                 ChromaKeyboardArrayData(0, 5, 1, 2)));
  // Half of the ten LEDs from 10 to 20 is five, so 10 to 14 are filled and 15 is not.
  m_pMan->AddEffect(ChromaEffect(ChromaColorFillData(0, 0x0000FFu, 0.5f, 1), ChromaMouseLEDData(10, 20)));
  m_pMan->Update(kChromaManTestTick);
  const ChromaMan::KeyboardBuffer& k = m_pMan->GetKeyboardBuffer();
  EXPECT_EQ(k.aColours[1][0], 0x0000FFu);
  EXPECT_EQ(k.aColours[2][0], 0u);
  EXPECT_EQ(k.aColours[4][1], 0x00FF00u);  // the gradient starts at the last row
  // Counting from the last row, row 2 is step 2, and the blend is the step over all 5 rows, not
  // over the 3 filled ones. Row 1 would be a fourth step and stays background.
  EXPECT_EQ(k.aColours[2][1], ChromaBlendColour(0x00FF00u, 0xFF0000u, 2.0f / 5.0f));
  EXPECT_EQ(k.aColours[1][1], 0u);
  EXPECT_EQ(m_pMan->GetMouseBuffer()[14], 0x0000FFu);
  EXPECT_EQ(m_pMan->GetMouseBuffer()[15], 0u);
}

TEST_F(ChromaManLibraryTest, RandomColoursRenewOnTheirInterval) {
  m_pMan->AddEffect(ChromaEffect(ChromaRandomColorsData(7, 0.05f), ChromaMouseLEDData(0, 30)));
  m_pMan->Update(kChromaManTestTick);
  m_Library.ClearCalls();
  int iSends = 0;
  for (int i = 0; i < 12; ++i) {
    m_pMan->Update(0.02f);
    iSends += m_Library.Last(3, 3).empty() ? 0 : 1;
    // Without clearing here, Last would find an earlier send again and every later step would be
    // counted.
    m_Library.ClearCalls();
  }
  EXPECT_EQ(iSends, 4);  // every third step of 0.02 s passes 0.05 s
  for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(m_pMan->GetMouseBuffer()[i] >> 24, 0u);
}

TEST_F(ChromaManLibraryTest, ShutdownTurnsEveryDeviceOffAndReleasesTheLibrary) {
  m_pMan->AddEffect(Solid(0, 1));
  m_Library.ClearCalls();
  m_pMan->Shutdown();
  EXPECT_EQ(ChromaMan::GetInstance(), nullptr);
  // The effect was still pending and is never painted, so the calls are just one of type 0 for
  // each device, in device order.
  ASSERT_EQ(m_Library.Calls().size(), 5u);
  const int32_t aiOrder[] = {1, 2, 3, 4, 5};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(m_Library.Calls()[i].iDevice, aiOrder[i]);
    EXPECT_EQ(m_Library.Calls()[i].iType, 0);
  }
  EXPECT_EQ(m_Library.UnInits(), 1);
  EXPECT_EQ(m_pMan->GetPendingCount(), 0);
  // GetInstance no longer leads to the manager after Shutdown, so the test, which holds the
  // remaining pointer, deletes it.
  delete m_pMan;  // the manager stays an object until deleted
  m_pMan = nullptr;
}

}  // namespace
