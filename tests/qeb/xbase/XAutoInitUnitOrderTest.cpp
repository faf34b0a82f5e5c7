// Units of equal priority start in the program's fixed unit order, whatever
// the order in which static initialisation registered them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/XAutoInit.h"

namespace {

XAutoInitUnit MakeOrderUnit(const char* pszName, int8_t nPriority) {
  return XAutoInitUnit{pszName, 0, nullptr, nullptr, nullptr, nPriority, nullptr, false, 0, 1};
}

std::vector<std::string> Names(const XAutoInitList& list) {
  std::vector<std::string> names;
  for (XAutoInitUnit* p = list.GetFirstUnit(); p != nullptr; p = p->m_pNext) names.push_back(p->m_pszName);
  return names;
}

TEST(XAutoInitUnitOrderTest, EqualPrioritiesFollowTheProgramOrder) {
  // Registered in a scrambled order; "Tools" and "Extra" are not program
  // units and keep their registration order after the program's units.
  XAutoInitUnit wad = MakeOrderUnit("XWad", 0), tools = MakeOrderUnit("Tools", 0), ctr = MakeOrderUnit("XCtr", 0),
                base = MakeOrderUnit("XBase", 0), extra = MakeOrderUnit("Extra", 0), game = MakeOrderUnit("Game", 0),
                app = MakeOrderUnit("XApp", 0), urgent = MakeOrderUnit("XSound", 5);
  XAutoInitList list;
  for (XAutoInitUnit* p : {&wad, &tools, &ctr, &base, &extra, &game, &app, &urgent}) list.RegisterUnit(p);
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"XSound", "Game", "XBase", "XApp", "XCtr", "XWad", "Tools", "Extra"}));
}

TEST(XAutoInitUnitOrderTest, ProgramRanks) {
  EXPECT_EQ(XAutoInit::GetProgramUnitRank("Game"), 0u);
  EXPECT_EQ(XAutoInit::GetProgramUnitRank("XBase"), 1u);
  EXPECT_EQ(XAutoInit::GetProgramUnitRank("XWad"), 22u);
  EXPECT_EQ(XAutoInit::GetProgramUnitRank("xbase"), 23u);  // names are case-sensitive
  EXPECT_EQ(XAutoInit::GetProgramUnitRank(nullptr), 23u);
}

}  // namespace
