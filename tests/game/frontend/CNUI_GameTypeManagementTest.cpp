#include <gtest/gtest.h>

#include "common/eventsystem/ES_System.h"
#include "game/frontend/CNUI_GameTypeManagement.h"

TEST(CNUI_GameTypeManagementTest, MadeOnceAndResolvesCreaturesThroughTheEventSystem) {
  CNUI_GameTypeManagement::Destroy();
  CNUI_GameTypeManagement* pManager = CNUI_GameTypeManagement::GetInstance();
  ASSERT_NE(pManager, nullptr);
  EXPECT_TRUE(pManager->IsInitialised());
  EXPECT_EQ(CNUI_GameTypeManagement::GetInstance(), pManager);
  EXPECT_TRUE(pManager->Initialise());
  EXPECT_TRUE(pManager->HasResolvers(ES_Types::GAME_ZARN));
  EXPECT_TRUE(pManager->HasResolvers(ES_Types::GAME_TEAM));

  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  int iCreature = 0;
  const XID zarn(ES_Types::GAME_ZARN, 3);
  entities.RegisterEntity(zarn, &iCreature);
  EXPECT_EQ(pManager->Resolve(zarn), &iCreature);
  EXPECT_EQ(pManager->ResolveSecondary(zarn), &iCreature);

  // Index 0 names nothing; a team's fields use the index alone; a type
  // without resolvers answers null.
  EXPECT_EQ(pManager->Resolve(XID(ES_Types::GAME_ZARN, 0)), nullptr);
  const XID team(ES_Types::GAME_TEAM, 3);
  entities.RegisterEntity(team, &iCreature);
  EXPECT_EQ(pManager->Resolve(team), nullptr);
  EXPECT_EQ(pManager->ResolveSecondary(team), nullptr);
  EXPECT_EQ(pManager->Resolve(XID(ES_Types::GAME_CRATE, 3)), nullptr);

  entities.UnregisterEntity(zarn);
  entities.UnregisterEntity(team);
  CNUI_GameTypeManagement::Destroy();
}

TEST(CNUI_GameTypeManagementTest, TheUsersTeamAndCreatureIdsResolveToNothing) {
  CNUI_GameTypeManagement::Destroy();
  CNUI_GameTypeManagement* pManager = CNUI_GameTypeManagement::GetInstance();
  ASSERT_NE(pManager, nullptr);
  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  int iObject = 0;
  for (const uint16_t uType : {CNUI_GameTypeManagement::kGameUserTeamType, CNUI_GameTypeManagement::kGameUserZarnType}) {
    EXPECT_TRUE(pManager->HasResolvers(uType));
    const XID id(uType, 5);
    entities.RegisterEntity(id, &iObject);  // even an id the event system knows
    for (const uint16_t uIndex : {0, 1, 5, 0xFFFF}) {
      EXPECT_EQ(pManager->Resolve(XID(uType, uIndex)), nullptr);
      EXPECT_EQ(pManager->ResolveSecondary(XID(uType, uIndex)), nullptr);
    }
    entities.UnregisterEntity(id);
  }
  CNUI_GameTypeManagement::Destroy();
}
