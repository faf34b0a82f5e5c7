// nds_user_team: the primers of the team editor. They work on the UI cache's
// edit team: the lists of the resources a team can use (head attachments,
// speech banks, victory dances, fanfares, gravestones; a locked reward is
// not offered) and the entries that show one and, when picked, write it
// into the edit team; the creature-name slots; and the saved teams: their
// list, loading one, creating, naming, renaming, saving, using, reverting
// and deleting. An entry (13015) carries the record's position + 1 in its
// resource group, a saved team's position + 1, or a creature slot 1 to 8.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_user_team {

inline constexpr uint16_t kUserTeamType = 13015;

inline constexpr uint16_t kFieldHeadAttachmentList = 0x53;
int NDSPRIMER_HeadAttachmentList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSpeechBankList = 0x54;
int NDSPRIMER_SpeechBankList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldVictoryDanceList = 0x55;
int NDSPRIMER_VictoryDanceList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFanfareList = 0x56;
int NDSPRIMER_FanfareList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGravestoneList = 0x57;
int NDSPRIMER_GravestoneList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldHeadAttachmentChoice = 0x58;
int NDSPRIMER_HeadAttachmentChoice(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSpeechBankChoice = 0x59;
int NDSPRIMER_SpeechBankChoice(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserTeamField5A = 0x5A;
int NDSPRIMER_UserTeamField5A(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserTeamField5B = 0x5B;
int NDSPRIMER_UserTeamField5B(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldVictoryDanceChoice = 0x5C;
int NDSPRIMER_VictoryDanceChoice(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFanfareChoice = 0x5D;
int NDSPRIMER_FanfareChoice(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGravestoneChoice = 0x5E;
int NDSPRIMER_GravestoneChoice(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditTeamZarnSlots = 0x139;
int NDSPRIMER_EditTeamZarnSlots(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditTeamZarnName = 0x13A;
int NDSPRIMER_EditTeamZarnName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldHeadAttachmentModel = 0x13E;
int NDSPRIMER_HeadAttachmentModel(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldVictoryDanceModel = 0x16B;
int NDSPRIMER_VictoryDanceModel(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserTeamID = 0x1C0;
int NDSPRIMER_UserTeamID(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserTeamField288 = 0x288;
int NDSPRIMER_UserTeamField288(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewTeamName = 0x50;
int NDSPRIMER_NewTeamName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSavedTeamList = 0x51;
int NDSPRIMER_SavedTeamList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSavedTeamEntry = 0x52;
int NDSPRIMER_SavedTeamEntry(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDeleteEditTeam = 0x123;
int NDSPRIMER_DeleteEditTeam(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditTeamButtonUser5 = 0x138;
int NDSPRIMER_EditTeamButtonUser5(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUseEditTeam = 0x186;
int NDSPRIMER_UseEditTeam(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditTeamButtonUser4 = 0x1B7;
int NDSPRIMER_EditTeamButtonUser4(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditZarnNameEntry = 0x1BE;
int NDSPRIMER_EditZarnNameEntry(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldCreateTeamButton = 0x1C2;
int NDSPRIMER_CreateTeamButton(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRevertEditTeam = 0x1EF;
int NDSPRIMER_RevertEditTeam(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditTeamButtonUser4Saved = 0x20A;
int NDSPRIMER_EditTeamButtonUser4Saved(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditTeamNameEntry = 0x281;
int NDSPRIMER_EditTeamNameEntry(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRenameEditTeamEntry = 0x282;
int NDSPRIMER_RenameEditTeamEntry(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldEditTeamNameEntryLock = 0x283;
int NDSPRIMER_EditTeamNameEntryLock(cNDS_Query* pQuery);

// The item event of "ON USER 1" (those of 2 to 5 follow it).
inline constexpr int32_t kItemEventUser1 = 9;
// Forgets a use-team action waiting for the save manager (tests).
void ResetPendingUse();

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[32];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_user_team
