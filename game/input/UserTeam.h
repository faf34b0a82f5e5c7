// A saved team: its names, its creatures' names and its resources, as the
// match set-up reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/XString.h"

class UserTeam {
 public:
  // The creatures of a team.
  static constexpr uint32_t kMaxZarns = 8;

  UserTeam() = default;

  // The platform-verified name when set, else the entered name.
  const XString& GetTeamName() const { return m_VerifiedName.IsEmpty() ? m_Name : m_VerifiedName; }
  const XString& GetNoUGCTeamName() const { return m_NoUGCName; }
  // The name as the player entered it.
  const XString& GetEnteredName() const { return m_Name; }
  uint32_t GetZarnCount() const { return static_cast<uint32_t>(m_Zarns.size()); }
  // Creature i: the verified name when set, else the entered one (empty past the end).
  const XString& GetZarnName(uint32_t uIndex) const;
  const XString& GetNoUGCZarnName(uint32_t uIndex) const;

  const XString& GetSpeechBank() const { return m_SpeechBank; }
  const XString& GetGravestones() const { return m_Gravestone; }
  const XString& GetHeadAttachment() const { return m_Head; }
  const XString& GetEyesAttachment() const { return m_Eyes; }
  const XString& GetMouthAttachment() const { return m_Mouth; }
  const XString& GetVictoryDance() const { return m_VictoryDance; }
  const XString& GetFanFare() const { return m_FanFare; }
  bool UsesRewardBazooka() const { return m_bRewardBazooka; }
  bool UsesRewardGrenade() const { return m_bRewardGrenade; }
  // Whether the player may edit the team (true unless saved otherwise).
  bool IsEditable() const { return m_bEditable; }
  // A rename waiting for the next save: the team is stored under the new
  // name in place of the entry of its current one.
  bool HasPendingName() const { return m_bNamePending; }
  const XString& GetPendingName() const { return m_PendingName; }
  // Whether a setter changed the team since it was loaded or saved.
  bool IsChanged() const { return m_bChanged; }

  // Filling a team (the save data and the team editor do this).
  void SetNames(const XString& name, const XString& verifiedName, const XString& noUGCName);
  void AddZarn(const XString& name, const XString& verifiedName, const XString& noUGCName);
  void SetResources(const XString& speechBank, const XString& gravestone, const XString& head, const XString& eyes,
                    const XString& mouth, const XString& victoryDance, const XString& fanFare);
  void SetRewardWeapons(bool bBazooka, bool bGrenade);

  // The field setters the save data reads into; each marks the team
  // changed. The creature setters make room for creature i.
  void SetTeamName(const XString& name);
  void SetNoUGCTeamName(const XString& name);
  void SetSpeechBankGID(const XString& gid);
  void SetGravestonesGID(const XString& gid);
  void SetHeadAttachmentGID(const XString& gid);
  void SetMouthAttachmentGID(const XString& gid);
  void SetEyesAttachmentGID(const XString& gid);
  void SetVictoryDanceGID(const XString& gid);
  void SetFanFareGID(const XString& gid);
  void SetUsesRewardBazooka(bool bUses);
  void SetUsesRewardGrenade(bool bUses);
  void SetZarnName(uint32_t uIndex, const XString& name);
  void SetZarnNoUGCName(uint32_t uIndex, const XString& name);
  void SetEditable(bool bEditable);
  // Asks for a rename at the next save; an empty name cancels it.
  void SetPendingName(const XString& name);
  void ClearChanged() { m_bChanged = false; }

 private:
  struct ZarnName {
    XString Name;
    XString VerifiedName;
    XString NoUGCName;
  };
  XString m_Name;
  XString m_VerifiedName;
  XString m_NoUGCName;
  std::vector<ZarnName> m_Zarns;
  XString m_SpeechBank;
  XString m_Gravestone;
  XString m_Head;
  XString m_Eyes;
  XString m_Mouth;
  XString m_VictoryDance;
  XString m_FanFare;
  bool m_bRewardBazooka = false;
  bool m_bRewardGrenade = false;
  bool m_bEditable = true;
  bool m_bNamePending = false;
  bool m_bChanged = false;
  XString m_PendingName;
  XString m_PreviousName;

  // Creature i, made when missing; null past the last creature a team has.
  ZarnName* ZarnAt(uint32_t uIndex);
};
