#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/GameClassRegistry.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"

namespace {

TEST(GameClassOrderTest, OrderHoldsEveryGameClassOnce) {
  const std::span<const char* const> order = GameClassOrder();
  ASSERT_EQ(order.size(), 265u);
  EXPECT_STREQ(order.front(), "XCustomDraw");
  EXPECT_STREQ(order.back(), "NetChat");
  EXPECT_EQ(GameClassOrderIndex("TaskObject"), 1u);
  EXPECT_EQ(GameClassOrderIndex("Zarn"), 64u);
  EXPECT_EQ(GameClassOrderIndex("zarn"), 265u);  // names are case-sensitive
  EXPECT_EQ(GameClassOrderIndex("TaskManager"), 265u);
  EXPECT_EQ(GameClassOrderIndex(nullptr), 265u);
  for (uint32_t i = 0; i < order.size(); ++i) EXPECT_EQ(GameClassOrderIndex(order[i]), i) << order[i];
}

// Records of another game library, handed over in any order, take their
// place in the game's order; a null record, a repeated one and one that is
// no game class are reported. In a child process: the records join the
// class manager's lists for good.
const QebClassInfo s_ZarnInfo = {"Zarn", 0, 8, nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
const QebClassInfo s_CrateManInfo = {"CrateMan", 0, 8, nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
const QebClassInfo s_StrangerInfo = {"Stranger", 0, 8, nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
QebClass s_Zarn(&s_ZarnInfo, &s_Zarn, nullptr, kCategoryEntity, nullptr);
QebClass s_CrateMan(&s_CrateManInfo, &s_CrateMan, nullptr, kCategoryEntity, nullptr);
QebClass s_Stranger(&s_StrangerInfo, &s_Stranger, nullptr, kCategoryEntity, nullptr);

void RegisterOtherRecordsChild() {
  QebAssertCapture capture;
  QebClass* const others[] = {&s_Stranger, &s_CrateMan, nullptr, &s_Zarn, &TaskObject::c_class, &s_CrateMan};
  GameRegisterClasses(others);
  // Pending is last in, first out: the stranger (registered last) heads it,
  // then the game's records from the latest in the game's order.
  QebClass* p = QebClassManager::GetFirstPendingClass();
  if (p != &s_Stranger) std::exit(2);
  uint32_t uPrevious = UINT32_MAX;
  uint32_t uCount = 0;
  bool bZarn = false, bCrateMan = false;
  for (p = p->GetNextClass(); p != nullptr; p = p->GetNextClass()) {
    const uint32_t uIndex = GameClassOrderIndex(p->GetName());
    if (uIndex >= uPrevious) std::exit(3);
    uPrevious = uIndex;
    ++uCount;
    bZarn |= p == &s_Zarn;
    bCrateMan |= p == &s_CrateMan;
  }
  if (!bZarn || !bCrateMan || uCount != GameAppClassRecords().size() + 2) std::exit(4);
  std::fprintf(stderr, "reports:%u\n", capture.Count());
  std::exit(0);
}

TEST(GameClassOrderDeathTest, OtherLibrariesRecordsTakeTheirPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Four reports: the null record, the repeated TaskObject and CrateMan, and
  // the stranger.
  EXPECT_EXIT(RegisterOtherRecordsChild(), ::testing::ExitedWithCode(0), "reports:4");
}

}  // namespace
