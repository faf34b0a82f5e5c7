// The program as `zarns` runs it, on a flow that goes straight to an
// options scene holding a list of teams, a drop-down of schemes and a
// selector of turn times. The test's data callbacks (a harness: the shipped
// data binds no such fields yet) fill the three value stores and hear the
// commits; the navigation codes of down, accept and right reach the items
// through the UI's own dispatcher and focus, frame by frame, in the running
// program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DDropDown.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_PCSelector.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Filter.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "tests/shell/FrontEndDrive.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// Start -> Options.
const char* const kOptionsFlow = R"({"system": {"version": 1.0, "loopMax": 2}, "list": {
      "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
            "m_LinkName": "Options", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425544}}}},
      "1": {"m_id": 655425544, "m_Name": "Options", "m_MenuFilename": "TestOptions.scn", "m_MusicName": "None"}}})";

// The fields of the harness: three tables and what each commit writes.
constexpr uint16_t kTeams = 3001, kTeamChosen = 3002, kSchemes = 3003, kSchemeChosen = 3004, kTurnTimes = 3005,
                   kTurnTimeShown = 3006;

uint32_t Field(uint16_t u) { return XID(cNDS_System::kFieldType, u).ToU32(); }

// A row template, the list, the drop-down with its header template, and the
// selector.
std::string OptionsScene() {
  const auto item = [](uint32_t uType, uint32_t uIndex, const char* pszName, float fX, float fY, float fW, float fH,
                       const std::string& strBlocks) {
    char sz[512];
    std::snprintf(sz, sizeof(sz),
                  R"("%u": {"general": {"m_id": %u, "m_ParentID": 0, "m_Name": "%s",
                    "m_Rect": {"x": %g, "y": %g, "w": %g, "h": %g}, "m_Scale": {"x": 1, "y": 1, "z": 1}},
                    "flags": {"m_bActive": true, "m_bParentActive": true, "m_bFocusable": true, "m_bClickable": true})",
                  uIndex, (uType << 16) | uIndex, pszName, fX, fY, fW, fH);
    return std::string(sz) + strBlocks + "}";
  };
  const auto nds = [](uint32_t uField) {
    return R"(, "nds": {"m_NDSID": {"m_FieldID": )" + std::to_string(uField) + "}}";
  };
  const std::string strRow = std::to_string((7002u << 16) | 2u);
  const std::string strCurrent = std::to_string((7002u << 16) | 3u);
  std::string s = R"({"scene": {"m_filename": "TestOptions.scn", "loopMax": 7, "list": {)";
  s += item(7002, 2, "ROW", 600, 300, 400, 40, "") + ",";
  s += item(7002, 3, "CURRENT", 600, 300, 400, 40, "") + ",";
  s += item(7016, 4, "LST_Teams", 400, 300, 400, 160,
            nds(Field(kTeams)) + R"(, "List": {"m_TemplateID": )" + strRow +
                R"(, "m_NDSLocalFieldID": )" + std::to_string(Field(kTeamChosen)) + "}") +
       ",";
  s += item(7018, 5, "DRP_Scheme", 1000, 300, 400, 190,
            nds(Field(kSchemes)) + R"(, "List": {"m_TemplateID": )" + strRow + R"(, "m_NDSLocalFieldID": )" +
                std::to_string(Field(kSchemeChosen)) + R"(}, "DropDown": {"m_CurrentTemplateID": )" + strCurrent +
                "}") +
       ",";
  s += item(7010, 6, "SEL_TurnTime", 1500, 300, 300, 40,
            nds(Field(kTurnTimes)) + R"(, "selbox": {"m_LocalFieldID": )" + std::to_string(Field(kTurnTimeShown)) +
                "}");
  s += R"(}}, "system": {"title": "ZEZuzodo Scene", "version": 1.0, "filename": "TestOptions.scn"}})";
  return s;
}

struct OptionsWatch {
  std::vector<std::string> lines;  // what the data callbacks heard
  int iStep = 0;
  int iWait = 0;
  bool bExitAsked = false;
};
OptionsWatch g_Watch;

int Fill(cNDS_Query* pQuery, int32_t n) {
  if (!pQuery || !pQuery->m_pStore || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (!pList->Allocate(n)) return 0;
  for (int32_t i = 1; i <= n; ++i) pList->Add(XID(13001, static_cast<uint16_t>(i)));
  return pList->GetCount();
}
int Teams(cNDS_Query* pQuery) { return Fill(pQuery, 6); }
int Schemes(cNDS_Query* pQuery) { return Fill(pQuery, 4); }
int TurnTimes(cNDS_Query* pQuery) { return Fill(pQuery, 5); }
int Heard(cNDS_Query* pQuery, const char* pszWhat) {
  if (!pQuery) return 0;
  const bool bWrite = (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0;
  g_Watch.lines.push_back(std::string(pszWhat) + (bWrite ? " chosen " : " shown ") +
                          std::to_string(pQuery->m_ContextID.GetIndex()));
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = (std::to_string(30 + 15 * pQuery->m_Index) + " s").c_str();
  return 1;
}
int TeamChosen(cNDS_Query* pQuery) { return Heard(pQuery, "team"); }
int SchemeChosen(cNDS_Query* pQuery) { return Heard(pQuery, "scheme"); }
int TurnTimeShown(cNDS_Query* pQuery) { return Heard(pQuery, "turn time"); }

void Install() {
  cNDS_System& db = cVI2_2DSystem::GetInstance()->GetDataSystem();
  struct Entry {
    uint16_t uField;
    int (*pfn)(cNDS_Query*);
    bool bTable;
  };
  for (const Entry& e : {Entry{kTeams, &Teams, true}, Entry{kTeamChosen, &TeamChosen, false},
                         Entry{kSchemes, &Schemes, true}, Entry{kSchemeChosen, &SchemeChosen, false},
                         Entry{kTurnTimes, &TurnTimes, true}, Entry{kTurnTimeShown, &TurnTimeShown, false}}) {
    if (cNDS_Field* pField = db.AddField(e.uField)) {
      pField->m_bTable = e.bTable ? 1 : 0;
      pField->m_bString = e.bTable ? 0 : 1;
    }
    db.GetRegistry().RegisterCallback(e.pfn, static_cast<int32_t>(Field(e.uField)), 0);
  }
}

// The shell's quit query, asked once a frame: one step of the script a
// frame, each step waiting for what the one before it asked to be done.
bool DriveOptions() {
  OptionsWatch& w = g_Watch;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  cVI2_2DScene* pScene = pTop ? pTop->GetScene() : nullptr;
  auto* pList = pScene ? dynamic_cast<cVI2_2DList*>(pScene->FindItemByName("LST_Teams")) : nullptr;
  auto* pDrop = pScene ? dynamic_cast<cVI2_2DDropDown*>(pScene->FindItemByName("DRP_Scheme")) : nullptr;
  auto* pSel = pScene ? dynamic_cast<cVI2_PCSelector*>(pScene->FindItemByName("SEL_TurnTime")) : nullptr;
  if (!pList || !pDrop || !pSel || w.bExitAsked) return false;
  const auto focus = [&](cVI2_2DP* pItem) {
    pScene->SetFocusItem(pItem);
    return cVI2_2DSystem::GetInstance()->GetNavigation().GetFocusedItem() == pItem;
  };
  switch (w.iStep) {
    case 0:
      Install();
      pScene->SetStateFlag(cVI2_2DScene::kFlagDataRefresh);
      ++w.iStep;
      break;
    case 1:
      if (pList->AreRowsBuilt() && pDrop->GetCurrentClone() && pSel->GetNDSDataMaxElements() == 5 && focus(pList)) {
        shelltest::PressNavigation(4);   // down
        shelltest::PressNavigation(4);   // down
        shelltest::PressNavigation(11);  // accept: the third team
        ++w.iStep;
      }
      break;
    case 2:
      if (focus(pDrop)) {
        shelltest::PressNavigation(11);  // opens
        w.lines.push_back(std::string("drop-down ") + (pDrop->IsOpen() ? "open" : "closed") + " with " +
                          std::to_string(pDrop->GetRows().size()) + " rows");
        shelltest::PressNavigation(4);
        shelltest::PressNavigation(11);  // commits the second scheme
        w.lines.push_back(std::string("drop-down ") + (pDrop->IsOpen() ? "open" : "closed"));
        ++w.iStep;
      }
      break;
    case 3:
      if (focus(pSel)) {
        shelltest::PressNavigation(2);  // right: the second turn time
        shelltest::PressNavigation(2);  // right: the third
        ++w.iStep;
      }
      break;
    default:
      if (++w.iWait >= 10) {
        w.lines.push_back(std::string("selector shows ") + pSel->GetText().c_str());
        w.bExitAsked = true;
        if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
      }
      break;
  }
  return false;
}

[[noreturn]] void RunOptions(const char* pszOut) {
  g_Watch = OptionsWatch{};
  QtShell_App::SetQuitQuery(&DriveOptions);
  std::string strLog;
  const std::string strScene = OptionsScene();
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_front_end_lists", "120", kOptionsFlow, strLog, [&strScene](const std::filesystem::path& root) {
        std::ofstream(root / "UIData" / "menus" / "TestOptions.scn") << strScene;
        shelltest::KeepTheFrontEndUp(root, "120");
      });
  QtShell_App::SetQuitQuery(nullptr);
  // The items' own lines of each choice, from the program's log.
  std::string strChoices;
  for (size_t uAt = 0; uAt < strLog.size();) {
    size_t uEnd = strLog.find('\n', uAt);
    if (uEnd == std::string::npos) uEnd = strLog.size();
    const std::string strLine = strLog.substr(uAt, uEnd - uAt);
    for (const char* pszWho : {"List '", "Drop-down '", "Selector '"})
      if (const size_t uWho = strLine.find(pszWho); uWho != std::string::npos) {
        strChoices += (strChoices.empty() ? "" : "\n") + strLine.substr(uWho);
        break;
      }
    uAt = uEnd + 1;
  }
  shelltest::WriteRunLines(pszOut, g_Watch.lines, strLog, strChoices);
  std::fprintf(stderr, "FRONT-END-LISTS-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFrontEndListsTest, TheOptionsListDropDownAndSelectorCommitTheirChoicesInTheRunningProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "front_end_lists.txt";
  EXPECT_EXIT(RunOptions(pszOut), ::testing::ExitedWithCode(0), "FRONT-END-LISTS-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  EXPECT_TRUE(shelltest::HasLine(lines, "NO UNKNOWN NODE")) << strAll;
  // Down, down, accept on the list: the third team.
  EXPECT_TRUE(shelltest::HasLine(lines, "team chosen 3")) << strAll;
  // Accept opens the drop-down's rows (its 150-pixel frame holds 4 rows of
  // 40); down and accept commit the second scheme and close it.
  EXPECT_TRUE(shelltest::HasLine(lines, "drop-down open with 4 rows")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "scheme chosen 2")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "drop-down closed")) << strAll;
  // Right twice on the selector: the third turn time is asked for and shown.
  EXPECT_TRUE(shelltest::HasLine(lines, "turn time shown 3")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "selector shows 60 s")) << strAll;
  // The log says each choice and its field's answer, as the items made them.
  EXPECT_TRUE(shelltest::HasLine(lines, "List 'LST_Teams' commits element 2 (13001, 3) to field 3002, answered 1"))
      << strAll;
  EXPECT_TRUE(
      shelltest::HasLine(lines, "Drop-down 'DRP_Scheme' commits element 1 (13001, 2) to field 3004, answered 1"))
      << strAll;
  // Both presses of Right come in one frame: the selector asks its field
  // once, for where the two steps took it.
  EXPECT_TRUE(shelltest::HasLine(
      lines, "Selector 'SEL_TurnTime' steps to element 2 (13001, 3) of field 3006, answered 1: \"60 s\""))
      << strAll;
}

}  // namespace
