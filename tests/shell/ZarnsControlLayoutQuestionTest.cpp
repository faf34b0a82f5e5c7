// The first-time question of the pad layout, as `zarns` asks it: a new
// player's main menu leads, once it is on top, to the question, whose two
// layouts are chosen by the keys; the choice is the player's and is saved
// with the question marked answered, the main menu comes back and does not
// ask again, and the next start on that save stays on the main menu (its
// Options open at Enter, as on any start). In a window (the test's own X
// server) the question is as the golden picture
// tests/shell/golden/ControlLayoutQuestion.png shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr const char* kAsked = "UICB_Scene_Home: the first-time question of the pad layout is asked";
constexpr const char* kQuestionEntered = "Flow scene 'Control Layout' entered";
constexpr const char* kChosen = "List 'LT_ControlLayout' commits element 1 (13030, 2) to field 557, answered 1";
constexpr const char* kHomeBack = "Flow scene 'Front End' entered";
constexpr const char* kFileSaved = ": MainData is saved";

// Enter at the start screen; on the question (its cursor on the player's
// layout, the first) Escape does not leave it without a choice, Down
// reaches "Modern" and Enter chooses it.
constexpr const char* kAnswerModern =
    "# tick key state\n"
    "ui 900 28 down\nui 910 28 up\n"
    "ui 910 wait Control Layout\n"
    "ui 50 1 down\nui 58 1 up\n"
    "ui 100 208 down\nui 108 208 up\n"
    "ui 200 28 down\nui 210 28 up\n";
// The next start: Enter at the start screen, then on the main menu Down
// (to "Options") and Enter.
constexpr const char* kToTheOptions =
    "# tick key state\n"
    "ui 900 28 down\nui 910 28 up\n"
    "ui 910 wait Front End\n"
    "ui 100 208 down\nui 103 208 up\n"
    "ui 200 28 down\nui 210 28 up\n";

const char* SavedValue(const QebScript::Datum* pFile, const char* pszPath) {
  const QebScript::Datum* pNode = pFile != nullptr ? pFile->Find(pszPath) : nullptr;
  return pNode != nullptr && pNode->GetValueText() != nullptr ? pNode->GetValueText() : "(none)";
}

TEST(ZarnsControlLayoutQuestionTest, ANewPlayerIsAskedOnceAndTheLayoutChosenByKeysIsSavedForTheNextStart) {
  ScratchData data("control_layout_question");
  shelltest::PrepareNormalStart(data, kAnswerModern);
  data.AskTheLayoutQuestion();
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const double dLimit = 600.0 * shelltest::LoadFactor();
  const RunResult first = data.RunUntil({}, {}, dLimit, [](const std::string& strOutput) {
    const size_t uChosen = strOutput.find(kChosen);
    return uChosen != std::string::npos && strOutput.find(kHomeBack, uChosen) != std::string::npos &&
           strOutput.find(kFileSaved, uChosen) != std::string::npos;
  });
  ASSERT_FALSE(first.bHung) << first.HowFar();
  shelltest::ExpectInOrder(first.strOutput, {"UICB_Scene_Home: entered", kAsked, kQuestionEntered,
                                             "Key script: key 1 down", "Key script: key 208 down", kChosen,
                                             kHomeBack});
  // Escape left the question up: nothing was entered before the choice.
  const size_t uEntered = first.strOutput.find(kQuestionEntered);
  EXPECT_EQ(first.strOutput.substr(uEntered, first.strOutput.find(kChosen) - uEntered).find("Flow scene '", 1),
            std::string::npos)
      << first.strOutput;
  // Asked once: the menu that came back does not ask again.
  const size_t uAsked = first.strOutput.find(kAsked);
  ASSERT_NE(uAsked, std::string::npos) << first.strOutput;
  EXPECT_NE(first.strOutput.find(kFileSaved, first.strOutput.find(kChosen)), std::string::npos) << first.strOutput;
  EXPECT_EQ(first.strOutput.find(kAsked, uAsked + 1), std::string::npos) << first.strOutput;
  const size_t uChosen = first.strOutput.find(kChosen);
  EXPECT_EQ(first.strOutput.find(kQuestionEntered, uChosen), std::string::npos) << first.strOutput;

  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file);
  EXPECT_STREQ(SavedValue(file.Get(), "MainData.SeenControlLayoutDialog"), "true");
  EXPECT_STREQ(SavedValue(file.Get(), "MainData.UserPadLayout"), "1");

  data.Write("keys.txt", kToTheOptions);
  const RunResult next = data.RunUntil({}, {}, dLimit, [](const std::string& strOutput) {
    return strOutput.find("Flow scene 'Options' entered") != std::string::npos;
  });
  ASSERT_FALSE(next.bHung) << next.HowFar();
  shelltest::ExpectInOrder(next.strOutput, {"UICB_Scene_Home: entered", "Flow scene 'Options' entered"});
  EXPECT_EQ(next.strOutput.find(kAsked), std::string::npos) << next.strOutput;
  EXPECT_EQ(next.strOutput.find(kQuestionEntered), std::string::npos) << next.strOutput;
}

// The question drawn in a window, while it waits for the player's choice.
TEST(ZarnsControlLayoutQuestionTest, InAWindowTheQuestionIsAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("control_layout_question_window");
  shelltest::PrepareNormalStart(data, "# tick key state\nui 900 28 down\nui 910 28 up\n");
  data.AskTheLayoutQuestion();
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() +
                                "\n");
  // The question is up from about frame 1150 on and stays until a choice.
  const fs::path picture = data.Root() / "user" / "zarns" / "Screenshots" / "Frame001700.png";
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "1700", "Frame001700.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  const size_t uPicture = run.strOutput.find("as Frame001700.png");
  ASSERT_NE(uPicture, std::string::npos) << run.strOutput;
  EXPECT_LT(run.strOutput.find(kQuestionEntered), uPicture) << run.strOutput;
  goldentest::ExpectGoldenPicture(picture, "ControlLayoutQuestion.png", "in_a_window", 3, 0.005);
}

}  // namespace
