/*
 * Checks the graphs of mapper nodes that a binder ties to named channels: the values they give,
 * saving and loading them as script data, and replacing or dropping the sources they read. Get
 * nodes read one action of a source, and Map and Xor nodes work on the nodes beneath them, so a
 * test presses actions on the registry's sources and reads the result at a node or channel. The
 * last test follows bindings into the keyboard lighting, whose hooks and key list are held by the
 * input system and not by a binder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/input/InputBinder.h"
#include "game/input/InputMapGet.h"
#include "game/input/InputMapMap.h"
#include "game/input/InputMapXor.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/InputTestSupport.h"

namespace {

using InputTestSupport::Registry;

struct InputBinderFixture : ::testing::Test {
  // A new fixture object is made for each test, so each one gets its own registry of sources.
  Registry registry;
  // Key(...).Get() is a bare pointer out of a temporary QebPtr, good until the end of the full
  // expression. Whatever takes the node has to hold its own reference by then.
  QebPtr<InputMapper> Key(const char* pszKey) const { return new InputMapGet(registry.pKeyboard.Get(), pszKey); }
  QebPtr<InputMapper> Pad(const char* pszAction) const { return new InputMapGet(registry.pPad.Get(), pszAction); }
  // Two graphs built from different nodes can be compared by this text, where comparing node
  // pointers would say they differ.
  static std::string Text(const QebScript::Datum* pNode) { return pNode->ToText().c_str(); }
};

TEST_F(InputBinderFixture, MapScalesAndClampsItsInputRange) {
  const struct {
    // The input range a to b is mapped onto c to d, and d may be less than c to turn the direction
    // round. With -1, 1, 1, -1 the input 0.5 lies 0.75 of the way along, giving 1 - 0.75 x 2 =
    // -0.5. An input of -3 is held at -1 first and gives 1.
    float a, b, c, d, fIn, fOut;
  } kCases[] = {
      {-1, 1, 1, -1, 0.5f, -0.5f}, {-1, 1, 1, -1, -3.0f, 1.0f}, {-1, 1, 1, -1, 3.0f, -1.0f},
      {0, 90, 0, 90, 45.0f, 45.0f}, {0, 90, 0, 90, 120.0f, 90.0f}, {0, 1, 0, 1, 0.0f, 0.0f},
  };
  for (const auto& c : kCases) {
    Registry::Press(registry.pPad.Get(), "LeftX", c.fIn);
    const QebPtr<InputMapper> pMap = new InputMapMap(Pad("LeftX").Get(), c.a, c.b, c.c, c.d);
    EXPECT_FLOAT_EQ(pMap->GetValue(), c.fOut) << c.fIn;
  }
}

TEST_F(InputBinderFixture, AnEmptyMapRangeNeverDividesByZero) {
  QebAssertCapture capture;
  Registry::Press(registry.pPad.Get(), "LeftX", 0.5f);
  const QebPtr<InputMapper> pMap = new InputMapMap(Pad("LeftX").Get(), 0.5f, 0.5f, 2.0f, 3.0f);
  // Checked before the first GetValue, so the report comes from building the node.
  EXPECT_TRUE(capture.HasExpression("m_fInputMin < m_fInputMax"));
  // With both input limits at 0.5 the map acts as a step: 0.5 itself gives the output minimum, and
  // 0.7 below gives the maximum.
  EXPECT_FLOAT_EQ(pMap->GetValue(), 2.0f);
  Registry::Press(registry.pPad.Get(), "LeftX", 0.7f);
  EXPECT_FLOAT_EQ(pMap->GetValue(), 3.0f);
}

TEST_F(InputBinderFixture, XorOfTwoHeldKeysCancels) {
  const QebPtr<InputMapper> pXor = new InputMapXor(Key("Left").Get(), Key("a").Get());
  EXPECT_FLOAT_EQ(pXor->GetValue(), 0.0f);
  Registry::Press(registry.pKeyboard.Get(), "Left", 1.0f);
  EXPECT_FLOAT_EQ(pXor->GetValue(), 1.0f);
  Registry::Press(registry.pKeyboard.Get(), "a", 1.0f);
  EXPECT_FLOAT_EQ(pXor->GetValue(), 0.0f);
}

TEST_F(InputBinderFixture, ChannelValuesBeyondTheArrayFail) {
  QebPtr<InputBinder> pBinder = new InputBinder();
  pBinder->EnsureSize(49);
  // Starts at 5 so that the check can tell a written zero from an output left alone; the value is
  // cleared even when the call fails.
  float f = 5.0f;
  EXPECT_EQ(pBinder->GetChannelValue(100, &f), E_FAIL);
  EXPECT_EQ(f, 0.0f);
  f = 5.0f;
  // Channel 10 lies within the 49 and has no mapper: that counts as success with the value 0,
  // unlike an index past the end.
  EXPECT_EQ(pBinder->GetChannelValue(10, &f), 0);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(pBinder->GetChannelValueByName("NoSuchChannel", &f), E_FAIL);
}

TEST_F(InputBinderFixture, SavedBindersLoadIntoEqualGraphs) {
  QebPtr<InputBinder> pBinder = new InputBinder();
  // Three ways to go left under two nested Xors: the key, the pad's left button and the stick. The
  // stick's map turns -1 to 0 into 1 to 0, so pushing further left gives a larger value.
  const QebPtr<InputMapper> pLeft =
      new InputMapXor(new InputMapXor(Key("Left").Get(), new InputMapMap(Pad("DpadLeft").Get(), 0, 1, 0, 1)),
                      new InputMapMap(Pad("LeftX").Get(), -1, 0, 1, 0));
  ASSERT_EQ(pBinder->SetChannelMapperByName("ZarnLeft", pLeft.Get()), 0);
  ASSERT_EQ(pBinder->SetChannelMapperByName("Pause", Key("Escape").Get()), 0);
  const QebPtr<QebScript::Datum> pSaved = pBinder->ToDatum();
  EXPECT_STREQ(pSaved->GetNameText(), "Binder");
  ASSERT_EQ(pSaved->GetChildCount(), 2u);
  EXPECT_STREQ(pSaved->GetChild(0u)->GetNameText(), "Pause");  // channel order

  QebPtr<InputBinder> pLoaded = new InputBinder();
  EXPECT_EQ(pLoaded->LoadFromDatum(pSaved.Get()), 0);
  // Loading makes new nodes, so equality is judged by saving the loaded binder again.
  EXPECT_EQ(Text(pLoaded->ToDatum().Get()), Text(pSaved.Get()));
  EXPECT_EQ(pLoaded->GetChannelMapperByName("ZarnRight"), nullptr);
  Registry::Press(registry.pPad.Get(), "LeftX", -0.5f);
  float f = 0.0f;
  pLoaded->GetChannelValueByName("ZarnLeft", &f);
  // The stick at -0.5 lies halfway along its range and maps to 0.5. The key and the button are
  // both 0, so the Xors pass it on unchanged.
  EXPECT_FLOAT_EQ(f, 0.5f);
}

TEST_F(InputBinderFixture, LoadingKeepsGoodBindingsAndReportsTheBad) {
  const struct {
    const char* pszText;
    // The result covers the whole load, and bPauseBound covers the one channel. They can differ:
    // in the first row the unknown channel makes the load fail, yet Pause after it is still bound.
    HRESULT hExpected;
    bool bPauseBound;
  } kCases[] = {
      {"Binder = { NoSuchChannel = Get { Source = Keyboard; Action = Space; } "
       "Pause = Get { Source = Keyboard; Action = Escape; } }",
       E_FAIL, true},
      {"Binder = { Pause = Get { Source = \"\"; Action = Escape; } }", 0, false},
      {"Binder = { Pause = Get { Source = Keyboard; Action = NoSuchKey; } }", E_FAIL, false},
      {"Binder = { Pause = Get { Source = NoSuchSource; Action = Escape; } }", E_FAIL, false},
      {"Binder = { Pause = Map { Imin = 0; Imax = 1; Omin = 0; } }", E_FAIL, false},
      {"Binder = { Pause = Map { Imin = 0; Imax = 1; Omin = 0; Omax = 1; } }", E_FAIL, false},
      {"Binder = { Pause = Xor { MapperA = Get { Source = Keyboard; Action = Escape; } } }", E_FAIL, false},
      {"Binder = { Pause = get { Source = Keyboard; Action = Escape; } }", E_FAIL, false},
      {"Binder = { Pause = Xor { MapperA = Get { Source = Keyboard; Action = Escape; } "
       "MapperB = Map { Imin = 0; Imax = 1; Omin = 0; Omax = 1; Mapper = Get { Source = GamePad0; Action = start; } } } }",
       0, true},
  };
  // The rows show that a node lacking a part fails its binding: a Map without Omax or without its
  // Mapper, an Xor without MapperB. Node type names are matched by case, so "get" is refused,
  // while the action "start" is found.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszText);
    QebPtr<QebScript::Datum> pFile = InputTestSupport::ParseText(c.pszText);
    ASSERT_TRUE(pFile);
    QebPtr<InputBinder> pBinder = new InputBinder();
    EXPECT_EQ(pBinder->LoadFromDatum(pFile.Get()), c.hExpected);
    EXPECT_EQ(pBinder->GetChannelMapperByName("Pause") != nullptr, c.bPauseBound);
  }
}

TEST_F(InputBinderFixture, DeeplyNestedDataFailsItsBinding) {
  std::string strText = "Binder = { Pause = ";
  std::string strTail;
  for (int32_t i = 0; i < 40; ++i) {
    strText += "Map { Imin = 0; Imax = 1; Omin = 0; Omax = 1; Mapper = ";
    // Each Map opened needs its closing brace after the innermost Get, so the braces are gathered
    // here and added at the end.
    strTail += " }";
  }
  strText += "Get { Source = Keyboard; Action = Escape; }" + strTail + " }";
  QebPtr<QebScript::Datum> pFile = InputTestSupport::ParseText(strText.c_str());
  // The parser takes all 40 levels, so the failure below comes from the binder's own loading.
  ASSERT_TRUE(pFile);
  QebPtr<InputBinder> pBinder = new InputBinder();
  EXPECT_EQ(pBinder->LoadFromDatum(pFile.Get()), E_FAIL);
  // The binding is dropped as a whole, not cut off at some depth.
  EXPECT_EQ(pBinder->GetChannelMapperByName("Pause"), nullptr);
}

TEST_F(InputBinderFixture, ReplacingAPadRetargetsOnlyThatDevice) {
  // A second source on the same device as the registry's pad. ReplaceSource is given just the new
  // source, so the device is what tells which reads to move.
  QebPtr<InputSource> pPad2 = new InputSource("GamePad2", InputSystem::FindDevice("GamePad"));
  InputSystem::AddSource(pPad2.Get());
  QebPtr<InputBinder> pBinder = new InputBinder();
  pBinder->SetChannelMapperByName("ZarnFireWeapon", new InputMapXor(Key("Space").Get(), Pad("A").Get()));
  pBinder->ReplaceSource(pPad2.Get());
  std::vector<InputSource*> sources;
  pBinder->CollectSources(sources);
  // Sources are listed in the order the graph reads them, which is also the order PollSourceEvents
  // asks them in below.
  EXPECT_EQ(sources, (std::vector<InputSource*>{registry.pKeyboard.Get(), pPad2.Get()}));
  std::vector<std::string> names;
  EXPECT_EQ(pBinder->CollectActionNames("ZarnFireWeapon", registry.pKeyboard.Get(), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"Space"});
  names.clear();
  // After the replacement no node of this channel reads the old pad, and finding no name counts as
  // a failure.
  EXPECT_EQ(pBinder->CollectActionNames("ZarnFireWeapon", registry.pPad.Get(), names), E_FAIL);
  // The first source with a pending event answers; later ones keep theirs.
  registry.pKeyboard->ReportConnected(true);
  pPad2->RecordConnectionEvent(7);
  bool bConnected = false, bChanged = false;
  int32_t iArgument = 0;
  EXPECT_TRUE(pBinder->PollSourceEvents(&bConnected, &bChanged, &iArgument));
  // The keyboard comes first, and its event was a connection report without a code, hence -1. The
  // pad's 7 waits for the next poll.
  EXPECT_EQ(iArgument, -1);
  EXPECT_TRUE(pBinder->PollSourceEvents(&bConnected, &bChanged, &iArgument));
  EXPECT_EQ(iArgument, 7);
  EXPECT_FALSE(pBinder->PollSourceEvents(&bConnected, &bChanged, &iArgument));
}

// Dropping a source takes its reads out of every channel: a combination
// keeps its other side (under its map), a channel with nothing else is
// unbound, one that never read it keeps its very node. Nodes are shared, so
// another binder holding the same nodes still reads the dropped source.
TEST_F(InputBinderFixture, DroppingASourceKeepsTheRestAndLeavesSharedNodesAlone) {
  const QebPtr<InputMapper> pWalk = new InputMapXor(
      new InputMapXor(Key("Left").Get(), new InputMapMap(Pad("DpadLeft").Get(), 0, 1, 0, 1)),
      new InputMapMap(Pad("LeftX").Get(), -1, 0, 1, 0));
  const QebPtr<InputMapper> pFire = Key("Space");
  const QebPtr<InputMapper> pJump = Pad("X");
  QebPtr<InputBinder> pBinder = new InputBinder();
  pBinder->SetChannelMapperByName("ZarnLeft", pWalk.Get());
  pBinder->SetChannelMapperByName("ZarnFireWeapon", pFire.Get());
  pBinder->SetChannelMapperByName("ZarnJumpPrimary", pJump.Get());
  // The copy holds the same nodes, not copies of them. DropSources therefore has to build new
  // nodes for the channels it changes, since an edit in place would show up in this binder too.
  QebPtr<InputBinder> pShared = new InputBinder(*pBinder);
  // The result tells whether any channel changed; nothing here reads the mouse.
  EXPECT_FALSE(pBinder->DropSources({registry.pMouse.Get()}));
  EXPECT_TRUE(pBinder->DropSources({registry.pKeyboard.Get()}));
  EXPECT_EQ(pBinder->GetChannelMapperByName("ZarnFireWeapon"), nullptr);
  EXPECT_EQ(pBinder->GetChannelMapperByName("ZarnJumpPrimary"), pJump.Get());
  std::vector<InputSource*> sources;
  pBinder->CollectSources(sources);
  EXPECT_EQ(sources, (std::vector<InputSource*>{registry.pPad.Get()}));
  const struct {
    InputSource* pSource;
    const char* pszAction;
    // What ZarnLeft gives for the press in the binder that dropped the keyboard and in the one
    // that shares the old nodes. Just the Left key tells them apart; the pad's button and stick
    // still work in both.
    float fValue, fDropped, fShared;
  } kCases[] = {
      {registry.pKeyboard.Get(), "Left", 1.0f, 0.0f, 1.0f},
      {registry.pPad.Get(), "DpadLeft", 1.0f, 1.0f, 1.0f},
      {registry.pPad.Get(), "LeftX", -0.5f, 0.5f, 0.5f},
  };
  for (const auto& c : kCases) {
    Registry::Press(c.pSource, c.pszAction, c.fValue);
    // Starts at -1, a value no row expects, so that an output left unwritten is noticed.
    float fDropped = -1.0f, fShared = -1.0f;
    EXPECT_EQ(pBinder->GetChannelValueByName("ZarnLeft", &fDropped), 0);
    EXPECT_EQ(pShared->GetChannelValueByName("ZarnLeft", &fShared), 0);
    EXPECT_FLOAT_EQ(fDropped, c.fDropped) << c.pszAction;
    EXPECT_FLOAT_EQ(fShared, c.fShared) << c.pszAction;
    // Released so that the next row starts from rest. With Left still held, pressing DpadLeft
    // would cancel it in the shared graph and give 0 instead of 1.
    Registry::Press(c.pSource, c.pszAction, 0.0f);
  }
  EXPECT_EQ(pShared->GetChannelMapperByName("ZarnFireWeapon"), pFire.Get());
  EXPECT_TRUE(pBinder->DropSources({registry.pPad.Get()}));
  // The keyboard reads went earlier, so without the pad nothing is left of either graph and both
  // channels lose their mapper.
  for (const char* psz : {"ZarnLeft", "ZarnJumpPrimary"}) EXPECT_EQ(pBinder->GetChannelMapperByName(psz), nullptr);
}

}  // namespace

namespace {

// The lighting keyboard of the test: present or not, and its key ids
// (0xFFFF for a name it does not know).
bool g_bInputBinderTestLit = false;
// Counts the lookups, to show that the binder does not even ask for key ids while no lighting
// keyboard is there.
uint32_t g_uInputBinderTestKeyQueries = 0;
bool InputBinderTestIsLit() { return g_bInputBinderTestLit; }
uint16_t InputBinderTestKeyId(const char* pszName) {
  ++g_uInputBinderTestKeyQueries;
  const std::string strName(pszName);
  if (strName == "a") return 0x0101;
  if (strName == "Right") return 0x0202;
  if (strName == "Space") return 0x0303;
  if (strName == "Escape") return 0x0404;
  return 0xFFFF;
}

// Copies the list in its stored order, so the comparisons below check order and duplicates as well
// as content.
std::vector<uint16_t> InputBinderTestLitKeys() {
  std::vector<uint16_t> keys;
  for (uint32_t i = 0; i < InputSystem::GetHighlightKeyCount(); ++i) keys.push_back(InputSystem::GetHighlightKey(i));
  return keys;
}

// While a lighting keyboard is there, every change of a binder's channel
// lights the keyboard keys that binder binds, in channel order, each once
// (pad and mouse bindings light nothing); the binder changed last decides.
// Without one, the key list is left alone.
TEST_F(InputBinderFixture, TheKeysOfTheBinderChangedLastAreLit) {
  InputSystem::LightingHooks hooks;
  hooks.pfnIsLit = &InputBinderTestIsLit;
  hooks.pfnKeyId = &InputBinderTestKeyId;
  InputSystem::SetLightingHooks(hooks);
  InputSystem::ClearHighlightKeys();
  // A key that no binding gives, together with a cleared dirty flag, makes an untouched list easy
  // to tell from one rebuilt or emptied.
  InputSystem::AddHighlightKey(0x42);
  InputSystem::SetHighlightDirty(false);

  QebPtr<InputBinder> pFirst = new InputBinder();
  g_bInputBinderTestLit = false;
  pFirst->SetChannelMapperByName("ZarnRight", Key("Right").Get());
  EXPECT_EQ(InputBinderTestLitKeys(), (std::vector<uint16_t>{0x42}));
  EXPECT_FALSE(InputSystem::IsHighlightDirty());
  EXPECT_EQ(g_uInputBinderTestKeyQueries, 0u);

  g_bInputBinderTestLit = true;
  // In channel order ("ZarnLeft", "ZarnRight", "ZarnJumpPrimary",
  // "ZarnFireWeapon"): an Xor of two keys lights both, a key the lighting
  // does not know gives no key (0xFFFF), a key bound twice is lit once and
  // the pad lights nothing.
  pFirst->SetChannelMapperByName("ZarnLeft", new InputMapXor(Key("Left").Get(), Key("a").Get()));
  pFirst->SetChannelMapperByName("ZarnFireWeapon", new InputMapXor(Key("Space").Get(), Pad("A").Get()));
  pFirst->SetChannelMapperByName("ZarnJumpPrimary", Key("Space").Get());
  // ZarnRight was bound while the lighting was absent and still gives 0x0202, because a change
  // gathers the keys of all the binder's channels, not just of the changed one. Space gives 0x0303
  // at ZarnJumpPrimary and is skipped at ZarnFireWeapon.
  EXPECT_EQ(InputBinderTestLitKeys(), (std::vector<uint16_t>{0xFFFF, 0x0101, 0x0202, 0x0303}));
  EXPECT_TRUE(InputSystem::IsHighlightDirty());

  QebPtr<InputBinder> pSecond = new InputBinder();
  pSecond->SetChannelMapperByName("Pause", Pad("Start").Get());
  // The change replaces the first binder's keys even though this binder has none to light: the
  // list belongs to one binder at a time and is not a union.
  EXPECT_TRUE(InputBinderTestLitKeys().empty());
  pSecond->SetChannelMapperByName("Pause", Key("Escape").Get());
  EXPECT_EQ(InputBinderTestLitKeys(), (std::vector<uint16_t>{0x0404}));
  // The hooks are global, so empty ones are put back; otherwise binder changes in later tests
  // would still call these functions.
  InputSystem::SetLightingHooks(InputSystem::LightingHooks());
  g_bInputBinderTestLit = false;
}

}  // namespace
