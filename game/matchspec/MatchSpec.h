// The MatchSpec: the complete set-up of the current match.
//
// There is one match set-up in the process, the global record g_Ms, kept
// with the state word g_State. The front end, the scheme code, the network
// game and the editor fill it; the match flow and every game subsystem read
// it through the getters below. Every getter performs the checked read of
// MatchSpecDebug on the fields it touches, every setter the checked write.
//
// A match is set up in this order: Kill, Initialise, OpenMatch, then
// FromDatum, Deserialise or the setters, then DebugRepair (defaults for
// every field still unset), then LockMatch.
//
// There is no lock: writes happen only while a chunk is open (set-up), and
// while the match runs every access is a read.
#pragma once

#include <cstdint>

#include "game/matchspec/MatchSpecFieldList.h"
#include "game/matchspec/MatchSpecRecord.h"
#include "qeb/xbase/QebPtr.h"
#include "sys/base/SysTypes.h"

class StreamWriter;
class StreamReader;

namespace QebScript {
class Datum;
}

class MatchSpec {
 public:
  // The state word g_State.
  enum State : uint32_t {
    kState_Init = 0,
    kState_Dead = 1,
    kState_Match_Open = 2,
    kState_Match_Sync = 3,
    kState_Match_Lock = 4,
    kState_Final_Open = 5,
    kState_Final_Sync = 6,
  };

  MatchSpec();
  ~MatchSpec();
  MatchSpec(const MatchSpec&) = delete;
  MatchSpec& operator=(const MatchSpec&) = delete;

  Match m_Match;
  Final m_Final;

  // --- state ---
  static void Initialise();
  static void OpenMatch();
  static void SyncMatch();
  static void LockMatch();
  static void OpenFinal();
  static void SyncFinal();
  static void CloseFinal();
  static void ResetFinal();
  static void Kill();
  static bool IsAlive();
  static uint32_t GetState();

  // The version word that drives reading, and the counters that tie the
  // binary reader's mark count to the record.
  static uint32_t GetCurrentVersion();
  static void SetCurrentVersion(uint32_t uVersion);
  static uint32_t GetAbsentCount();
  static uint32_t GetObsoleteCount();

  // Walks the whole record (g_Ms, m_Match, m_Final) with MatchSpecDebug in
  // its current mode.
  static void WalkRecord();
  static void WalkMatchChunk();

  // --- text form ---
  static QebPtr<QebScript::Datum>& ToDatum(QebPtr<QebScript::Datum>& out);
  static void FromDatum(QebScript::Datum* pDatum);
  static QebPtr<QebScript::Datum>& DebugRepair(QebPtr<QebScript::Datum>& out);
  // A fresh match set-up from a text tree ("g_Ms"): started anew, read from
  // the tree (none: the defaults), repaired where the tree leaves it short,
  // and locked.
  static void LoadLockedFromDatum(QebScript::Datum* pDatum);

  // --- binary form ---
  static HRESULT Serialise(StreamWriter& writer);
  // Reads a whole match set-up. The stream is validated whole before
  // anything is applied: a failure leaves the MatchSpec as it was.
  static HRESULT Deserialise(StreamReader& reader);

  // File forms (text: a data tree dumped to the name; binary: "%s.lef"
  // little-endian and "%s.bef" byte-swapped).
  static HRESULT SaveText(const char* pszFileName);
  static HRESULT LoadText(const char* pszFileName);
  static HRESULT SaveBinary(const char* pszFileName);
  static HRESULT LoadBinary(const char* pszFileName);

  // --- match-wide fields ---
#define MS_DECLARE(T, P, Name) \
  static P Get##Name();        \
  static void Set##Name(P value);
  MATCHSPEC_MATCH_SCALARS(MS_DECLARE)
#undef MS_DECLARE

  static uint32_t GetRoundTimeSecs();
  static bool GetIsNetworkGame();
  // How far the camera's borders reach below the world's minimum and above
  // its maximum. The record holds no such fields yet: both answer zero.
  static XVector2f GetCameraMarginMin() { return XVector2f{0.0f, 0.0f}; }
  static XVector2f GetCameraMarginMax() { return XVector2f{0.0f, 0.0f}; }
  static void SetIsNetworkGame(bool bValue);
  static void SetForceNetworkGame(bool bForce);
  static bool GetForceNetworkGame();
  static uint8_t GetNumRopeSwings();
  static void SetNumRopeSwings(uint8_t uNumRopeSwings);
  static void GetBonusValues(uint8_t* pSauce, uint8_t* pPaste, uint8_t* pSeeds, uint8_t* pTears);
  static void SetBonusValues(uint8_t uSauce, uint8_t uPaste, uint8_t uSeeds, uint8_t uTears);

  // --- counts ---
  static uint32_t GetNumTeams();
  static uint32_t GetNumAlliances();
  static uint32_t GetNumVehicles();
  static uint32_t GetNumMines();
  static uint32_t GetNumOilBarrels();
  static uint32_t GetNumCrates();
  static uint32_t GetNumSentryGuns();
  static uint32_t GetNumElectromagnets();
  static uint32_t GetNumStarScores();
  static uint32_t GetNumZarns(uint32_t uTeam);
  static uint32_t GetTeamZarnCount(uint32_t uTeam);
  static uint32_t GetNumAllianceTeams(uint32_t uAlliance);

  static void SetNumTeams(uint32_t uCount);
  static void SetNumAlliances(uint32_t uCount);
  static void SetNumVehicles(uint32_t uCount);
  static void SetNumMines(uint32_t uCount);
  static void SetNumOilBarrels(uint32_t uCount);
  static void SetNumCrates(uint32_t uCount);
  static void SetNumSentryGuns(uint32_t uCount);
  static void SetNumElectromagnets(uint32_t uCount);
  static void SetNumAllianceTeams(uint32_t uAlliance, uint32_t uCount);
  static void SetTeamZarnCount(uint32_t uTeam, uint32_t uCount);
  static void SetNumZarns(uint32_t uTeam, uint32_t uCount);
  static void ResetSchemeEquip();

  // --- teams ---
#define MS_DECLARE(T, P, Name)                 \
  static P GetTeam##Name(uint32_t uTeam);      \
  static void SetTeam##Name(uint32_t uTeam, P value);
  MATCHSPEC_TEAM_SCALARS(MS_DECLARE)
  MATCHSPEC_TEAM_RESOURCES(MS_DECLARE)
#undef MS_DECLARE
#define MS_DECLARE(T, P, Name) static void SetTeam##Name(uint32_t uTeam, P value);
  MATCHSPEC_TEAM_SETONLY(MS_DECLARE)
#undef MS_DECLARE

  static const XString& GetTeamTitleContent(uint32_t uTeam);
  static bool GetTeamTitleIsIdent(uint32_t uTeam);
  static void SetTeamTitle(uint32_t uTeam, bool bIsIdent, const XString& content);
  static void GetTeamBonusValues(uint32_t uTeam, uint8_t* pSauce, uint8_t* pPaste, uint8_t* pSeeds, uint8_t* pTears);
  static void SetTeamBonusValues(uint32_t uTeam, uint8_t uSauce, uint8_t uPaste, uint8_t uSeeds, uint8_t uTears);
  static uint8_t GetTeamEquipAmmo(uint32_t uTeam, int32_t nEquip);
  static uint8_t GetTeamEquipDelay(uint32_t uTeam, int32_t nEquip);
  static void SetTeamEquip(uint32_t uTeam, int32_t nEquip, uint8_t uAmmo, uint8_t uDelay);
  static bool IsEquipCrateSpawnEnabled(int32_t nEquip);
  static void SetEquipCrateSpawn(int32_t nEquip, bool bValue);
  static bool TeamUsesRewardBazooka(uint32_t uTeam);
  static bool TeamUsesRewardGrenade(uint32_t uTeam);
  static bool IsAITeam(uint32_t uTeam);
  static uint32_t GetTeamTotalHealth(uint32_t uTeam);
  // The team's colour from the first team colour table (ARGB).
  static uint32_t GetTeamColour(uint32_t uTeam);
  static XString GetTeamName(uint32_t uTeam);

  // --- creatures ---
#define MS_DECLARE(T, P, Name)                                \
  static P GetZarn##Name(uint32_t uTeam, uint32_t uZarn);     \
  static void SetZarn##Name(uint32_t uTeam, uint32_t uZarn, P value);
  MATCHSPEC_ZARN_SCALARS(MS_DECLARE)
#undef MS_DECLARE
  static const XString& GetZarnUGCRestrictedName(uint32_t uTeam, uint32_t uZarn);
  static void SetZarnUGCRestrictedName(uint32_t uTeam, uint32_t uZarn, const XString& name);
  static const XString& GetZarnTitleContent(uint32_t uTeam, uint32_t uZarn);
  static bool GetZarnTitleIsIdent(uint32_t uTeam, uint32_t uZarn);
  static void SetZarnTitle(uint32_t uTeam, uint32_t uZarn, bool bIsIdent, const XString& content);
  static XString GetZarnName(uint32_t uTeam, uint32_t uZarn);

  // --- alliances ---
  static uint32_t GetAllianceTeam(uint32_t uAlliance, uint32_t uPosition);
  static void SetAllianceTeam(uint32_t uAlliance, uint32_t uPosition, uint32_t uTeam);
  static const XString& GetAllianceTitleLabel(uint32_t uAlliance);
  static void SetAllianceTitleLabel(uint32_t uAlliance, const XString& label);
  static int32_t GetTeamAlliance(uint32_t uTeam);
  static bool AreTeamsAllied(uint32_t uTeamA, uint32_t uTeamB);
  static bool AllianceHasAITeam(uint32_t uAlliance);
  static bool AllianceHasHumanTeam(uint32_t uAlliance);
  static bool IsAllianceAllAI(uint32_t uAlliance);
  static bool IsAllianceAllHuman(uint32_t uAlliance);

  // --- star scores ---
  static uint32_t GetStarScore(uint32_t uIndex);
  static void SetStarScore(uint32_t uIndex, uint32_t uScore);

  // --- placed objects ---
  static VehicleID GetVehicleID(uint32_t uIndex);
  static void SetVehicleID(uint32_t uIndex, uint32_t uKind);
#define MS_DECLARE(T, P, Name)                  \
  static P GetVehicle##Name(uint32_t uIndex);   \
  static void SetVehicle##Name(uint32_t uIndex, P value);
  MATCHSPEC_VEHICLE_SCALARS(MS_DECLARE)
#undef MS_DECLARE

  static int32_t GetMineID(uint32_t uIndex);
  static XVector2f GetMinePosition(uint32_t uIndex);
  static bool GetMineIsDud(uint32_t uIndex);
  static bool GetMinePlaceOnGround(uint32_t uIndex);
  static void SetMine(uint32_t uIndex, const XVector2f& position, bool bIsDud, bool bPlaceOnGround);

  static int32_t GetOilBarrelID(uint32_t uIndex);
  static XVector2f GetOilBarrelPosition(uint32_t uIndex);
  static bool GetOilBarrelPlaceOnGround(uint32_t uIndex);
  static void SetOilBarrel(uint32_t uIndex, const XVector2f& position, bool bPlaceOnGround);

  static void GetCrate(uint32_t uIndex, XVector2f* pPosition, bool* pPlaceOnGround, uint32_t* pTypeIndex,
                       uint32_t* pContentIndex, uint32_t* pCustomAmmo, bool* pIsVital, bool* pIsIndestructible,
                       int32_t* pAlliance);
  static void GetCrateExtraContents(uint32_t uIndex, uint32_t* pContentIndex2, uint32_t* pCustomAmmo2,
                                    uint32_t* pContentIndex3, uint32_t* pCustomAmmo3, uint32_t* pContentIndex4,
                                    uint32_t* pCustomAmmo4);
  static void SetCrateExtraContents(uint32_t uIndex, uint32_t uContentIndex2, uint32_t uCustomAmmo2,
                                    uint32_t uContentIndex3, uint32_t uCustomAmmo3, uint32_t uContentIndex4,
                                    uint32_t uCustomAmmo4);
  static int32_t GetCrateID(uint32_t uIndex);
  static void SetCrate(uint32_t uIndex, const XVector2f& position, bool bPlaceOnGround, uint32_t uTypeIndex,
                       uint32_t uContentIndex, uint32_t uCustomAmmo, bool bIsVital, bool bIsIndestructible);

  static void GetSentryGun(uint32_t uIndex, int32_t* pOwningTeam, XVector2f* pPosition, bool* pPlaceOnGround);
  static void SetSentryGun(uint32_t uIndex, int32_t nOwningTeam, const XVector2f& position, bool bPlaceOnGround);

  static void GetElectromagnet(uint32_t uIndex, bool* pAttract, bool* pEverlasting, XVector2f* pPosition,
                               bool* pPlaceOnGround);
  static void SetElectromagnet(uint32_t uIndex, bool bAttract, bool bEverlasting, const XVector2f& position,
                               bool bPlaceOnGround);
};

// The one match set-up of the process.
extern MatchSpec g_Ms;
