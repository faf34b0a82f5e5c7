#include "game/uicallbacks/nds_user_team.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_user_team {

int NDSPRIMER_HeadAttachmentList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SpeechBankList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_VictoryDanceList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FanfareList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GravestoneList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_HeadAttachmentChoice(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SpeechBankChoice(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserTeamField5A(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserTeamField5B(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_VictoryDanceChoice(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FanfareChoice(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GravestoneChoice(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamZarnSlots(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamZarnName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_HeadAttachmentModel(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_VictoryDanceModel(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserTeamID(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserTeamField288(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewTeamName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SavedTeamList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SavedTeamEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DeleteEditTeam(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamButtonUser5(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UseEditTeam(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamButtonUser4(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditZarnNameEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CreateTeamButton(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RevertEditTeam(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamButtonUser4Saved(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamNameEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RenameEditTeamEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamNameEntryLock(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[32] = {
    {&NDSPRIMER_HeadAttachmentList, kFieldHeadAttachmentList},
    {&NDSPRIMER_SpeechBankList, kFieldSpeechBankList},
    {&NDSPRIMER_VictoryDanceList, kFieldVictoryDanceList},
    {&NDSPRIMER_FanfareList, kFieldFanfareList},
    {&NDSPRIMER_GravestoneList, kFieldGravestoneList},
    {&NDSPRIMER_HeadAttachmentChoice, kFieldHeadAttachmentChoice},
    {&NDSPRIMER_SpeechBankChoice, kFieldSpeechBankChoice},
    {&NDSPRIMER_UserTeamField5A, kFieldUserTeamField5A},
    {&NDSPRIMER_UserTeamField5B, kFieldUserTeamField5B},
    {&NDSPRIMER_VictoryDanceChoice, kFieldVictoryDanceChoice},
    {&NDSPRIMER_FanfareChoice, kFieldFanfareChoice},
    {&NDSPRIMER_GravestoneChoice, kFieldGravestoneChoice},
    {&NDSPRIMER_EditTeamZarnSlots, kFieldEditTeamZarnSlots},
    {&NDSPRIMER_EditTeamZarnName, kFieldEditTeamZarnName},
    {&NDSPRIMER_HeadAttachmentModel, kFieldHeadAttachmentModel},
    {&NDSPRIMER_VictoryDanceModel, kFieldVictoryDanceModel},
    {&NDSPRIMER_UserTeamID, kFieldUserTeamID},
    {&NDSPRIMER_UserTeamField288, kFieldUserTeamField288},
    {&NDSPRIMER_NewTeamName, kFieldNewTeamName},
    {&NDSPRIMER_SavedTeamList, kFieldSavedTeamList},
    {&NDSPRIMER_SavedTeamEntry, kFieldSavedTeamEntry},
    {&NDSPRIMER_DeleteEditTeam, kFieldDeleteEditTeam},
    {&NDSPRIMER_EditTeamButtonUser5, kFieldEditTeamButtonUser5},
    {&NDSPRIMER_UseEditTeam, kFieldUseEditTeam},
    {&NDSPRIMER_EditTeamButtonUser4, kFieldEditTeamButtonUser4},
    {&NDSPRIMER_EditZarnNameEntry, kFieldEditZarnNameEntry},
    {&NDSPRIMER_CreateTeamButton, kFieldCreateTeamButton},
    {&NDSPRIMER_RevertEditTeam, kFieldRevertEditTeam},
    {&NDSPRIMER_EditTeamButtonUser4Saved, kFieldEditTeamButtonUser4Saved},
    {&NDSPRIMER_EditTeamNameEntry, kFieldEditTeamNameEntry},
    {&NDSPRIMER_RenameEditTeamEntry, kFieldRenameEditTeamEntry},
    {&NDSPRIMER_EditTeamNameEntryLock, kFieldEditTeamNameEntryLock},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_user_team
