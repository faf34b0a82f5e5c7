// Our event project's reader: the events, groups, cues and reverbs of a good
// project, and a clear refusal (naming the field) of anything else.
#include "qeb/xsound/XAudioProject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The size travels with the pointer, so an empty string reaches the reader as zero bytes and the
// 100000 brackets further down arrive whole. The error text comes back through the caller's
// string.
bool Parse(XAudioProject& project, const std::string& strText, std::string& strError) {
  return project.Parse(strText.data(), strText.size(), strError);
}

TEST(XAudioProjectTest, AGoodProjectGivesItsEventsGroupsCuesAndReverbs) {
  const std::string strText = R"({"project": "Zarns", "events": [
      {"path": "Zarns/Weapons/Equip"},
      {"path": "Zarns/Ambience/Surf", "loop": true, "category": 3, "3d": false},
      {"path": "Zarns/Speech/Hi", "variations": ["a.wav", "b\\c.wav"], "length": 900,
       "parameters": [{"name": "Pitch", "min": -1, "max": 1}]},
      {"path": "Other/Thing", "file": "x/./y.wav"}],
    "groups": [{"path": "Zarns"}, {"path": "Zarns/Speech", "LipSync": true, "events": ["Other/Thing"]}],
    "music": [{"id": 3, "file": "Music/Theme.wav"}],
    "reverbs": {"Building": "STONEROOM"}})";
  XAudioProject project;
  std::string strError;
  // This has to stop the test on failure, because pSurf, pHi and several later lookups are
  // dereferenced without a null check of their own.
  ASSERT_TRUE(Parse(project, strText, strError)) << strError;
  EXPECT_EQ(project.GetName(), "Zarns");
  const XAudioEventDef* pEquip = project.FindEvent("Zarns/Weapons/Equip");
  ASSERT_NE(pEquip, nullptr);
  EXPECT_TRUE(pEquip->m_Files.empty()) << "the path's own file";
  // Equip gives nothing but its path, so this line and the next pin the defaults: category 1 and
  // 3D on. Surf overrides both.
  EXPECT_EQ(pEquip->m_uCategory, 1u);
  EXPECT_TRUE(pEquip->m_b3D);
  const XAudioEventDef* pSurf = project.FindEvent("Zarns/Ambience/Surf");
  EXPECT_TRUE(pSurf->m_bLoop);
  EXPECT_FALSE(pSurf->m_b3D);
  EXPECT_EQ(pSurf->m_uCategory, 3u);
  const XAudioEventDef* pHi = project.FindEvent("Zarns/Speech/Hi");
  // In the raw string, "b\\c.wav" is JSON for a single backslash, which the reader turns into a
  // forward slash. The order of the variations is kept.
  ASSERT_EQ(pHi->m_Files, (std::vector<std::string>{"a.wav", "b/c.wav"}));
  EXPECT_EQ(pHi->m_iLengthMs, 900);
  // Variations bring their "MultiSelect" over [0, count].
  ASSERT_EQ(pHi->m_Parameters.size(), 2u);
  // Index 1, because the declared "Pitch" comes first and the added parameter follows it. With two
  // variations its maximum is 2.
  EXPECT_EQ(pHi->m_Parameters[1].m_Name, "MultiSelect");
  EXPECT_EQ(pHi->m_Parameters[1].m_fMax, 2.0f);
  // The "." segment is dropped from the stored path: "x/./y.wav" becomes "x/y.wav".
  EXPECT_EQ(project.FindEvent("Other/Thing")->m_Files, std::vector<std::string>{"x/y.wav"});
  // The deepest group below which an event lies holds it; a listed event
  // belongs to its list's group.
  EXPECT_EQ(project.FindEvent("Zarns/Speech/Hi")->m_iGroup, project.FindGroupIndex("Zarns/Speech"));
  EXPECT_EQ(project.FindEvent("Zarns/Weapons/Equip")->m_iGroup, project.FindGroupIndex("Zarns"));
  // No group path lies above "Other/Thing", so its group can come only from the "events" list of
  // Zarns/Speech.
  EXPECT_EQ(project.FindEvent("Other/Thing")->m_iGroup, project.FindGroupIndex("Zarns/Speech"));
  EXPECT_TRUE(project.FindGroup("Zarns/Speech")->m_bLipSync);
  // One event is here by its path (Zarns/Speech/Hi) and one by the list (Other/Thing).
  EXPECT_EQ(project.GetGroupEvents(project.FindGroupIndex("Zarns/Speech")).size(), 2u);
  ASSERT_NE(project.FindCue(3), nullptr);
  EXPECT_EQ(*project.FindCue(3), "Music/Theme.wav");
  EXPECT_EQ(project.FindCue(4), nullptr);
  ASSERT_NE(project.FindReverb("Building"), nullptr);
  EXPECT_EQ(*project.FindReverb("Building"), "STONEROOM");
  EXPECT_EQ(project.FindReverb("Cave"), nullptr);
  EXPECT_EQ(project.FindEvent(nullptr), nullptr);
}

TEST(XAudioProjectTest, AnythingElseIsRefusedNamingWhatIsWrong) {
  // pszSays is looked for as a substring, so a row may leave out the leading part of the message,
  // such as "events[0] (a).".
  struct Row {
    const char* pszText;
    const char* pszSays;
  };
  const Row kRows[] = {
      {"", "it is empty"},
      {"{", "it is not JSON"},
      {"[]", "it is not a JSON object"},
      {R"({"events": []})", "project is not a text"},
      {R"({"project": "Z"})", "events is not a list"},
      {R"({"project": "Z", "events": [{"path": ""}]})", "events[0].path is empty"},
      {R"({"project": "Z", "events": [{"path": "a", "category": 10}]})", "events[0] (a).category is out of range"},
      {R"({"project": "Z", "events": [{"path": "a", "category": 1.5}]})", "category is not a whole number"},
      {R"({"project": "Z", "events": [{"path": "a", "file": "../x.wav"}]})", "is not a file below the media folder"},
      {R"({"project": "Z", "events": [{"path": "a", "file": "/etc/x.wav"}]})", "is not a file below the media folder"},
      {R"({"project": "Z", "events": [{"path": "a", "file": "x", "variations": ["y"]}]})", "both a file and variations"},
      {R"({"project": "Z", "events": [{"path": "a"}, {"path": "a"}]})", "the event a is named twice"},
      {R"({"project": "Z", "events": [{"path": "a", "loop": 1}]})", "events[0] (a).loop is not true or false"},
      {R"({"project": "Z", "events": [{"path": "a", "parameters": [{"name": "p", "min": 2, "max": 1}]}]})",
       "parameters[0].max is out of range"},
      {R"({"project": "Z", "events": [], "groups": [{"path": "g", "events": ["nope"]}]})",
       "lists the event nope the project does not have"},
      {R"({"project": "Z", "events": [], "groups": [{"path": "g"}, {"path": "g"}]})", "the group g is named twice"},
      {R"({"project": "Z", "events": [], "music": [{"id": -1, "file": "m.wav"}]})", "music[0].id is out of range"},
      {R"({"project": "Z", "events": [], "reverbs": {"Hall": 3}})", "reverbs.Hall is not a text"},
      {R"({"project": "Z", "project": "Y", "events": []})", "it is not JSON"},
  };
  // Each row gets a fresh project and error text, so neither an event nor a message can carry over
  // from the row before.
  for (const Row& row : kRows) {
    XAudioProject project;
    std::string strError;
    EXPECT_FALSE(Parse(project, row.pszText, strError)) << row.pszText;
    EXPECT_NE(strError.find(row.pszSays), std::string::npos) << row.pszText << " says " << strError;
    // A refusal leaves no partial result. In the row that names "a" twice the first event is good
    // by itself, yet the count is still 0.
    EXPECT_EQ(project.GetEventCount(), 0u);
  }
  // Nested too deeply for the reader: refused, not a crash.
  XAudioProject project;
  std::string strError;
  EXPECT_FALSE(Parse(project, std::string(100000, '['), strError));
  // strError still belongs to the Parse call above. The exact comparison below shows that Load
  // replaces that text and does not append to it.
  EXPECT_FALSE(project.Load("/nonexistent/Zarns.fev", strError));
  EXPECT_EQ(strError, "not found");
}

}  // namespace
