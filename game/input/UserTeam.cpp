/*
 * Keeps a team's names and choices, and separates edits from plain fills. Setters for entered
 * names, resources and reward weapons mark the team changed, while those for verified and NoUGC
 * names, the pending name and the bulk fillers leave the mark as it was. Creature access is
 * bounded by kMaxZarns, so a bad index never reaches the arrays.
 */
#include "game/input/UserTeam.h"

namespace {

// The getters return references, so the fallback text must outlive the call; a local string would
// leave them dangling.
const XString& EmptyText() {
  static const XString s_Empty;
  return s_Empty;
}

}  // namespace

// Written by hand so that the copy starts with m_uChanged at 0. A new field must be added here as
// well, whereas the defaulted assignment picks it up by itself.
UserTeam::UserTeam(const UserTeam& other)
    : m_TeamName(other.m_TeamName),
      m_PreviousTeamName(other.m_PreviousTeamName),
      m_VerifiedTeamName(other.m_VerifiedTeamName),
      m_NoUGCTeamName(other.m_NoUGCTeamName),
      m_SpeechBank(other.m_SpeechBank),
      m_Gravestone(other.m_Gravestone),
      m_HeadAttachment(other.m_HeadAttachment),
      m_EyesAttachment(other.m_EyesAttachment),
      m_MouthAttachment(other.m_MouthAttachment),
      m_VictoryDance(other.m_VictoryDance),
      m_FanFare(other.m_FanFare),
      m_Owner(other.m_Owner),
      m_uUsesRewardBazooka(other.m_uUsesRewardBazooka),
      m_uUsesRewardGrenade(other.m_uUsesRewardGrenade),
      m_uInUse(other.m_uInUse),
      m_uEditable(other.m_uEditable),
      m_uChanged(0),
      m_uRenamePending(other.m_uRenamePending),
      m_PendingName(other.m_PendingName) {
  for (uint32_t i = 0; i < kMaxZarns; ++i) {
    m_ZarnNames[i] = other.m_ZarnNames[i];
    m_VerifiedZarnNames[i] = other.m_VerifiedZarnNames[i];
    m_NoUGCZarnNames[i] = other.m_NoUGCZarnNames[i];
  }
}

// Starting with no names, setting "A" makes both names "A"; then "B" gives previous "A", and "C"
// gives previous "B". The verified name is untouched, so GetTeamName keeps returning it while it
// is set.
void UserTeam::SetTeamName(const XString& name) {
  if (!m_TeamName.IsEmpty()) m_PreviousTeamName = m_TeamName;
  m_TeamName = name;
  if (m_PreviousTeamName.IsEmpty()) m_PreviousTeamName = name;
  MarkChanged();
}

// The choice is made per creature, so one team can show verified and entered names side by side.
const XString& UserTeam::GetZarnName(uint32_t uIndex) const {
  if (uIndex >= kMaxZarns) return EmptyText();
  return m_VerifiedZarnNames[uIndex].IsEmpty() ? m_ZarnNames[uIndex] : m_VerifiedZarnNames[uIndex];
}

void UserTeam::SetZarnName(uint32_t uIndex, const XString& name) {
  if (uIndex >= kMaxZarns) return;
  m_ZarnNames[uIndex] = name;
  MarkChanged();
}

const XString& UserTeam::GetVerifiedZarnName(uint32_t uIndex) const {
  return uIndex < kMaxZarns ? m_VerifiedZarnNames[uIndex] : EmptyText();
}

void UserTeam::SetVerifiedZarnName(uint32_t uIndex, const XString& name) {
  if (uIndex < kMaxZarns) m_VerifiedZarnNames[uIndex] = name;
}

const XString& UserTeam::GetZarnNoUGCName(uint32_t uIndex) const {
  return uIndex < kMaxZarns ? m_NoUGCZarnNames[uIndex] : EmptyText();
}

void UserTeam::SetZarnNoUGCName(uint32_t uIndex, const XString& name) {
  if (uIndex < kMaxZarns) m_NoUGCZarnNames[uIndex] = name;
}

// Afterwards the display getters fall back to the entered names. The NoUGC names stay.
void UserTeam::ClearVerifiedNames() {
  m_VerifiedTeamName = XString();
  for (XString& name : m_VerifiedZarnNames) name = XString();
}

// Like the other resource setters, this marks the team changed even when the text is the same as
// before.
void UserTeam::SetSpeechBank(const XString& gid) {
  m_SpeechBank = gid;
  MarkChanged();
}

void UserTeam::SetGravestone(const XString& gid) {
  m_Gravestone = gid;
  MarkChanged();
}

void UserTeam::SetHeadAttachment(const XString& gid) {
  m_HeadAttachment = gid;
  MarkChanged();
}

void UserTeam::SetEyesAttachment(const XString& gid) {
  m_EyesAttachment = gid;
  MarkChanged();
}

void UserTeam::SetMouthAttachment(const XString& gid) {
  m_MouthAttachment = gid;
  MarkChanged();
}

void UserTeam::SetVictoryDance(const XString& gid) {
  m_VictoryDance = gid;
  MarkChanged();
}

void UserTeam::SetFanFare(const XString& gid) {
  m_FanFare = gid;
  MarkChanged();
}

void UserTeam::SetUsesRewardBazooka(bool bUses) {
  m_uUsesRewardBazooka = bUses ? 1 : 0;
  MarkChanged();
}

void UserTeam::SetUsesRewardGrenade(bool bUses) {
  m_uUsesRewardGrenade = bUses ? 1 : 0;
  MarkChanged();
}

// The flag follows the text, so the two cannot disagree. The team is not marked changed here;
// RequestRename adds that.
void UserTeam::SetPendingName(const XString& name) {
  m_PendingName = name;
  m_uRenamePending = name.IsEmpty() ? 0 : 1;
}

// The previous name and the creature names keep their values.
void UserTeam::SetNames(const XString& name, const XString& verifiedName, const XString& noUGCName) {
  m_TeamName = name;
  m_VerifiedTeamName = verifiedName;
  m_NoUGCTeamName = noUGCName;
}

// All seven parameters have the same type, so swapped arguments still compile; keep callers in
// this order. Unlike the single setters, this does not mark the team changed.
void UserTeam::SetResources(const XString& speechBank, const XString& gravestone, const XString& head,
                            const XString& eyes, const XString& mouth, const XString& victoryDance,
                            const XString& fanFare) {
  m_SpeechBank = speechBank;
  m_Gravestone = gravestone;
  m_HeadAttachment = head;
  m_EyesAttachment = eyes;
  m_MouthAttachment = mouth;
  m_VictoryDance = victoryDance;
  m_FanFare = fanFare;
}

// Sets both flags without the changed mark that the single setters add.
void UserTeam::SetRewardWeapons(bool bBazooka, bool bGrenade) {
  m_uUsesRewardBazooka = bBazooka ? 1 : 0;
  m_uUsesRewardGrenade = bGrenade ? 1 : 0;
}
