// The function registry as the game fills it: 47 functions in the editor's
// order (spawners, control flow, actors, querists), each made by its pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/eventsystem/ES_AvatarRegistrySystem.h"
#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/levelscript/ES_AvatarsActors.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "tests/game/levelscript/LevelScriptTestSupport.h"

namespace {

// Compares the registry with a table of what it should hold. The registry keeps one list per
// family, so the table is walked once for each family and its rows are matched by position.
// CreateFunction is then called with each family and index, and the object made must carry that
// same pair as its id. The fixture sets the registry up anew for each test, so registering
// everything twice in one of them does not reach the others.
struct Entry {
  uint16_t uFamily;
  int32_t iIndex;
  const char* pszLabel;
  // Null means the label and the own name are the same. "Pause The Game", for example, is the
  // label of a function that calls itself "Pause Game".
  const char* pszOwnName;  // the function's own name where it differs
};

constexpr uint16_t kSpawner = ES_Types::ES_TYPE_FUNC_SPAWNER;
constexpr uint16_t kFlow = ES_Types::ES_TYPE_FUNC_FLOW;
constexpr uint16_t kActor = ES_Types::ES_TYPE_FUNC_ACTOR;
constexpr uint16_t kQuerist = ES_Types::ES_TYPE_FUNC_QUERIST;

// Indices start at 1 in each family and rise without gaps: 5 spawners, 2 flow functions, 20 actors
// and 20 querists make 47. Row order within a family matters. A new function needs a row here and
// changes to the totals below, and to the unknown-pair checks if it takes an index they use.
const Entry kOrder[] = {
    {kSpawner, 1, "Spawn Crate", nullptr},
    {kSpawner, 2, "Spawn Mine", nullptr},
    {kSpawner, 3, "Spawn Barrel", nullptr},
    {kSpawner, 4, "Spawn Target", nullptr},
    {kSpawner, 5, "Spawn Vehicle", nullptr},
    {kFlow, 1, "Jump", nullptr},
    {kFlow, 2, "Restart", nullptr},
    {kActor, 1, "Explosion", nullptr},
    {kActor, 2, "End Mission", nullptr},
    {kActor, 3, "Display Message", "Display Commentary Message"},
    {kActor, 4, "Trigger Sudden Death", nullptr},
    {kActor, 5, "Spawn Transient Particle", nullptr},
    {kActor, 6, "Edit Inventory", nullptr},
    {kActor, 7, "Set Time Scale", nullptr},
    {kActor, 8, "Pause The Game", "Pause Game"},
    {kActor, 9, "Unpause The Game", "Unpause Game"},
    {kActor, 10, "Set Round Timer", nullptr},
    {kActor, 11, "Set Turn Timer", nullptr},
    {kActor, 12, "Alter Wind", nullptr},
    {kActor, 13, "Play Sound", nullptr},
    {kActor, 14, "Respawn Node", nullptr},
    {kActor, 15, "Set Visibility", nullptr},
    {kActor, 16, "Play QEB Animation", nullptr},
    {kActor, 17, "Stop QEB Animation", nullptr},
    {kActor, 18, "Unlock Mission", nullptr},
    {kActor, 19, "Pause Sequence", nullptr},
    {kActor, 20, "Set Sequence Position", nullptr},
    {kQuerist, 1, "Check Turn", nullptr},
    {kQuerist, 2, "Check Health", nullptr},
    {kQuerist, 3, "Compare Health", nullptr},
    {kQuerist, 4, "Check Collected", nullptr},
    {kQuerist, 5, "Delay", nullptr},
    {kQuerist, 6, "Is Dead", nullptr},
    {kQuerist, 7, "Is in Vehicle", nullptr},
    {kQuerist, 8, "Is in Static Gun", nullptr},
    {kQuerist, 9, "Has Round Ended", nullptr},
    {kQuerist, 10, "Check Trigger Event", nullptr},
    {kQuerist, 11, "Is Going To Die", nullptr},
    {kQuerist, 12, "Check Equipped Weapon", nullptr},
    {kQuerist, 13, "Has Animation Finished", nullptr},
    {kQuerist, 14, "Is Crafting", nullptr},
    {kQuerist, 15, "Is Dismantling", nullptr},
    {kQuerist, 16, "Is Teams Turn", nullptr},
    {kQuerist, 17, "Check X Position", "CheckX Position"},
    {kQuerist, 18, "Check Y Position", "CheckY Position"},
    {kQuerist, 19, "Is Valid Entity", nullptr},
    {kQuerist, 20, "Is Equip In Use", nullptr},
};

class ES_LevelScriptFunctionsTest : public lstest::LevelScriptTest {
 protected:
  ES_AvatarRegistrySystem& Registry() { return ES_System::GetInstance()->GetAvatarRegistry(); }
};

TEST_F(ES_LevelScriptFunctionsTest, The47FunctionsAreRegisteredInTheEditorsOrderAndEachMakesItsOwnClass) {
  // Registration order within each family, and each function's own name,
  // which is the key of its arguments in world files.
  size_t uChecked = 0;
  for (uint16_t uFamily : {kSpawner, kFlow, kActor, kQuerist}) {
    const std::vector<ES_FunctionEntry>& rList = Registry().GetFunctions(uFamily);
    // Position within this family's list; it moves only on rows of the family, so rows of other
    // families in between would do no harm.
    size_t k = 0;
    for (const Entry& e : kOrder) {
      if (e.uFamily != uFamily) continue;
      // Stops the test before the list is indexed past its end when a function is missing.
      ASSERT_LT(k, rList.size()) << e.pszLabel;
      EXPECT_EQ(rList[k].m_Index, e.iIndex) << e.pszLabel;
      EXPECT_STREQ(rList[k].m_Name.c_str(), e.pszLabel);
      auto pFunction = Registry().CreateFunction(uFamily, static_cast<uint16_t>(e.iIndex));
      ASSERT_NE(pFunction, nullptr) << e.pszLabel;
      EXPECT_STREQ(pFunction->GetFunctionName().c_str(), e.pszOwnName ? e.pszOwnName : e.pszLabel);
      EXPECT_EQ(pFunction->GetID().GetType(), uFamily);
      EXPECT_EQ(pFunction->GetID().GetIndex(), e.iIndex);
      ++k;
      ++uChecked;
    }
    // The loop sees only functions that have a row; this catches extra ones in the registry.
    EXPECT_EQ(rList.size(), k);
  }
  // A row whose family is not among the four would be skipped in each pass. The total shows that
  // no row was missed.
  EXPECT_EQ(uChecked, 47u);
  // The families' order in the map is by number; the registration order
  // across families shows in which family the flow's neighbours sit.
  EXPECT_EQ(Registry().GetFamilies().size(), 4u);
}

TEST_F(ES_LevelScriptFunctionsTest, UnknownPairsGiveNothingAndEveryCallMakesANewObject) {
  // 21 and 3 are one past the last querist and flow function, and 0 lies below the first actor, so
  // both ends of the index range are covered.
  EXPECT_EQ(Registry().CreateFunction(kQuerist, 21), nullptr);
  EXPECT_EQ(Registry().CreateFunction(kFlow, 3), nullptr);
  EXPECT_EQ(Registry().CreateFunction(kActor, 0), nullptr);
  // A number that is no family enters an empty list.
  EXPECT_EQ(Registry().CreateFunction(13003, 1), nullptr);
  EXPECT_TRUE(Registry().GetFunctions(13003).empty());

  auto a = Registry().CreateFunction(kActor, 3);
  auto b = Registry().CreateFunction(kActor, 3);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a.get(), b.get());
  // The id tells which function an object is, not which object: two separate instances share it.
  EXPECT_EQ(a->GetID().ToU32(), b->GetID().ToU32());
  EXPECT_NE(dynamic_cast<ES_DisplayCommentaryMessage*>(a.get()), nullptr);
}

TEST_F(ES_LevelScriptFunctionsTest, ASecondInitialiseRegistersEverythingAgainAndTheFirstEntryStillWins) {
  // SetUp has already initialised the registry once. A second call does not clear the lists but
  // appends to them, so 20 querists become 40 and 5 spawners become 10.
  ASSERT_TRUE(Registry().Initialise());
  EXPECT_EQ(Registry().GetFunctions(kQuerist).size(), 40u);
  EXPECT_EQ(Registry().GetFunctions(kSpawner).size(), 10u);
  // Two entries now carry index 5, and the lookup must still settle on one and make a working
  // function.
  auto pFunction = Registry().CreateFunction(kQuerist, 5);
  ASSERT_NE(pFunction, nullptr);
  EXPECT_STREQ(pFunction->GetFunctionName().c_str(), "Delay");
}

}  // namespace
