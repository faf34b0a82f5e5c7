/*
 * Checks the tables behind the game's input: named channels, devices with their action codes,
 * sources that carry live values, and the hash used for GUI names. Tests of the shared tables
 * first build an InputTestSupport::Registry, whose constructor resets InputSystem and UserMan,
 * registers the game's actions and adds four sources, and whose destructor takes this down again.
 * The fixed counts and channel numbers below depend on that setup. The tests of a lone source, a
 * device read from data and the hash do without it. Where bad input should be reported, a
 * QebAssertCapture counts the reports.
 */
#include <gtest/gtest.h>

#include "game/gui/GuiHash.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/InputTestSupport.h"

namespace {

TEST(InputRegistry, TheActionTableNumbersTheGamesChannels) {
  InputTestSupport::Registry registry;
  EXPECT_EQ(InputSystem::GetChannelCount(), 119u);
  const struct {
    const char* pszName;
    int32_t iChannel;
  } kCases[] = {{"UserMenu", 0}, {"AnyInput", 60}, {"MouseMoved", 117}, {"CameraCentre", 118}, {"pause", 1},
                {"NoSuchAction", -1}};
  // Lookup ignores case, so "pause" finds channel 1, and an unknown name gives -1 rather than a
  // channel.
  for (const auto& c : kCases) EXPECT_EQ(InputSystem::FindChannel(c.pszName), c.iChannel) << c.pszName;
  // Recorded and any-input flags.
  const int32_t iFire = InputSystem::FindChannel("ZarnFireWeapon");
  const int32_t iCancel = InputSystem::FindChannel("Cancel");
  const int32_t iMoved = InputSystem::FindChannel("MouseMoved");
  // The two flags are independent: ZarnFireWeapon has both, Cancel has neither, and MouseMoved is
  // recorded without counting as any input.
  EXPECT_TRUE(UserMan::IsRecordedChannel(iFire));
  EXPECT_TRUE(UserMan::IsAnyInputChannel(iFire));
  EXPECT_FALSE(UserMan::IsRecordedChannel(iCancel));
  EXPECT_FALSE(UserMan::IsAnyInputChannel(iCancel));
  EXPECT_TRUE(UserMan::IsRecordedChannel(iMoved));
  EXPECT_FALSE(UserMan::IsAnyInputChannel(iMoved));
  // Registering again keeps the numbering.
  UserMan::RegisterActions();
  EXPECT_EQ(InputSystem::GetChannelCount(), 119u);
  // The any-input device's codes are the channels of its actions.
  const InputDevice* pAny = UserMan::GetAnyInputDevice();
  ASSERT_NE(pAny, nullptr);
  // Action 0 has code 60, the channel number FindChannel gave for "AnyInput" above.
  EXPECT_EQ(pAny->GetActionCode(0), 60u);
  EXPECT_EQ(pAny->GetActionCode(1), 61u);
  // Created only now, so the count covers just the out-of-range query: 200 is past the last
  // channel, 118.
  QebAssertCapture capture;
  EXPECT_FALSE(UserMan::IsRecordedChannel(200));
  EXPECT_EQ(capture.Count(), 1u);
}

TEST(InputRegistry, TheBuiltInDevicesHoldTheirActions) {
  InputTestSupport::Registry registry;
  const InputDevice* pKeyboard = InputSystem::FindDevice("keyboard");
  const InputDevice* pMouse = InputSystem::FindDevice("Mouse");
  const InputDevice* pPad = InputSystem::FindDevice("GamePad");
  // ASSERT ends the test on a null device, since the checks below dereference all three pointers.
  ASSERT_TRUE(pKeyboard && pMouse && pPad);
  EXPECT_EQ(pKeyboard->GetActionCount(), 118u);
  EXPECT_EQ(pMouse->GetActionCount(), 6u);
  EXPECT_EQ(pPad->GetActionCount(), 25u);
  uint32_t uCode = 0;
  EXPECT_EQ(pKeyboard->FindCodeByName("Latl", &uCode), 0);
  EXPECT_EQ(uCode, 56u);
  EXPECT_EQ(pKeyboard->FindCodeByName("NumPadEnter", &uCode), 0);
  EXPECT_EQ(uCode, 156u);
  // Index 24 is the last of the pad's 25 actions; it has a name, but its code is the kNoCode
  // value.
  EXPECT_STREQ(pPad->GetActionName(24), "DUPLICATE");
  EXPECT_EQ(pPad->GetActionCode(24), 0xFFFFFFFFu);
  EXPECT_EQ(pMouse->FindCodeByName("MouseMiddle", &uCode), 0);
  EXPECT_EQ(uCode, 0x80000002u);
  // "A" is the keyboard's "a" and the pad's "A".
  uint32_t uIndex = 0;
  EXPECT_EQ(pKeyboard->FindActionByName("A", &uIndex), 0);
  EXPECT_STREQ(pKeyboard->GetActionName(uIndex), "a");
  const char* pszName = nullptr;
  EXPECT_EQ(pPad->FindNameByCode(0x80000001u, &pszName), 0);
  EXPECT_STREQ(pszName, "A");
  EXPECT_EQ(pPad->FindNameByCode(12345, &pszName), E_FAIL);
}

TEST(InputRegistry, RemovalMovesTheLastEntryIntoTheGap) {
  InputTestSupport::Registry registry;
  // The fixture added Keyboard, Mouse, GamePad0, Pointer0 in that order.
  ASSERT_EQ(InputSystem::GetSourceCount(), 4u);
  // Removing index 0 of four moves Pointer0 from index 3 to 0, so a source's index may change
  // whenever another source is removed.
  EXPECT_TRUE(InputSystem::RemoveSource(registry.pKeyboard.Get()));
  EXPECT_EQ(InputSystem::GetSource(0), registry.pPointer.Get());
  EXPECT_EQ(InputSystem::GetSource(3), nullptr);
  EXPECT_FALSE(InputSystem::RemoveSource(registry.pKeyboard.Get()));
}

TEST(InputRegistry, FullTablesRefuseWithoutDroppingAnything) {
  InputTestSupport::Registry registry;
  QebAssertCapture capture;
  // Channels: 119 registered, five more fit.
  char szName[32];
  for (int32_t i = 0; i < 5; ++i) {
    std::snprintf(szName, sizeof(szName), "Extra%d", i);
    EXPECT_EQ(InputSystem::AddChannel(szName), 119 + i);
  }
  EXPECT_EQ(InputSystem::AddChannel("OneTooMany"), -1);
  EXPECT_EQ(InputSystem::GetChannelCount(), 124u);
  EXPECT_STREQ(InputSystem::GetChannelName(123), "Extra4");
  // Sources: four registered, 28 more fit.
  QebPtr<InputDevice> pDevice = new InputDevice("Extra");
  // Holds a reference to each new source, the refused one included, until the checks are done.
  std::vector<QebPtr<InputSource>> sources;
  for (uint32_t i = 0; i < 29; ++i) {
    std::snprintf(szName, sizeof(szName), "Extra%u", i);
    sources.push_back(new InputSource(szName, pDevice.Get()));
    // With the fixture's four sources, i = 27 fills the 32nd place and i = 28 is refused.
    EXPECT_EQ(InputSystem::AddSource(sources.back().Get()), i < 28 ? 0 : E_FAIL) << i;
  }
  EXPECT_EQ(InputSystem::GetSourceCount(), 32u);
  EXPECT_EQ(InputSystem::GetSource(0), registry.pKeyboard.Get());
  // One refused channel and one refused source make two reports.
  EXPECT_EQ(capture.Count(), 2u);
}

TEST(InputRegistry, ActionsDownOnAnySourceAndHighlightKeys) {
  InputTestSupport::Registry registry;
  // Press skips unknown action names silently; the check at 1.0 also proves that "Space" was
  // found.
  InputTestSupport::Registry::Press(registry.pKeyboard.Get(), "Space", 0.99f);
  EXPECT_FALSE(InputSystem::IsActionDownOnAnySource("Space"));
  InputTestSupport::Registry::Press(registry.pKeyboard.Get(), "Space", 1.0f);
  EXPECT_TRUE(InputSystem::IsActionDownOnAnySource("Space"));
  // Cleared first, so the flag seen below must come from ClearHighlightKeys.
  InputSystem::SetHighlightDirty(false);
  InputSystem::ClearHighlightKeys();
  EXPECT_TRUE(InputSystem::IsHighlightDirty());
  // Of 140 different keys 132 are kept; offering key 3 again leaves the count alone, and reading
  // one past the end gives 0xFFFF.
  for (uint16_t u = 0; u < 140; ++u) InputSystem::AddHighlightKey(u);
  InputSystem::AddHighlightKey(3);
  EXPECT_EQ(InputSystem::GetHighlightKeyCount(), 132u);
  EXPECT_EQ(InputSystem::GetHighlightKey(132), 0xFFFF);
  InputSystem::ClearHighlightKeys();
}

TEST(InputRegistry, ConnectionEventsWaitUntilPolled) {
  QebPtr<InputDevice> pDevice = new InputDevice("Pad");
  pDevice->AddAction("Fire", 7);
  QebPtr<InputSource> pSource = new InputSource("Pad", pDevice.Get());
  EXPECT_EQ(pSource->GetState(), InputSource::kState_NotConnected);
  // A new source already counts one state change, so the first SetState brings it to 2.
  EXPECT_EQ(pSource->GetStateChangeCount(), 1u);
  pSource->SetState(InputSource::kState_Connected);
  EXPECT_EQ(pSource->GetStateChangeCount(), 2u);
  bool bConnected = true, bChanged = true;
  int32_t iArgument = 0;
  // Two reports before a poll leave one event with the latest state: the first poll gives false,
  // the second finds nothing.
  pSource->ReportConnected(true);
  pSource->ReportConnected(false);
  EXPECT_TRUE(pSource->PollConnectionEvent(&bConnected, &bChanged, &iArgument));
  EXPECT_FALSE(bConnected);
  EXPECT_TRUE(bChanged);
  EXPECT_EQ(iArgument, -1);
  EXPECT_FALSE(pSource->PollConnectionEvent(&bConnected, &bChanged, &iArgument));
}

TEST(InputRegistry, ADeviceFromDataKeepsRepeatedCodesAndReportsThem) {
  // The inner block releases the node and the device before ShutdownSystem runs.
  QebScript::Datum::InitSystem();
  {
    QebPtr<QebScript::Datum> pNode = InputTestSupport::ParseText("Stick = { Up = 1; Down = 0xFFFFFFFF; Left = 1; Bad = x; }");
    ASSERT_TRUE(pNode);
    QebAssertCapture capture;
    QebPtr<InputDevice> pDevice = new InputDevice(*pNode);
    EXPECT_STREQ(pDevice->GetName(), "Stick");
    // The entry with the unreadable code keeps its place, so indices still follow the order in the
    // text.
    EXPECT_EQ(pDevice->GetActionCount(), 4u);
    EXPECT_EQ(pDevice->GetActionCode(1), 0xFFFFFFFFu);
    EXPECT_EQ(pDevice->GetActionCode(3), InputDevice::kNoCode);
    // One report for the unreadable code, one per repeated pair (1/1 and
    // 0xFFFFFFFF twice).
    EXPECT_EQ(capture.Count(), 3u);
  }
  QebScript::Datum::ShutdownSystem();
}

TEST(GuiHash, FormattedNamesHashWhatWasFormatted) {
  EXPECT_EQ(Gui::Hash("").Value(), 5381u);
  EXPECT_TRUE(Gui::Hash("").IsEmpty());
  EXPECT_EQ(Gui::Hash::Format("Zarn%d", 5).Value(), Gui::Hash("Zarn5").Value());
  // A formatted name of 256 characters or more hashes its first 255, and
  // never reads past them.
  const std::string strLong(300, 'x');
  // The last 45 of the 300 characters do not affect the hash.
  EXPECT_EQ(Gui::Hash::Format("%s", strLong.c_str()).Value(), Gui::Hash(strLong.c_str(), 255).Value());
}

}  // namespace
