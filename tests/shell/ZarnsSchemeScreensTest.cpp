// The scheme screens as a person uses them with the keyboard, off screen.
// The lobby's "Schemes" (left of "Landscape") leads to the scheme list,
// which opens on the current scheme: the second of the game's schemes is
// chosen, then three names are typed into the scheme's name fields, each
// answered in its field's colour (the item's answer event, logged): the
// game scheme's own name into Save is refused, a new name into Save as new
// keeps the edited scheme as the player's own, the same name again is
// taken, a name with "[" is no name, and the player's scheme saved under
// its own name is kept over itself. Options lead to the scheme's options
// (the golden picture tests/shell/golden/SchemeOptions.png), where the
// turn time and the round time each take the value after the scheme's
// own, each writing the edited scheme; Back
// leads to the list again, which marks the player's scheme as edited (the
// golden picture tests/shell/golden/SchemeList.png), and Back again to the
// lobby.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_scheme_screens {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// By the program's clock (a logic tick a frame from start-up; scan codes:
// 28 Return, 200 Up, 203 Left, 205 Right, 208 Down, 14 Backspace; 50 M,
// 23 I, 49 N, 18 E, 26 "[", 45 X). The start screen, "Local Match", the
// keyboard's user and a computer seated; Right twice and six Downs reach
// "Landscape", Left "Schemes", Return opens the list on its current scheme
// ("Default"). Down and Return choose "Intermediate"; Right reaches Save,
// which shows the chosen scheme's name: Return, Return keeps it under that
// name. Down reaches Save as new, where each name is typed after Return
// and Backspaces: "mine"; "mine" again; "[x". Up reaches Save: "mine"
// typed keeps the player's scheme over itself. Five Downs pass Save as new,
// Rename, Revert and Delete to Options, Return opens the options on the
// turn time: Return opens its values, Down and Return choose the next one;
// Down reaches the round time, where the same chooses the next one; two
// Ups reach Back, Return returns to the list; Down reaches Back, Return
// returns to the lobby.
std::string Keys() {
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kLeft = 203, kRight = 205, kDown = 208;
  std::string s = "clock program\n" + KeyPress(900, kReturn) + KeyPress(1500, kReturn);
  s += KeyPress(1800, kReturn) + KeyPress(1900, kDown) + KeyPress(2000, kReturn);
  s += KeyPress(2100, kRight) + KeyPress(2150, kRight);
  for (int i = 0; i < 6; ++i) s += KeyPress(2200 + 30 * i, kDown);
  s += KeyPress(2400, kLeft) + KeyPress(2450, kReturn);
  s += KeyPress(2750, kDown) + KeyPress(2800, kReturn);
  s += KeyPress(2850, kRight) + KeyPress(2900, kReturn) + KeyPress(2950, kReturn);
  s += KeyPress(3000, kDown);
  int iTick = 3050;
  const auto type = [&](const std::vector<int>& keys) {
    s += shelltest::TypeIntoField(iTick, keys, 16);
    s += KeyPress(iTick + 20, kReturn);
    iTick += 150;
  };
  type({50, 23, 49, 18});
  type({50, 23, 49, 18});
  type({26, 45});
  s += KeyPress(iTick, kUp);
  iTick += 50;
  type({50, 23, 49, 18});
  for (int i = 0; i < 5; ++i, iTick += 30) s += KeyPress(iTick, kDown);
  s += KeyPress(iTick, kReturn);
  iTick += 300;
  s += std::to_string(iTick) + " shot SchemeOptions\n";
  s += KeyPress(iTick + 50, kReturn) + KeyPress(iTick + 100, kDown) + KeyPress(iTick + 150, kReturn);
  s += KeyPress(iTick + 200, kDown) + KeyPress(iTick + 250, kReturn) + KeyPress(iTick + 300, kDown) +
       KeyPress(iTick + 350, kReturn);
  s += KeyPress(iTick + 400, kUp) + KeyPress(iTick + 450, kUp) + KeyPress(iTick + 500, kReturn);
  iTick += 800;
  s += std::to_string(iTick) + " shot SchemeList\n";
  s += KeyPress(iTick + 50, kDown) + KeyPress(iTick + 100, kReturn) + std::to_string(iTick + 300) + " quit\n";
  return s;
}

TEST(ZarnsSchemeScreensTest, APersonChoosesKeepsNamesAndEditsASchemeByKeys) {
  ScratchData data("scheme_screens", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, Keys().c_str());
  const RunResult run = shelltest::RunKeyedNormalStart(data, {"/DRAWNBEFORESHOTS:30", "/UNDRAWNAFTERSHOTS"});
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {"Flow scene 'Local Lobby' entered\n", "Flow scene 'Scheme List' entered\n",
       "List 'LT_Schemes' commits element 1 (13006, 2) to field 8, answered 1",
       // A game scheme's copy under the game scheme's own name.
       "Scheme field of 'TXE_Save' answers with event 10",
       // A new name: kept as the player's own scheme.
       "Scheme field of 'TXE_SaveNew' answers with event 9",
       // The same name again: in use.
       "Scheme field of 'TXE_SaveNew' answers with event 12",
       // "[" is in no scheme's name.
       "Scheme field of 'TXE_SaveNew' answers with event 10",
       // The player's own scheme under its own name: kept over itself.
       "Scheme field of 'TXE_Save' answers with event 9", "Flow scene 'Scheme Options' entered\n",
       // The value after the scheme's own: 45 s after the intermediate
       // scheme's 30 s, a round of 20 minutes after its 15.
       "Drop-down 'DRP_TurnTime' commits element 3 (13006, 4) to field 9, answered 1",
       "Drop-down 'DRP_RoundTimer' commits element 3 (13006, 4) to field 10, answered 1",
       // The list, entered again, opens on the player's scheme, the fourth.
       "Flow scene 'Scheme List' entered again",
       "List 'LT_Schemes' opens on element 3 (13006, 4), its data's current entry",
       "Flow scene 'Local Lobby' entered again"});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  // Each name kept or refused gets one answer, and there are no others.
  size_t uAnswers = 0;
  for (size_t u = run.strOutput.find("Scheme field of '"); u != std::string::npos;
       u = run.strOutput.find("Scheme field of '", u + 1))
    ++uAnswers;
  EXPECT_EQ(uAnswers, 5u) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
  const auto shots = data.User() / "zarns" / "Screenshots";
  goldentest::ExpectGoldenPicture(shots / "SchemeOptions.bmp", "SchemeOptions.png", "off_screen", 3, 0.005);
  goldentest::ExpectGoldenPicture(shots / "SchemeList.bmp", "SchemeList.png", "off_screen", 3, 0.005);
}

}  // namespace zarns_scheme_screens
