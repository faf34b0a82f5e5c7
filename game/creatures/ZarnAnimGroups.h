// The creature's animation groups: thirteen lists of {clip, length, speech
// event} read from "scripts:/Scripts/ZarnAnimationGroups.txt", where each
// group holds its entries as pairs of children (clip name, speech event
// name). The poser picks idle, dying, drowning, crafting and dancing clips
// from them.
#pragma once

#include <cstdint>
#include <vector>

namespace QebScript {
class Datum;
}
class ZarnPoserCore;

class ZarnAnimGroups {
 public:
  enum Group : int32_t {
    kBreathe = 0,
    kDying,
    kDrowning,
    kRandomIdles,
    kPoisonedIdles,
    kLowHealthBreathe,
    kLowHealthPoisonedIdles,
    kPayloadLandedNearby,
    kTookFallingDamage,
    kHurtOwnTeam,
    kDidNoDamage,
    kCrafting,
    kDancing,
    kNumGroups
  };
  struct Entry {
    int32_t m_iClip;    // -1 when the clip library lacks it
    float m_fLength;    // seconds, 0 when missing
    int32_t m_iSpeech;  // speech bucket, -1 for none
  };
  static_assert(sizeof(Entry) == 12);

  static const char* const kGroupNames[kNumGroups];
  static constexpr const char* kFileName = "scripts:/Scripts/ZarnAnimationGroups.txt";
  // A group with more pairs than this is cut there (reported): no data of
  // ours comes near it, and a hostile file must not grow the lists unbounded.
  static constexpr uint32_t kMaxEntriesPerGroup = 256;

  // Empties every group, then fills them from the file's root: the first
  // child of each group's name (ASCII case folded). Clip names are looked up
  // in the core's library. An odd child count is reported and its last clip
  // gets no speech event. A null root leaves every group empty.
  void Load(const QebScript::Datum* pRoot, const ZarnPoserCore& core);
  void Clear();

  uint32_t GetCount(int32_t iGroup) const;
  // Null for a group number out of range or an entry past the group's end.
  const Entry* GetEntry(int32_t iGroup, uint32_t uIndex) const;
  // Whether the clip is one of the group's entries (never for -1).
  bool Contains(int32_t iGroup, int32_t iClip) const;
  // The index RandomIndex gives for r in [0, 1] and n entries: the integer
  // part of r x (n - 1), so the last entry comes only with r exactly 1.
  static uint32_t IndexFromRand(float r, uint32_t n);

 private:
  std::vector<Entry> m_Groups[kNumGroups];
};
