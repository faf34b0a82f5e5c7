// The interface data cache: marks and values that the front-end screens
// and the match flow share.
//
// An engine service that the game flow creates at boot; one instance at a
// time, reached through GetInstance. The match flow writes and reads its
// marks: the match is open, the mission has finished loading, the level
// failed, the save is done, the results screen may go on; the target time
// of a timed level; the current mission's id and name; each lobby team's
// wins; and the mark that the current network match lost its peer-to-peer
// match object, which the front end reads to tell the players why the
// match ended. While a cache exists it is the game flow's receiver of that
// last mark.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_NUI_Cache = {
    0xA23291B2, 0x9381, 0x4DD4, {0xB9, 0x54, 0x3A, 0x64, 0x82, 0x13, 0x72, 0x69}};

class NUI_Cache : public Service {
  QEB_DECLARE_CLASS_RECORD(NUI_Cache, XServiceClass)

 public:
  static constexpr uint32_t kMaxLobbyTeams = 6;

  // The engine creates the cache by class; the first one becomes the
  // instance (a second reports "c_pTheInstance == 0" and stays aside).
  NUI_Cache();
  ~NUI_Cache() override;

  // Makes a cache outside the engine's task manager (kept until Destroy);
  // reports "c_pTheInstance == 0" and keeps the old one when one exists.
  static NUI_Cache* Create();
  // Drops the cache made by Create and disconnects whichever cache is the
  // instance from the game flow.
  static void Destroy();
  // The cache, or null.
  static NUI_Cache* GetInstance() { return c_pTheInstance; }

  // The current network match lost its peer-to-peer match object.
  void SetPeerMatchLost(bool bLost) { m_bPeerMatchLost = bLost; }
  bool IsPeerMatchLost() const { return m_bPeerMatchLost; }

  // The match's marks.
  void SetMatchOpened(bool b) { m_bMatchOpened = b; }
  bool IsMatchOpened() const { return m_bMatchOpened; }
  void SetMissionLoadFinished(bool b) { m_bMissionLoadFinished = b; }
  bool HasMissionLoadFinished() const { return m_bMissionLoadFinished; }
  void SetLevelFailed(bool b) { m_bLevelFailed = b; }
  bool IsLevelFailed() const { return m_bLevelFailed; }
  void SetSaveDone(bool b) { m_bSaveDone = b; }
  bool IsSaveDone() const { return m_bSaveDone; }
  // The results screen may go on (true unless a results screen holds it).
  void SetResultsScreenDone(bool b) { m_bResultsScreenDone = b; }
  bool IsResultsScreenDone() const { return m_bResultsScreenDone; }

  // The target time of a timed level, in seconds; 0 when none is set.
  void SetTargetTime(float f) { m_fTargetTime = f; }
  float GetTargetTime() const { return m_fTargetTime; }

  void SetCurrentMission(uint32_t uId, const std::string& strName) {
    m_uMissionID = uId;
    m_strMissionName = strName;
  }
  uint32_t GetCurrentMissionID() const { return m_uMissionID; }
  const std::string& GetCurrentMissionName() const { return m_strMissionName; }

  // Wins of lobby teams 0..5 (a team above 5 reports
  // "team < NETSETUP_MAX_LOBBY_PLAYERS" and counts nothing).
  void AddTeamWin(uint32_t uTeam);
  uint32_t GetTeamWins(uint32_t uTeam) const;
  void ClearTeamWins();

 private:
  static inline NUI_Cache* c_pTheInstance = nullptr;
  static inline QebPtr<NUI_Cache> s_pCreated;

  bool m_bPeerMatchLost = false;
  bool m_bMatchOpened = false;
  bool m_bMissionLoadFinished = false;
  bool m_bLevelFailed = false;
  bool m_bSaveDone = false;
  bool m_bResultsScreenDone = true;
  float m_fTargetTime = 0.0f;
  uint32_t m_uMissionID = 0;
  std::string m_strMissionName;
  uint32_t m_aTeamWins[kMaxLobbyTeams] = {};
};
