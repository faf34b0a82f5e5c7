#include "game/uicallbacks/nds_user.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_user {

int NDSPRIMER_UserName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserField68(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserGamerCode(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserAvatar(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserSecondName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserZarnList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LocalUserEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserFieldC9(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RankIcon(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_PrimaryUser(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RankPoints(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RankLevelPoints(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_AcknowledgeRankPoints(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserField1B6(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RequestUserSelector(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RankLevel(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RefreshRank(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[17] = {
    {&NDSPRIMER_UserName, kFieldUserName},
    {&NDSPRIMER_UserField68, kFieldUserField68},
    {&NDSPRIMER_UserGamerCode, kFieldUserGamerCode},
    {&NDSPRIMER_UserAvatar, kFieldUserAvatar},
    {&NDSPRIMER_UserSecondName, kFieldUserSecondName},
    {&NDSPRIMER_UserZarnList, kFieldUserZarnList},
    {&NDSPRIMER_LocalUserEntry, kFieldLocalUserEntry},
    {&NDSPRIMER_UserFieldC9, kFieldUserFieldC9},
    {&NDSPRIMER_RankIcon, kFieldRankIcon},
    {&NDSPRIMER_PrimaryUser, kFieldPrimaryUser},
    {&NDSPRIMER_RankPoints, kFieldRankPoints},
    {&NDSPRIMER_RankLevelPoints, kFieldRankLevelPoints},
    {&NDSPRIMER_AcknowledgeRankPoints, kFieldAcknowledgeRankPoints},
    {&NDSPRIMER_UserField1B6, kFieldUserField1B6},
    {&NDSPRIMER_RequestUserSelector, kFieldRequestUserSelector},
    {&NDSPRIMER_RankLevel, kFieldRankLevel},
    {&NDSPRIMER_RefreshRank, kFieldRefreshRank},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_user
