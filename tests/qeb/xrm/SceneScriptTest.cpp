/*
 * Feeds short scene texts to the script parser and checks the surfaces, canvases, passes and
 * layers that come out, or the way a text is refused. Most tests build a fresh script for a 1280 x
 * 720 screen, parse one or more texts into it and then look objects up by name or index.
 * Definitions add up over successive Parse calls on one script, and several tests rely on that.
 * Assertions and scene function calls are recorded in two global lists, because the callbacks that
 * fill them are plain functions; each list is cleared before it is used.
 */
#include "qeb/xrm/SceneScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XNode.h"

namespace {

// Expressions of the assertions raised while a catcher is installed. It is global because the hook
// has no parameter through which it could reach an object.
std::vector<std::string> g_SceneScriptAsserts;
// Keeps just the expression text and returns, so the code under test goes on and its fallback
// result can be checked as well.
void SceneScriptTestHook(const char*, const char*, int32_t, const char* pszExpression) {
  g_SceneScriptAsserts.emplace_back(pszExpression);
}

// Collects the assertions raised while it lives.
struct SceneScriptAssertCatcher {
  // The hook that was active is remembered before the list is emptied, so each catcher starts with
  // no assertions from an earlier test.
  SceneScriptAssertCatcher() : pfnPrevious(QebSetAssertHook(&SceneScriptTestHook)) { g_SceneScriptAsserts.clear(); }
  // Puts the earlier hook back, so catchers must end in the reverse order of their creation. Scope
  // does that here.
  ~SceneScriptAssertCatcher() { QebSetAssertHook(pfnPrevious); }
  // Compares the whole expression, not a part of it, so the expected text must match the source of
  // the assertion to the letter, blanks included.
  bool Saw(const char* pszText) const {
    for (const std::string& s : g_SceneScriptAsserts)
      if (s == pszText) return true;
    return false;
  }
  QebAssertHook pfnPrevious;
};

// A script held by one reference, released at the end of the test.
struct SceneScriptHolder {
  // A new script counts no references until the first AddRef, as the last test shows, so this
  // makes the holder the sole owner and its Release the last one.
  SceneScriptHolder(int32_t w, int32_t h) : p(new SceneScript(w, h)) { p->AddRef(); }
  ~SceneScriptHolder() { p->Release(); }
  SceneScript* operator->() const { return p; }
  SceneScript* p;
};

// Arguments received by the test function, in call order. A test that reads the list clears it
// first.
std::vector<std::string> g_SceneScriptCalls;
void SceneScriptTestFunction(SceneCallRecord*, const char* pszArgument, void*) {
  g_SceneScriptCalls.emplace_back(pszArgument);
}

}  // namespace

TEST(SceneScriptTest, ScreenRelativeWidthsFollowTheScreen) {
  // On a screen 1280 wide, %50 gives 1280 * 50 / 100 = 640, and 1/3 gives 426.67, cut to 426. A
  // plain number is taken as it stands, even a negative one.
  const struct {
    const char* pszWidth;
    int16_t iExpected;
  } cases[] = {{"%50", 640}, {"1/3", 426}, {"300", 300}, {"-20", -20}, {"%0", 0}};
  for (const auto& c : cases) {
    // A new script for each case, since a script refuses a second surface of the same name.
    SceneScriptHolder script(1280, 720);
    const std::string strText = std::string("Define Surface 'S' Format 'RGB8' Width ") + c.pszWidth + " Height 10";
    ASSERT_EQ(script->Parse(strText.c_str()), 0) << c.pszWidth;
    EXPECT_EQ(script->GetSurface(0)->iWidth, c.iExpected) << c.pszWidth;
    // The width is also kept as it was written, next to the computed number.
    EXPECT_EQ(script->GetSurface(0)->strWidthText, c.pszWidth);
  }
}

TEST(SceneScriptTest, PercentWithAFractionAssertsAndUsesTheFraction) {
  SceneScriptAssertCatcher catcher;
  SceneScriptHolder script(1280, 720);
  // The parse succeeds in spite of the assertion. The fraction wins over the percentage sign: 1280
  // * 50 / 2 = 32000, with no division by 100.
  ASSERT_EQ(script->Parse("Define Surface 'S' Format 'RGB8' Width %50/2 Height 10"), 0);
  EXPECT_TRUE(catcher.Saw("You cannot have both a percentage sign and a numerator/denominator"));
  EXPECT_EQ(script->GetSurface(0)->iWidth, 32000);
}

TEST(SceneScriptTest, AZeroDenominatorFailsTheSurface) {
  SceneScriptHolder script(1280, 720);
  // The definition is refused as a whole, so no half-read surface stays in the script.
  EXPECT_EQ(script->Parse("Define Surface 'S' Format 'RGB8' Width 1/0 Height 10"), E_FAIL);
  EXPECT_EQ(script->GetNumSurfaces(), 0u);
}

TEST(SceneScriptTest, HugeIntegersAreHeldWithinThirtyTwoBits) {
  SceneScriptHolder script(1280, 720);
  // Each number has twenty digits, far beyond 32 bits, and must still parse. The offset shows
  // where the value stops: at 2147483647, the largest signed 32-bit integer.
  ASSERT_EQ(script->Parse("Define Surface 'S' Format 'RGB8' Width %99999999999999999999 Height "
                          "-99999999999999999999/1 ESRamOffset 99999999999999999999"),
            0);
  EXPECT_EQ(script->GetSurface(0)->iESRamOffset, 2147483647);
}

TEST(SceneScriptTest, OnlyTheHeightMakesASurfaceScreenRelative) {
  SceneScriptHolder script(1280, 720);
  // 'A' has its percentage in the width and 'B' in the height. The flag is set for 'B' alone,
  // whose height is 720 * 50 / 100 = 360.
  ASSERT_EQ(script->Parse("Define Surface 'A' Format 'RGB8' Width %50 Height 100\n"
                          "Define Surface 'B' Format 'RGB8' Width 100 Height %50\n"),
            0);
  EXPECT_FALSE(script->FindSurface("A")->bScreenRelative);
  EXPECT_TRUE(script->FindSurface("B")->bScreenRelative);
  EXPECT_EQ(script->FindSurface("B")->iHeight, 360);
}

TEST(SceneScriptTest, SurfaceOptionsAndFormats) {
  SceneScriptHolder script(1280, 720);
  // Every option here asks for something other than the plain case, so an option that was read but
  // not stored would show up below.
  ASSERT_EQ(script->Parse("Define Surface 'S' Format 'DEPTH24STENCIL8' Width 8 Height 8 MinFilter 'Nearest' "
                          "MagFilter 'Nearest' Clamp 'False' ESRamOffset 12 Linear CPUAlloc"),
            0);
  const SceneSurface* p = script->GetSurface(0);
  EXPECT_EQ(p->iFormat, kSceneFormat_D24S8);
  EXPECT_EQ(p->iMinFilter, 1);
  EXPECT_EQ(p->iMagFilter, 1);
  EXPECT_FALSE(p->bClamp);
  EXPECT_EQ(p->iESRamOffset, 12);
  // The word Linear is what makes this 0.
  EXPECT_EQ(p->iTiled, 0);
  EXPECT_EQ(p->iCPUAlloc, 1);
}

TEST(SceneScriptTest, ViewportAndClearColourOfAPass) {
  SceneScriptHolder script(1280, 720);
  // Percentages in a viewport refer to the surface behind the canvas, here 1024 x 512, and not to
  // the 1280 x 720 screen.
  ASSERT_EQ(script->Parse("Define Surface 'C' Format 'ARGB8' Width 1024 Height 512\n"
                          "Define Canvas 'K' Colour 'C' Depth None\n"
                          "Define Pass 'P' Using Canvas 'K' Viewport(%0,%0,%100,%100) Clear Colour(255,128,0,255) "
                          "Clear Normal(1,2,3,4) {}\n"
                          "Define Pass 'Q' Using Canvas 'K' Viewport(%50, %50,%25,%25) {}"),
            0);
  float fViewport[4];
  script->FindPass("P")->GetViewport(fViewport);
  EXPECT_EQ(fViewport[0], 0.0f);
  EXPECT_EQ(fViewport[1], 0.0f);
  EXPECT_EQ(fViewport[2], 1024.0f);
  EXPECT_EQ(fViewport[3], 512.0f);
  // Colour components are written from 0 to 255 and stored as fractions of 255, so 128 becomes 128
  // / 255 = 0.50196.
  const float* pColour = script->FindPass("P")->GetClearColour();
  EXPECT_TRUE(script->FindPass("P")->ClearsColour());
  EXPECT_FLOAT_EQ(pColour[0], 1.0f);
  EXPECT_NEAR(pColour[1], 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(pColour[2], 0.0f);
  EXPECT_FLOAT_EQ(pColour[3], 1.0f);
  // A blank between the comma and the percentage sign reads as 0.
  script->FindPass("Q")->GetViewport(fViewport);
  // %50 of 1024 is 512 and %25 of 1024 is 256. The second value, written with a blank before its
  // sign, gives 0 where it would otherwise be 256.
  EXPECT_EQ(fViewport[0], 512.0f);
  EXPECT_EQ(fViewport[1], 0.0f);
  EXPECT_EQ(fViewport[2], 256.0f);
}

TEST(SceneScriptTest, TextsThatParseAndTextsThatFail) {
  // Parsed first in every case, so the texts below can use the surface 'C' and the canvas 'K'
  // without defining them, and a second 'C' counts as a duplicate.
  const char* const kSurfaces = "Define Surface 'C' Format 'RGB8' Width 64 Height 64\n"
                                "Define Canvas 'K' Colour 'C' Depth None\n";
  // Blanks matter to the reader: a doubled blank after Define, a blank between empty braces or one
  // before the comma in Sort turns a text that parses into one that fails. References differ too:
  // a pass may take its shadow from a pass defined further down, but a canvas may not use a
  // surface that comes later. A canvas needs at least one surface, and its colour and depth
  // surfaces must agree in size.
  const struct {
    const char* pszText;
    bool bParses;
  } cases[] = {
      {"", true},
      {"  // a comment\n /* another */ ", false},
      {"Define  Surface 'S' Format 'RGB8' Width 1 Height 1", false},
      {"Define Pass 'P' Using Canvas None {}", true},
      {"Define Pass 'P' Using Canvas None { }", false},
      {"Define Pass 'P' Using Canvas None {'L' Disabled 'M'}", true},
      {"Define Pass 'P' Using Canvas None {Disabled Shared 'L'}", false},
      {"Define Pass 'P' Using Canvas None {Shared 'A:B'}", false},
      {"Define Pass 'P' Using Canvas None {Sort(State,Unsorted) 'L'}", true},
      {"Define Pass 'P' Using Canvas None {Sort(State ,Unsorted) 'L'}", false},
      {"Define Pass 'P' Using Canvas None {Call Function 'f'}", false},
      {"Define Pass 'P' Using Canvas None Viewport(1,2,3) {}", false},
      {"Define Pass 'P' Using Canvas None Bogus {}", false},
      {"Define Pass 'P' Using Canvas 'Missing' {}", false},
      {"Define Pass 'P' Display(Nowhere {}", false},
      {"Define Pass 'A' Using Canvas None Shadow From 'B' {}\nDefine Pass 'B' Using Canvas 'K' {}", true},
      {"Define Pass 'A' Using Canvas None Shadow From 'Nobody' {}", false},
      {"Define Canvas 'X' Colour 'Later' Depth None\nDefine Surface 'Later' Format 'RGB8' Width 1 Height 1", false},
      {"Define Surface 'C' Format 'RGB8' Width 1 Height 1", false},
      {"Define Surface 'T' Format 'RGB9' Width 1 Height 1", false},
      {"Define Surface 'D' Format 'DEPTH24' Width 32 Height 32\nDefine Canvas 'Mixed' Colour 'C' Depth 'D'", false},
      {"Define Canvas 'Empty' Colour None Depth None", false},
      {"Define Deferred_Canvas 'G' Diffuse 'C' Normal 'C' Emissive None Depth None", true},
  };
  for (const auto& c : cases) {
    SceneScriptHolder script(1280, 720);
    // If this fails, the case below would say nothing about its own text, so the test stops here.
    ASSERT_EQ(script->Parse(kSurfaces), 0);
    EXPECT_EQ(script->Parse(c.pszText) == 0, c.bParses) << c.pszText;
  }
}

TEST(SceneScriptTest, AShadowMapMayOnlyBeDrawnByShadowCasters) {
  // The shadow map is marked by use and not by a keyword: 'Main' takes its shadow from 'Caster',
  // and the depth surface of that pass's canvas is 'SM'.
  const char* const kText = "Define Surface 'SM' Format 'DEPTH32' Width 512 Height 512\n"
                            "Define Canvas 'Shadow' Colour None Depth 'SM'\n"
                            "Define Pass 'Caster' Using Canvas 'Shadow' Clear Depth {'L'}\n"
                            "Define Pass 'Main' Using Canvas None Shadow From 'Caster' {'L'}\n";
  {
    SceneScriptHolder script(1280, 720);
    ASSERT_EQ(script->Parse(kText), 0);
    EXPECT_TRUE(script->FindSurface("SM")->bShadowMap);
    EXPECT_TRUE(script->FindPass("Caster")->IsShadowCaster());
    // The source is resolved to the pass itself, so the two pointers must be equal.
    EXPECT_EQ(script->FindPass("Main")->GetShadowSource(), script->FindPass("Caster"));
  }
  SceneScriptHolder script(1280, 720);
  // Same text plus a pass that draws into the shadow canvas while no other pass takes its shadow
  // from it. The text reads well; the check of the finished script refuses it.
  EXPECT_EQ(script->Parse((std::string(kText) + "Define Pass 'Intruder' Using Canvas 'Shadow' {}").c_str()), E_FAIL);
  // 'Caster', 'Main' and the refused 'Intruder' are all still there.
  EXPECT_EQ(script->GetNumPasses(), 3u);  // validation removes nothing
}

// A text read whole whose script then fails its check says which rule
// failed, in words, and is not taken for a definition that could not be
// read; a text that does not read is.
TEST(SceneScriptTest, AFailedCheckOfTheWholeScriptSaysWhyAndIsNoReadFailure) {
  // Valid as it stands. It already holds two surfaces of different size and a shadow map in use,
  // so a single added line is enough to break one rule.
  const char* const kBase = "Define Surface 'C' Format 'RGB8' Width 64 Height 64\n"
                            "Define Surface 'D' Format 'DEPTH24' Width 32 Height 16\n"
                            "Define Surface 'SM' Format 'DEPTH32' Width 512 Height 512\n"
                            "Define Canvas 'Shadow' Colour None Depth 'SM'\n"
                            "Define Pass 'Caster' Using Canvas 'Shadow' Clear Depth {'L'}\n"
                            "Define Pass 'Main' Using Canvas None Shadow From 'Caster' {'L'}\n";
  // Each reason is compared in full, names and sizes included, so a change of wording in the
  // parser has to be repeated here.
  const struct {
    const char* pszAdded;
    const char* pszWhy;
  } cases[] = {
      {"Define Canvas 'Mixed' Colour 'C' Depth 'D'",
       "the canvas 'Mixed' has a colour surface of 64 x 64 and a depth surface of 32 x 16"},
      {"Define Canvas 'Empty' Colour None Depth None", "the canvas 'Empty' has neither a colour nor a depth surface"},
      {"Define Pass 'Intruder' Using Canvas 'Shadow' {}",
       "the pass 'Intruder' draws into the shadow map 'SM' without casting the shadow"},
  };
  for (const auto& c : cases) {
    SceneScriptHolder script(1280, 720);
    ASSERT_EQ(script->Parse(kBase), 0);
    EXPECT_TRUE(script->GetCheckFailure().empty());
    // Added on its own, as a second file is added to an installed script.
    EXPECT_EQ(script->Parse(c.pszAdded), E_FAIL) << c.pszAdded;
    // The two kinds of failure return the same E_FAIL, so this flag is the way to tell a text that
    // could not be read from a script that broke a rule.
    EXPECT_FALSE(script->HasReadFailed()) << c.pszAdded;
    EXPECT_EQ(script->GetCheckFailure(), c.pszWhy) << c.pszAdded;
    // Nothing that follows reads until the script is mended: every parse
    // fails the same check again.
    EXPECT_EQ(script->Parse("Define Pass 'Later' Using Canvas None {'M'}"), E_FAIL);
    EXPECT_FALSE(script->HasReadFailed());
    // The pass was read and added although Parse returned E_FAIL. The failure belongs to the
    // earlier line, which is why the reason below is unchanged.
    EXPECT_NE(script->FindPass("Later"), nullptr);
    EXPECT_EQ(script->GetCheckFailure(), c.pszWhy);
  }
  // The opposite case: an unknown word stops the reading itself.
  SceneScriptHolder script(1280, 720);
  EXPECT_EQ(script->Parse("Define Pass 'P' Using Canvas None Bogus {}"), E_FAIL);
  EXPECT_TRUE(script->HasReadFailed());
  // A read failure does not stick. The broken pass was not kept, so the next good text parses and
  // resets the flag.
  EXPECT_EQ(script->Parse(kBase), 0);
  EXPECT_FALSE(script->HasReadFailed());
  EXPECT_TRUE(script->GetCheckFailure().empty());
}

TEST(SceneScriptTest, AFailedPassKeepsTheLayersItAppended) {
  SceneScriptHolder script(1280, 720);
  // Reading stops at the unquoted word, after three layers have been appended: 'A', the shared 'S'
  // and 'B'.
  EXPECT_EQ(script->Parse("Define Pass 'P' Using Canvas None {'A' Shared 'S' 'B' Bogus}"), E_FAIL);
  EXPECT_EQ(script->GetNumPasses(), 0u);
  ASSERT_EQ(script->GetNumLayers(), 3u);
  // A layer of a pass gets the pass name and a colon in front of its own name, while a shared
  // layer keeps its bare name.
  EXPECT_STREQ(script->GetLayer(0)->GetName(), "P:A");
  EXPECT_STREQ(script->GetLayer(1)->GetName(), "S");
  // The pass was not kept, so no layer may still point at it.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(script->GetLayer(i)->GetPass(), nullptr);
  EXPECT_FALSE(script->GetErrorLineAfter().empty());
}

TEST(SceneScriptTest, LayersAreFoundByHashAndPassesByExactName) {
  SceneScriptHolder script(1280, 720);
  // Two passes of the same name are accepted. Lookup by name then gives the first of them, as
  // checked further down.
  ASSERT_EQ(script->Parse("Define Pass 'P' Using Canvas None {'abC' 'x'}\n"
                          "Define Pass 'P' Using Canvas None {}"),
            0);
  // "P:abC" and "P:acb" hash alike: the first layer in list order answers.
  ASSERT_EQ(SceneLayerHash("P:abC"), SceneLayerHash("P:acb"));
  // The name asked for was never defined; it is found because only hashes are compared. The hashes
  // can meet because 'b' and 'c' differ by 1, which the factor 33 turns into 33, and 'b' and 'C'
  // differ by 33 as well.
  EXPECT_EQ(script->FindLayer("P:acb"), script->GetLayer(0));
  EXPECT_EQ(script->GetLayerIndex("P:x"), 1);
  EXPECT_EQ(script->GetLayerIndex("P:y"), -1);
  // An empty name leaves the start value untouched. Each character then multiplies by 33 and is
  // combined by exclusive or: for "a", 5381 * 33 = 177573, which becomes 177604.
  EXPECT_EQ(SceneLayerHash(""), 5381u);
  EXPECT_EQ(SceneLayerHash("a"), (5381u * 33u) ^ 'a');
  EXPECT_EQ(script->FindPass("P"), script->GetPass(0));
  EXPECT_EQ(script->FindPass("p"), nullptr);
  EXPECT_EQ(script->GetLayer(0)->GetPass(), script->GetPass(0));
  EXPECT_STREQ(script->GetLayer(0)->GetGroup() ? script->GetLayer(0)->GetGroup()->m_Name.c_str() : "P:abC",
               "P:abC");
}

TEST(SceneScriptTest, PassesAreSwitchedOnAndOffByName) {
  SceneScriptHolder script(1280, 720);
  ASSERT_EQ(script->Parse("Define Pass 'Off' Using Canvas None Disabled {'a'}\n"
                          "Define Pass 'On' Using Canvas None {'b'}"),
            0);
  // The steps run in order on one script, so each row starts from the state the row before it
  // left. Both passes are checked after every step to show that a switch touches only the pass it
  // names.
  const struct {
    const char* pszPass;
    bool bEnable;
    bool bFound;
    bool bOffAfter, bOnAfter;
  } steps[] = {
      {"Off", true, true, true, true},     // a pass written "Disabled" is switched on
      {"On", false, true, true, false},    // and the other off, each alone
      {"on", true, false, true, false},    // names are exact: nothing changes
      {"Missing", true, false, true, false},
      {nullptr, true, false, true, false},
      {"Off", false, true, false, false},  // and back
  };
  EXPECT_FALSE(script->IsPassEnabled("Off"));
  EXPECT_TRUE(script->IsPassEnabled("On"));
  for (const auto& s : steps) {
    // The message uses a stand-alone word for the null name, because a null character pointer must
    // not be streamed.
    EXPECT_EQ(script->SetPassEnabled(s.pszPass, s.bEnable), s.bFound) << (s.pszPass ? s.pszPass : "null");
    EXPECT_EQ(script->IsPassEnabled("Off"), s.bOffAfter) << (s.pszPass ? s.pszPass : "null");
    EXPECT_EQ(script->IsPassEnabled("On"), s.bOnAfter) << (s.pszPass ? s.pszPass : "null");
    EXPECT_EQ(script->FindPass("Off")->IsEnabled(), s.bOffAfter);
  }
  // An unknown or null name reads as not enabled, the same answer as for a pass that is switched
  // off.
  EXPECT_FALSE(script->IsPassEnabled("Missing"));
  EXPECT_FALSE(script->IsPassEnabled(nullptr));
}

TEST(SceneScriptTest, SharedLayersKeepPendingSortOrdersForTheNextLocalLayer) {
  SceneScriptHolder script(1280, 720);
  // The marker and the sort orders both stand before the shared layer, yet they part ways: 'S'
  // takes the marker, while the sort orders wait for 'L', the next layer that belongs to the pass.
  ASSERT_EQ(script->Parse("Define Pass 'P' Using Canvas None {DRMarker 7 Sort(FrontToBack,Unsorted) Shared 'S' "
                          "'L'}\nDefine Pass 'Q' Using Canvas None {Shared 'S'}"),
            0);
  int32_t iSecond = -1;
  // Either result may be left out by passing null. The 1 is what 'S' has without the written
  // orders, since Unsorted would give 3.
  script->FindLayer("S")->GetSortOrders(nullptr, &iSecond);
  EXPECT_EQ(iSecond, 1);
  EXPECT_EQ(script->FindLayer("S")->GetDRMarker(), 7);
  int32_t iFirst = -1;
  script->FindLayer("P:L")->GetSortOrders(&iFirst, &iSecond);
  EXPECT_EQ(iFirst, 2);
  EXPECT_EQ(iSecond, 3);
  // The marker was used up by 'S', so 'L' is back at 0.
  EXPECT_EQ(script->FindLayer("P:L")->GetDRMarker(), 0);
  // 'S' is named in both passes but exists once. It was appended first, so both passes refer to it
  // by index 0.
  EXPECT_EQ(script->GetNumLayers(), 2u);
  EXPECT_EQ(script->FindPass("Q")->GetLayer(0), 0);
}

TEST(SceneScriptTest, FunctionsAreRegisteredOnceAndCalledByName) {
  SceneScriptHolder script(1280, 720);
  EXPECT_EQ(script->RegisterFunction(&SceneScriptTestFunction, "f"), 0);
  // The name is already taken by the line above, so this registration is refused and the first
  // function stays in place.
  EXPECT_EQ(script->RegisterFunction(nullptr, "f"), E_FAIL);
  // One call with an argument and one without. Both name the same function, and each gets its own
  // record on the layer.
  ASSERT_EQ(script->Parse("Define Pass 'P' Using Canvas None {'L' Call Function 'f'('go') Call Function 'f'}"), 0);
  SceneLayer* pLayer = script->FindLayer("P:L");
  ASSERT_EQ(pLayer->GetNumCallbacks(), 2u);
  EXPECT_EQ(pLayer->GetCallbackArgument(0), "go");
  EXPECT_EQ(pLayer->GetCallbackName(1), "f");
  g_SceneScriptCalls.clear();
  SceneCallRecord* pCall = pLayer->GetCallback(0);
  // Calls through the record the way a user of the layer would: the record itself goes first, then
  // its stored argument.
  pCall->pfnFunction(pCall, pCall->strArgument.c_str(), nullptr);
  EXPECT_EQ(g_SceneScriptCalls, std::vector<std::string>{"go"});
  SceneScriptAssertCatcher catcher;
  // Two callbacks have the indices 0 and 1, so 2 is the first one outside. It raises an assertion
  // and gives null.
  EXPECT_EQ(pLayer->GetCallback(2), nullptr);
  EXPECT_TRUE(catcher.Saw("uIndex<GetNumCallbacks()"));
}

TEST(SceneScriptTest, ResizeRecomputesRelativeSurfacesAndResetsViewports) {
  SceneScriptHolder script(1280, 720);
  // Three situations for the same viewport text: a canvas whose surface follows the screen height,
  // a canvas of fixed size, and no canvas at all.
  ASSERT_EQ(script->Parse("Define Surface 'Half' Format 'RGB8' Width 100 Height %50\n"
                          "Define Surface 'Fixed' Format 'RGB8' Width 64 Height 64\n"
                          "Define Canvas 'H' Colour 'Half' Depth None\n"
                          "Define Canvas 'F' Colour 'Fixed' Depth None\n"
                          "Define Pass 'A' Using Canvas 'H' Viewport(0,0,%50,%50) {}\n"
                          "Define Pass 'B' Using Canvas 'F' Viewport(0,0,%50,%50) {}\n"
                          "Define Pass 'S' Using Canvas None Viewport(0,0,%50,%50) {}\n"),
            0);
  EXPECT_EQ(script->Resize(1920, 1080), 0);
  // 1080 * 50 / 100 = 540, while the width of 100 does not depend on the screen.
  EXPECT_EQ(script->FindSurface("Half")->iHeight, 540);
  EXPECT_EQ(script->FindSurface("Half")->iWidth, 100);
  float fViewport[4];
  script->FindPass("A")->GetViewport(fViewport);
  // The viewport now covers the whole resized surface, 100 x 540. The written %50 is not applied
  // again, or this would be 50.
  EXPECT_EQ(fViewport[2], 100.0f);
  EXPECT_EQ(fViewport[3], 540.0f);
  script->FindPass("B")->GetViewport(fViewport);
  EXPECT_EQ(fViewport[2], 32.0f);  // nothing of its canvas follows the screen
  script->FindPass("S")->GetViewport(fViewport);
  // Without a canvas the pass follows the screen, so its viewport becomes the full new size and
  // not half of it.
  EXPECT_EQ(fViewport[2], 1920.0f);
  EXPECT_EQ(fViewport[3], 1080.0f);
}

TEST(SceneScriptTest, WrittenScriptsReadBackTheSame) {
  // Covers most of the optional words at once, among them a layer with two calls, a shared layer,
  // a disabled layer and an empty disabled pass.
  const char* const kText =
      "Define Surface 'C' Format 'ARGB8' Width %50 Height %50 MinFilter 'Nearest' Clamp 'False' Linear\n"
      "Define Surface 'D' Format 'DEPTH24' Width %50 Height %50\n"
      "Define Canvas 'K' Colour 'C' NoResolve Depth 'D'\n"
      "Define Pass 'Shadow' Code 'SHDW' Using Canvas 'K' Opaque Clear Colour(255,128,0,255) Clear Depth {'L'}\n"
      "Define Pass 'Main' Using Canvas None Transparent Compositable Shadow From 'Shadow' {\n"
      "  Disabled Sort(BackToFront,FrontToBack) DRMarker 3 'A' Call Function 'f'('x y') Call Function 'g'\n"
      "  Shared 'Global'\n}\n"
      "Define Pass 'Empty' Using Canvas None Disabled {}\n";
  SceneScriptHolder first(1280, 720);
  first->RegisterFunction(&SceneScriptTestFunction, "f");
  first->RegisterFunction(&SceneScriptTestFunction, "g");
  ASSERT_EQ(first->Parse(kText), 0);
  std::string strWritten;
  first->Write(strWritten);
  // A second script with the same functions registered, so that the written text meets the same
  // conditions as the original one.
  SceneScriptHolder second(1280, 720);
  second->RegisterFunction(&SceneScriptTestFunction, "f");
  second->RegisterFunction(&SceneScriptTestFunction, "g");
  ASSERT_EQ(second->Parse(strWritten.c_str()), 0) << strWritten;
  std::string strAgain;
  // The written text is compared with a second writing of it and not with the source, whose layout
  // need not survive. Write appends to its parameter and also gives the text back.
  EXPECT_EQ(second->Write(strAgain), strWritten);
  EXPECT_NE(strWritten.find("Call Function 'f'('x y')"), std::string::npos);
  EXPECT_NE(strWritten.find("Using Canvas None "), std::string::npos);
  EXPECT_NE(strWritten.find("{}"), std::string::npos);
  ASSERT_EQ(second->GetNumLayers(), first->GetNumLayers());
  // Equal texts alone would not reveal an option that the first writing lost, since the second
  // could not write it either. The checks from here on compare with the source.
  const SceneLayer* pA = second->FindLayer("Main:A");
  ASSERT_NE(pA, nullptr);
  EXPECT_FALSE(pA->IsEnabled());
  EXPECT_EQ(pA->GetDRMarker(), 3);
  EXPECT_EQ(pA->GetCallbackArgument(0), "x y");
  EXPECT_EQ(second->FindPass("Shadow")->GetCode(), ScenePass::MakeCode("SHDW"));
  EXPECT_FALSE(second->FindPass("Empty")->IsEnabled());
  EXPECT_FALSE(second->FindSurface("C")->bClamp);
}

TEST(SceneScriptTest, PassesKeepLayerListsAndTheScriptItsCount) {
  ScenePass pass;
  // The same layer may be listed twice. Removing 9 leaves 4 and 4, and removing 42, which was
  // never added, changes nothing.
  pass.AddLayer(4);
  pass.AddLayer(9);
  pass.AddLayer(4);
  pass.RemoveLayer(9);
  pass.RemoveLayer(42);
  ASSERT_EQ(pass.GetNumLayers(), 2u);
  EXPECT_EQ(pass.GetLayer(1), 4);
  SceneScriptAssertCatcher catcher;
  // Two layers remain, so index 2 is outside: the call gives -1 and raises an assertion.
  EXPECT_EQ(pass.GetLayer(2), -1);
  EXPECT_TRUE(catcher.Saw("__n < size()"));
  // Held by a bare pointer and not by the holder, because the counts returned by AddRef and
  // Release are what is tested.
  auto* pScript = new SceneScript(10, 10);
  EXPECT_EQ(pScript->AddRef(), 1u);
  void* pOut = &pass;
  EXPECT_EQ(pScript->QueryInterface(IID_IXUnknown, &pOut), E_NOTIMPL);
  EXPECT_EQ(pScript->Release(), 0u);
  // The catcher is still installed here, so an assertion about the count during the final Release
  // would have been recorded.
  EXPECT_FALSE(catcher.Saw("m_uRefs == 0"));
}
