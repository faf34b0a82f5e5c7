/*
 * Turns a script tree into lists of animation entries and answers lookups on them. Load matches
 * each known group name against the root's children, resolves clip names through the poser core
 * and speech names through the speech buckets, and stores the results by group number. The lookups
 * read those lists and tolerate bad group numbers, so they also work before a Load, when they find
 * nothing.
 */
#include "game/creatures/ZarnAnimGroups.h"

#include "game/audio/SpeechBucket.h"
#include "game/creatures/ZarnPoserCore.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

// The order must follow the Group enum, because Load uses the same number to pick the name here
// and the list to fill.
const char* const ZarnAnimGroups::kGroupNames[kNumGroups] = {
    "Breathe",        "Dying",       "Drowning",           "RandomIdles",       "PoisonedIdles",
    "LowHealthBreathe", "LowHealthPoisonedIdles", "PayloadLandedNearby", "TookFallingDamage",
    "HurtOwnTeam",    "DidNoDamage", "Crafting",           "Dancing"};

namespace ZarnAnimGroupsLocal {

bool SameNameAscii(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  // The loop ends when either name runs out. The two ends are equal only if both did, so "Dying"
  // does not match "DyingFast".
  return *a == *b;
}

}  // namespace ZarnAnimGroupsLocal

void ZarnAnimGroups::Clear() {
  for (std::vector<Entry>& g : m_Groups) g.clear();
}

void ZarnAnimGroups::Load(const QebScript::Datum* pRoot, const ZarnPoserCore& core) {
  Clear();
  if (pRoot == nullptr) return;
  const uint32_t uRootChildren = pRoot->GetChildCount();
  for (int32_t g = 0; g < kNumGroups; ++g) {
    const QebScript::Datum* pGroup = nullptr;
    for (uint32_t u = 0; u < uRootChildren && pGroup == nullptr; ++u) {
      const QebScript::Datum* pChild = pRoot->GetChild(u);
      if (pChild != nullptr && ZarnAnimGroupsLocal::SameNameAscii(pChild->GetNameText(), kGroupNames[g])) pGroup = pChild;
    }
    if (pGroup == nullptr) continue;
    const uint32_t uChildren = pGroup->GetChildCount();
    std::vector<Entry>& list = m_Groups[g];
    // Five children give three entries, the last without speech. The check after the loop then
    // compares 6 with 5 and reports. A group cut at the limit trips that check too.
    for (uint32_t k = 0; k < uChildren; k += 2) {
      if (list.size() >= kMaxEntriesPerGroup) {
        QEB_ASSERT(!"too many entries in an animation group");
        break;
      }
      const QebScript::Datum* pClip = pGroup->GetChild(k);
      const char* pszClip = pClip != nullptr ? pClip->GetValueText() : nullptr;
      // The entry is stored even when its clip or speech is missing, so entry numbers stay in step
      // with the pairs in the file.
      Entry e{ZarnPoserCore::kInvalidAnimID, 0.0f, -1};
      if (pszClip != nullptr && *pszClip != '\0' && core.GetClipLibrary() != nullptr)
        e.m_fLength = core.FindClipAndLength(pszClip, e.m_iClip);
      if (k + 1 < uChildren) {
        const QebScript::Datum* pSpeech = pGroup->GetChild(k + 1);
        const char* pszSpeech = pSpeech != nullptr ? pSpeech->GetValueText() : nullptr;
        if (pszSpeech != nullptr && *pszSpeech != '\0') e.m_iSpeech = SpeechBucket::FromName(pszSpeech);
      }
      list.push_back(e);
    }
    QEB_ASSERT(list.size() * 2 == uChildren && "one zarn animation define = anim + speech");
  }
}

uint32_t ZarnAnimGroups::GetCount(int32_t iGroup) const {
  return (iGroup >= 0 && iGroup < kNumGroups) ? static_cast<uint32_t>(m_Groups[iGroup].size()) : 0u;
}

// The pointer leads into the group's vector and goes stale at the next Load or Clear.
const ZarnAnimGroups::Entry* ZarnAnimGroups::GetEntry(int32_t iGroup, uint32_t uIndex) const {
  if (iGroup < 0 || iGroup >= kNumGroups || uIndex >= m_Groups[iGroup].size()) return nullptr;
  return &m_Groups[iGroup][uIndex];
}

bool ZarnAnimGroups::Contains(int32_t iGroup, int32_t iClip) const {
  // Entries without a clip hold a negative number, so a negative clip is turned away before it
  // could match them.
  if (iClip < 0 || iGroup < 0 || iGroup >= kNumGroups) return false;
  for (const Entry& e : m_Groups[iGroup])
    if (e.m_iClip == iClip) return true;
  return false;
}

uint32_t ZarnAnimGroups::IndexFromRand(float r, uint32_t n) {
  if (n == 0) return 0;
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 as well.
  if (!(r >= 0.0f)) r = 0.0f;
  if (r > 1.0f) r = 1.0f;
  // With n = 5, r = 0.5 gives 2 and r = 0.99 gives 3.96, cut to 3.
  return static_cast<uint32_t>(r * static_cast<float>(n - 1));
}
