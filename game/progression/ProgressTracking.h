// Progress tracking: whether a gamer has reached a given progress. Every
// lock in the game data names a progress id; this module numbers the names
// (ProgressIds), keeps one tracker per registered gamer and forwards
// questions and completions to it.
//
// An invalid gamer gets the null tracker (only NO_LOCK complete); every
// valid gamer gets the yes tracker while "?IgnoreLocks" is set. The save
// manager initialises the module, adds a gamer's tracker once its save data
// is loaded, removes it when the gamer goes and shuts the module down. A
// call made before the initialisation or after the shutdown reports it and
// initialises the module first.
#pragma once

#include <cstdint>

#include "game/progression/ProgressIds.h"
#include "game/progression/ProgressTracker.h"

class XString;
namespace QebPlatform {
class Gamer;
}

namespace ProgressTracking {

void InitialiseCriteriaNames();
void Shutdown();
bool IsInitialised();

// The name's id; an unknown name is added (0 when it cannot be).
ProgressId GetCriteriaIndex(const XString& name);
// The name of an id ("" for one never handed out).
const char* GetCriteriaName(const ProgressId& id);

// The tracker that answers for the gamer; never null. The pointer is not
// counted: it stays valid while the gamer's entry stays in the table.
ProgressTracker* GetTracker(const QebPlatform::Gamer& gamer);
void AddGamer(const QebPlatform::Gamer& gamer);
void RemoveGamer(const QebPlatform::Gamer& gamer);
// A new tracker for a registered gamer: the declarations and the saved
// states read again.
void RefreshGamer(const QebPlatform::Gamer& gamer);
uint32_t GetGamerCount();

bool IsComplete(const QebPlatform::Gamer& gamer, const ProgressId& id);
bool IsSeekingAttention(const QebPlatform::Gamer& gamer, const ProgressId& id);
void Acknowledge(const QebPlatform::Gamer& gamer, const ProgressId& id);
void ForceComplete(const QebPlatform::Gamer& gamer, const ProgressId& id);
// Completes the id and tells the tallies (kObjectiveCompleted with the id),
// whatever the tracker did with it.
void CompleteObjective(const QebPlatform::Gamer& gamer, const ProgressId& id);
// The mission object id (type "GAME_MISSION" in the upper, the missions
// group's 1-based record in the lower 16 bits): completes the progress id
// its record's "Unlocks" names.
void CompleteMissionUnlock(const QebPlatform::Gamer& gamer, uint32_t uMissionXID);
// Completes the first of "Campaign06" to "Campaign30" not yet complete.
void CompleteNextCampaignMission(const QebPlatform::Gamer& gamer);

// Over the registered gamers' trackers only, in descending gamer code.
bool IsCompleteForAnyone(const ProgressId& id);
bool IsSeekingAttentionForAnyone(const ProgressId& id);
void AcknowledgeForEveryone(const ProgressId& id);
void CompleteObjectiveForEveryone(const ProgressId& id);
void CompleteAllForEveryone();

// The object type of missions in object ids.
inline constexpr uint16_t kMissionXIDType = 13004;

}  // namespace ProgressTracking
