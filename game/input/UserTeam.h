// A saved team: its names, its eight creatures' names and the cosmetic
// choices that go with it, owned by one local player (a peep).
//
// Names come in three forms: the entered name (what the player typed), the
// verified name (what the online text check returned; when set, it is the
// name shown and saved) and the NoUGC name (shown where user content must
// be hidden). A team is a value: copying it copies every field, but a copy
// made by construction starts unchanged; assignment keeps the changed flag.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

// Index of a local player (UserMan's peep table); 100 for none.
using PeepIndex = uint32_t;

class UserTeam {
 public:
  // The creatures of a team.
  static constexpr uint32_t kMaxZarns = 8;

  UserTeam() = default;
  explicit UserTeam(PeepIndex uOwner) : m_Owner(uOwner) {}
  UserTeam(const UserTeam& other);
  UserTeam& operator=(const UserTeam& other) = default;

  // The verified name when set, else the entered name.
  const XString& GetTeamName() const { return m_VerifiedTeamName.IsEmpty() ? m_TeamName : m_VerifiedTeamName; }
  // The entered name becomes the previous one (when there was one) and the
  // text the entered one; an empty previous name takes the new one too.
  void SetTeamName(const XString& name);
  const XString& GetEnteredName() const { return m_TeamName; }
  const XString& GetPreviousTeamName() const { return m_PreviousTeamName; }
  const XString& GetVerifiedTeamName() const { return m_VerifiedTeamName; }
  void SetVerifiedTeamName(const XString& name) { m_VerifiedTeamName = name; }
  const XString& GetNoUGCTeamName() const { return m_NoUGCTeamName; }
  void SetNoUGCTeamName(const XString& name) { m_NoUGCTeamName = name; }

  // Creature i (0..7): the verified name when set, else the entered one.
  // Past the last creature the getters give the empty text and the setters
  // do nothing.
  const XString& GetZarnName(uint32_t uIndex) const;
  void SetZarnName(uint32_t uIndex, const XString& name);
  const XString& GetVerifiedZarnName(uint32_t uIndex) const;
  void SetVerifiedZarnName(uint32_t uIndex, const XString& name);
  const XString& GetZarnNoUGCName(uint32_t uIndex) const;
  void SetZarnNoUGCName(uint32_t uIndex, const XString& name);
  // The verified team and creature names emptied (no changed mark).
  void ClearVerifiedNames();

  // The seven resource texts (GID texts of resource group entries); each
  // setter marks the team changed.
  const XString& GetSpeechBank() const { return m_SpeechBank; }
  const XString& GetGravestones() const { return m_Gravestone; }
  const XString& GetHeadAttachment() const { return m_HeadAttachment; }
  const XString& GetEyesAttachment() const { return m_EyesAttachment; }
  const XString& GetMouthAttachment() const { return m_MouthAttachment; }
  const XString& GetVictoryDance() const { return m_VictoryDance; }
  const XString& GetFanFare() const { return m_FanFare; }
  void SetSpeechBank(const XString& gid);
  void SetGravestone(const XString& gid);
  void SetHeadAttachment(const XString& gid);
  void SetEyesAttachment(const XString& gid);
  void SetMouthAttachment(const XString& gid);
  void SetVictoryDance(const XString& gid);
  void SetFanFare(const XString& gid);

  bool UsesRewardBazooka() const { return m_uUsesRewardBazooka != 0; }
  bool UsesRewardGrenade() const { return m_uUsesRewardGrenade != 0; }
  void SetUsesRewardBazooka(bool bUses);
  void SetUsesRewardGrenade(bool bUses);

  PeepIndex GetOwner() const { return m_Owner; }
  void SetOwner(PeepIndex uOwner) { m_Owner = uOwner; }
  // Whether this is its owner's current team.
  bool IsInUse() const { return m_uInUse != 0; }
  void SetInUse(bool bInUse) { m_uInUse = bInUse ? 1 : 0; }
  // Whether the player may edit the team (true unless saved otherwise).
  bool IsEditable() const { return m_uEditable != 0; }
  void SetEditable(bool bEditable) { m_uEditable = bEditable ? 1 : 0; }
  // Whether an edit was made since the team was loaded or saved.
  bool IsChanged() const { return m_uChanged != 0; }
  void ClearChanged() { m_uChanged = 0; }
  // A rename waiting for the next save: the team is stored under the new
  // name in place of the block of its current one. An empty name cancels.
  bool HasPendingName() const { return m_uRenamePending != 0; }
  const XString& GetPendingName() const { return m_PendingName; }
  void SetPendingName(const XString& name);
  // A rename asked for: the pending name kept and the team changed (the
  // team manager's save applies it).
  void RequestRename(const XString& name) {
    SetPendingName(name);
    MarkChanged();
  }

  // Fillers for the editor and tests: the three team names at once (no
  // changed mark), the seven resources and the two reward flags.
  void SetNames(const XString& name, const XString& verifiedName, const XString& noUGCName);
  void SetResources(const XString& speechBank, const XString& gravestone, const XString& head, const XString& eyes,
                    const XString& mouth, const XString& victoryDance, const XString& fanFare);
  void SetRewardWeapons(bool bBazooka, bool bGrenade);

 private:
  void MarkChanged() { m_uChanged = 1; }

  XString m_TeamName;
  XString m_PreviousTeamName;
  XString m_VerifiedTeamName;
  XString m_NoUGCTeamName;
  XString m_SpeechBank;
  XString m_Gravestone;
  XString m_HeadAttachment;
  XString m_EyesAttachment;
  XString m_MouthAttachment;
  XString m_VictoryDance;
  XString m_FanFare;
  XString m_ZarnNames[kMaxZarns];
  XString m_VerifiedZarnNames[kMaxZarns];
  XString m_NoUGCZarnNames[kMaxZarns];
  PeepIndex m_Owner = 0;
  uint8_t m_uUsesRewardBazooka = 0;
  uint8_t m_uUsesRewardGrenade = 0;
  uint8_t m_uInUse = 0;
  uint8_t m_uEditable = 1;
  uint8_t m_uChanged = 0;
  uint8_t m_uRenamePending = 0;
  XString m_PendingName;
};
