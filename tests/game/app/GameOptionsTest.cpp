/*
 * Checks the option store through its typed getters and setters, through merged script text and
 * through the command-line parser that writes into it. The store is static state shared by all
 * these tests, so Create has to come before any use and Release after it. Command-line tests hand
 * texts to ParseArgument, then read the outcome from the store or from the parser object's own
 * accessors. A refused or missing option shows in two ways: the result code is not S_OK, and the
 * output variable keeps the value it had before the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/app/GameCommandLineOptions.h"
#include "game/app/GameOptions.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

namespace {

class GameOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { GameOptions::Create(); }
  void TearDown() override { GameOptions::Release(); }
  // Returns the parsed tree without checking it, so the caller must test for null before merging.
  static QebPtr<QebScript::Datum> ParseText(const char* pszText) {
    return QebScript::Datum::Parse("test", pszText, pszText + std::strlen(pszText));
  }
};

TEST_F(GameOptionsTest, TypedGettersAndSetters) {
  GameOptions::SetBool("NoSound", true);
  // A dotted name is a path through nested nodes. Neither Camera nor Zoom exists yet, so the
  // setter has to make them for the read below to succeed.
  GameOptions::SetInt("Camera.Zoom.Level", -3);
  GameOptions::SetUint("DemoEvent", 2);
  GameOptions::SetFloat("WorldGravity", 0.25f);
  bool b = false;
  int32_t i = 0;
  uint32_t u = 0;
  float f = 0.0f;
  // The question mark is not part of the name: the option was stored as NoSound and is found with
  // the mark in front.
  EXPECT_EQ(GameOptions::GetBool("?NoSound", b), S_OK);
  EXPECT_TRUE(b);
  EXPECT_EQ(GameOptions::GetInt("Camera.Zoom.Level", i), S_OK);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(GameOptions::GetUint("DemoEvent", u), S_OK);
  EXPECT_EQ(u, 2u);
  EXPECT_EQ(GameOptions::GetFloat("WorldGravity", f), S_OK);
  EXPECT_EQ(f, 0.25f);
  // Missing: failure, output untouched.
  i = 9;
  EXPECT_TRUE(FAILED(GameOptions::GetInt("?Missing", i)));
  EXPECT_EQ(i, 9);
  GameOptions::Release();
  b = true;
  // Without a store the getter answers S_FALSE, which counts as a success code. A caller that
  // tests only with FAILED would not notice that nothing was read; comparing with S_OK does.
  EXPECT_EQ(GameOptions::GetBool("NoSound", b), S_FALSE);
  EXPECT_TRUE(b);
}

TEST_F(GameOptionsTest, LoadReplacesTopLevelKeysOnly) {
  GameOptions::SetBool("NoSound", true);
  GameOptions::SetBool("NoMusic", true);
  GameOptions::SetFloat("Camera.Shake", 2.0f);
  QebPtr<QebScript::Datum> pFile = ParseText(
      "GameOptions = { NoSound = false; Camera = { Zoom = 3; } ActiveKeysColour = { x = 1; y = 2; z = 3; } "
      "}");
  ASSERT_TRUE(pFile);
  // The count is read just before the merge, which must raise it by one in total although the text
  // holds three top-level keys.
  const uint32_t uBefore = GameOptions::GetChangeCount();
  GameOptions::Merge(pFile);
  EXPECT_EQ(GameOptions::GetChangeCount(), uBefore + 1);
  // Both variables start as the opposite of what is expected, so a getter that writes nothing
  // fails the checks.
  bool bSound = true, bMusic = false;
  GameOptions::GetBool("NoSound", bSound);
  GameOptions::GetBool("NoMusic", bMusic);
  EXPECT_FALSE(bSound);  // the file's value wins
  EXPECT_TRUE(bMusic);   // untouched key survives
  float fShake = 0.0f;
  EXPECT_TRUE(FAILED(GameOptions::GetFloat("Camera.Shake", fShake)));  // the whole Camera entry was replaced
  float afColour[3] = {};
  EXPECT_EQ(GameOptions::GetVector3("ActiveKeysColour", afColour), S_OK);
  // The named fields x, y and z fill elements 0, 1 and 2, so z = 3 is found in the last one.
  EXPECT_EQ(afColour[2], 3.0f);
}

TEST_F(GameOptionsTest, RandomSeedAndAutoBake) {
  // With no RandomSeed option the seed comes from the argument: 0x7FFE is returned as it is, while
  // 0x7FFF gives 0.
  EXPECT_EQ(GameOptions::GetRandomSeed(0x7FFF), 0u);
  EXPECT_EQ(GameOptions::GetRandomSeed(0x7FFE), 0x7FFEu);
  GameOptions::SetUint("RandomSeed", 40000);
  // A stored seed wins over the argument and is not limited to the argument's range: 40000 lies
  // above 0x7FFF and comes back whole.
  EXPECT_EQ(GameOptions::GetRandomSeed(5), 40000u);
  EXPECT_TRUE(GameOptions::GetAutoBakeWorld());
  GameOptions::SetText("LoadLandscapeOverride", "x");
  EXPECT_FALSE(GameOptions::GetAutoBakeWorld());
}

TEST_F(GameOptionsTest, CommandLineOptions) {
  // The handler below captures nothing, so it can reach this text only because it is static. A
  // static keeps its content when the test is repeated in one process, hence the clear.
  static std::string s_Engine;
  s_Engine.clear();
  GameCommandLineOptions options;
  // The handler has to be set before the first argument is parsed, or the early options would be
  // absent from the recorded text.
  options.SetEngineHandler([](const char* pszName, const char* pszValue) {
    s_Engine += std::string(pszName) + "=" + pszValue + ";";
  });
  for (const char* pszArg :
       {"/NOMOVIES", "/SHOWMOVIES", "/ShadowQuality:Ultra", "/ShadowQuality:low", "/AmbientOcclusion:yes",
        "/LOCALE:GB", "/nosound", "/W:800", "/AA:fxaa", "+connect_lobby", "123456789012",
        "/ReplayRecord:matches/first", "/REPLAYPLAYBACK:old", "/replayfolder:/tmp/replays:x"}) {
    // One parser object takes all the arguments in order, because some depend on earlier ones: a
    // repeated option overrides its first value, and the bare number is the value of the
    // +connect_lobby before it.
    options.ParseArgument(pszArg);
  }
  uint32_t uMovies = 9;
  GameOptions::GetUint("ShowMovies", uMovies);
  EXPECT_EQ(uMovies, 1u);  // the later one wins
  EXPECT_EQ(options.GetGraphics().m_ShadowQuality, 1);
  ASSERT_EQ(options.GetShaderDefines().size(), 2u);  // replaced, not repeated
  EXPECT_EQ(options.GetShaderDefines()[0], "-DSHADOW_QUALITY=1");
  EXPECT_EQ(options.GetShaderDefines()[1], "-DAMBIENT_OCCLUSION=0");
  // The text "yes" does not switch the effect on: the flag is false and the matching define
  // carries 0.
  EXPECT_FALSE(options.GetGraphics().m_AmbientOcclusion);
  EXPECT_EQ(options.GetRegion(), 0);
  bool bNoSound = false;
  GameOptions::GetBool("NoSound", bNoSound);
  EXPECT_TRUE(bNoSound);
  EXPECT_EQ(options.GetGraphics().m_AntiAliasing, 1);
  // The lobby number needs more than 32 bits, so this also shows that it is not cut short.
  EXPECT_EQ(options.GetLobbyId(), 123456789012ull);
  // The replay options name their files and folder as given.
  for (const auto& [pszKey, pszValue] :
       {std::pair{"ReplayRecord", "matches/first"}, std::pair{"ReplayPlayback", "old"},
        std::pair{"ReplayFolder", "/tmp/replays:x"}}) {
    // The folder's value has a colon of its own, so only the first colon may separate name and
    // value: /replayfolder:/tmp/replays:x must give /tmp/replays:x.
    XString strValue;
    EXPECT_EQ(GameOptions::GetText(pszKey, strValue), S_OK) << pszKey;
    EXPECT_STREQ(strValue.c_str(), pszValue);
  }
  // Continuing options reach the engine too; stopping ones do not.
  EXPECT_EQ(s_Engine, "/ShadowQuality=Ultra;/ShadowQuality=low;/AmbientOcclusion=yes;/W=800;/AA=fxaa;");
}

// A fixed placement seed is a whole number below 2^32; anything else leaves
// the option unset (the clock seeds the match) and a later good value wins.
TEST_F(GameOptionsTest, APlacementSeedIsAWholeNumberBelowTwoToThe32) {
  // The rows lie on both sides of the limit: 4294967295 is the largest 32-bit value, and
  // 4294967296 must be refused rather than wrap to 0. The twenty nines do not fit even 64 bits. In
  // refused rows uSeed is not used.
  const struct {
    const char* pszValue;
    bool bSet;
    uint32_t uSeed;
  } kCases[] = {
      {"961", true, 961u},         {"0", true, 0u},        {"4294967295", true, 4294967295u},
      {"4294967296", false, 0u},   {"-1", false, 0u},      {"12ab", false, 0u},
      {"", false, 0u},             {" 7", false, 0u},      {"99999999999999999999", false, 0u},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.pszValue);
    // SetUp has already created a store, so it is released first. A new one for each row keeps an
    // accepted seed from showing up in a later refused row.
    GameOptions::Release();
    GameOptions::Create();
    GameCommandLineOptions options;
    options.ParseArgument((std::string("/PLACEMENTSEED:") + k.pszValue).c_str());
    // No row holds 12345, so finding it afterwards proves that the getter wrote nothing.
    uint32_t uSeed = 12345;
    EXPECT_EQ(GameOptions::GetUint("PlacementSeed", uSeed) == S_OK, k.bSet);
    EXPECT_EQ(uSeed, k.bSet ? k.uSeed : 12345u);
  }
  // The last row above was refused in a new store, so the 5 read below can only come from these
  // two arguments.
  GameCommandLineOptions options;
  options.ParseArgument("/placementseed:5");
  options.ParseArgument("/PLACEMENTSEED:x");
  uint32_t uSeed = 0;
  ASSERT_EQ(GameOptions::GetUint("PlacementSeed", uSeed), S_OK);
  EXPECT_EQ(uSeed, 5u);
}

// A whole-number option's value as each text gives it on the command line
// ("/NAME:text"): set to the value, or not set at all.
struct NumberOptionCase {
  const char* pszValue;
  bool bSet;
  uint32_t uValue;
};
// Runs each row against a new store and a new parser. pszArg is the option as typed, with its
// slash, and pszOption is the name it is stored under.
void ExpectNumberOptionParsed(const char* pszArg, const char* pszOption,
                              const std::vector<NumberOptionCase>& cases) {
  for (const NumberOptionCase& k : cases) {
    SCOPED_TRACE(std::string(pszArg) + ":" + k.pszValue);
    GameOptions::Release();
    GameOptions::Create();
    GameCommandLineOptions options;
    options.ParseArgument((std::string(pszArg) + ":" + k.pszValue).c_str());
    // Refused rows list 0 as their value because the output starts at 0 and stays so. For an
    // accepted "0" the number proves nothing, and the result code alone makes the difference.
    uint32_t uValue = 0;
    EXPECT_EQ(GameOptions::GetUint(pszOption, uValue) == S_OK, k.bSet);
    EXPECT_EQ(uValue, k.uValue);
  }
}

// The forced desync's turn counts from 1: a turn 0, a sign, a fraction or a
// number past the bound forces nothing.
TEST_F(GameOptionsTest, AForcedDesyncNamesATurnFromOneTo100000) {
  // The last row is 2^64 + 1. Wrapped to 64 bits it would become 1, a turn within the range, so
  // the parser has to notice the overflow itself.
  ExpectNumberOptionParsed("/NETFORCEDESYNC", "NetForceDesyncTurn",
                           {{"3", true, 3u},
                            {"100000", true, 100000u},
                            {"0", false, 0u},
                            {"100001", false, 0u},
                            {"-2", false, 0u},
                            {"+2", false, 0u},
                            {"2.5", false, 0u},
                            {"", false, 0u},
                            {"18446744073709551617", false, 0u}});
}

// The microphone mode given on the command line is one digit from 0 to 5;
// anything else sets none (the saved mode stays in use).
TEST_F(GameOptionsTest, AGivenMicrophoneModeIsOneDigitFromZeroToFive) {
  // "33" and "3x" both begin with a valid digit, so they show that the whole text is judged and
  // not just its first character.
  ExpectNumberOptionParsed("/MICMODE", "MicMode",
                           {{"0", true, 0u},
                            {"3", true, 3u},
                            {"5", true, 5u},
                            {"6", false, 0u},
                            {"33", false, 0u},
                            {"-1", false, 0u},
                            {"", false, 0u},
                            {"3x", false, 0u},
                            {"a", false, 0u}});
}

}  // namespace

namespace {

// This test does not use the fixture, so it creates and releases the store itself.
TEST(GameOptionsLoadTest, UnreadableFileIsReportedAndChangesNothing) {
  GameOptions::Create();
  GameOptions::SetBool("NoSound", true);
  QebAssertCapture capture;
  EXPECT_FALSE(GameOptions::Load("/nonexistent/GameOptions.txt"));
  EXPECT_TRUE(capture.HasExpression("Probably syntax error in options"));
  bool bNoSound = false;
  GameOptions::GetBool("NoSound", bNoSound);
  EXPECT_TRUE(bNoSound);
  GameOptions::Release();
}

}  // namespace

namespace {

// The development-service switch: off without the option, on with it in
// any letter case.
TEST(GameCommandLineDevServerTest, TheOptionInAnyCaseSetsTheSwitch) {
  // The parser writes options such as NoSound into the store, so the store has to exist here too.
  GameOptions::Create();
  {
    GameCommandLineOptions options;
    options.ParseArgument("/NOSOUND");
    EXPECT_FALSE(options.UsesDevServer());
  }
  for (const char* pszArg : {"/DEVSERVER", "/devserver", "/DevServer"}) {
    // A new parser for each spelling, so that a switch set by one cannot pass the check for the
    // next.
    GameCommandLineOptions options;
    options.ParseArgument(pszArg);
    EXPECT_TRUE(options.UsesDevServer()) << pszArg;
  }
  GameOptions::Release();
}

}  // namespace
