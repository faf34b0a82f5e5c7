// Creature speech in a headless round with the match's sound manager and the
// game's own speech banks: each line is asked for from the speech bank of
// the speaking creature's team, the sound manager plays it from that bank's
// group, and two runs say and play the same lines on the same ticks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "tests/game/match/MatchFlowHarness.h"

namespace {

using namespace matchflow_test;

std::vector<std::string>& ZarnSpeechRoundPlayed() {
  static std::vector<std::string> played;
  return played;
}

// The null audio output reports every sound it cannot make: the speech the
// sound manager tries to play is read from there.
void ZarnSpeechRoundSink(uint32_t, const char* pszText) {
  const std::string strText = pszText != nullptr ? pszText : "";
  const size_t uAt = strText.find("SoundID: ");
  if (uAt == std::string::npos) return;
  const size_t uEnd = strText.find(" - BankID", uAt);
  ZarnSpeechRoundPlayed().push_back(
      strText.substr(uAt + 9, uEnd == std::string::npos ? std::string::npos : uEnd - uAt - 9));
}

struct SpeechRun {
  MatchRun run;
  std::vector<std::string> lines;  // "tick creature kind@bank"
  std::vector<std::string> played;
  uint32_t uWrongBank = 0;
};

SpeechRun RunWithSpeech() {
  SpecOptions o;
  o.uTurnTimeSecs = 20;  // long enough for the hurry-up lines
  BuildMatchSpec(o);
  MatchSpecDebug::BeginHack();
  MatchSpec::SetTeamSpeechBank(0, "ClassicFemale");
  MatchSpec::SetTeamSpeechBank(1, "Speech.English");  // no such bank: "ClassicMale" serves it
  MatchSpecDebug::EndHack();
  FlowHarness harness;
  QebPtr<ResourceGroupMan> pGroups(new ResourceGroupMan);
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  EXPECT_NE(pszSource, nullptr);
  if (pszSource != nullptr)
    pGroups->ReadResourceGroupFile((std::string(pszSource) + "/data/Scripts/").c_str(), "Speech.txt");
  QebPtr<SoundResourceMan> pResources(new SoundResourceMan);
  QebPtr<SoundMan> pSoundMan(new SoundMan);
  pSoundMan->Suspend();
  harness.GetRoot()->AddChild(pSoundMan.Get());

  ZarnSpeechRoundPlayed().clear();
  const QebDebugPrintfSink pfnPrevious = QebSetDebugPrintfSink(&ZarnSpeechRoundSink);
  SpeechRun out;
  auto onTick = [&](uint32_t uTick) {
    ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance();
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    if (pSpeech == nullptr || pZarns == nullptr) return;
    ZarnSpeechMan::Line line;
    while (pSpeech->TakeLine(line)) {
      out.lines.push_back(std::to_string(uTick) + " " + std::to_string(line.m_Zarn) + " " + line.m_Kind +
                          "@" + line.m_Bank);
      const int32_t iTeam = pZarns->GetZarn(line.m_Zarn)->m_Team;
      if (line.m_Bank != (iTeam == 0 ? "ClassicFemale" : "Speech.English")) ++out.uWrongBank;
    }
  };
  out.run = RunMatch(harness, 60 * 60 * 3, true, onTick);
  QebSetDebugPrintfSink(pfnPrevious);
  out.played = ZarnSpeechRoundPlayed();
  TaskMan::RemoveAllChildren(harness.GetRoot());
  return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x.find(s) != std::string::npos) return true;
  return false;
}

TEST(ZarnSpeechRoundTest, CreaturesSpeakFromTheirTeamsBankAndTwoRunsAgree) {
  QebAssertCapture asserts;
  const SpeechRun first = RunWithSpeech();
  ASSERT_TRUE(first.run.bDead);
  EXPECT_EQ(first.uWrongBank, 0u);
  // Both teams had turns and said their turn's lines.
  EXPECT_TRUE(Contains(first.lines, "TurnStart@ClassicFemale"));
  EXPECT_TRUE(Contains(first.lines, "TurnStart@Speech.English"));
  EXPECT_TRUE(Contains(first.lines, "ShortOnTime@"));
  // The sound manager played them from the banks' groups.
  EXPECT_TRUE(Contains(first.played, "Speech/ClassicFemale/TurnStart"));
  EXPECT_TRUE(Contains(first.played, "Speech/ClassicMale/TurnStart"));
  for (const std::string& s : first.played) EXPECT_EQ(s.rfind("Speech/Classic", 0), 0u) << s;
  EXPECT_FALSE(asserts.HasExpression("XSUCCEEDED(hRes)"));

  const SpeechRun second = RunWithSpeech();
  EXPECT_EQ(first.lines, second.lines);
  EXPECT_EQ(first.played, second.played);
  ASSERT_EQ(first.run.checksums.size(), second.run.checksums.size());
  for (size_t i = 0; i < first.run.checksums.size(); ++i)
    ASSERT_EQ(first.run.checksums[i], second.run.checksums[i]) << "tick " << i;
}

}  // namespace
