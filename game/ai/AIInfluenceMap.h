// The AI's influence map manager and the AI's random stream.
//
// It owns the root cell of the map (AIInfluenceMapCell), takes the grid
// geometry from the landscape bounds, and spreads the recomputation of the
// scores over the logic ticks as a queue of update kinds, each a few passes
// (kind 5: land cover and surface; 3: heat decay and spread; 9: land
// density and the darkside pairs; 1: land cover). Explosions heat the
// square they land in.
//
// The AI's turn planning draws its random numbers from the stream kept
// here. The stream, the pending kinds and the resume position are logical
// state, so every machine of a network game draws and recomputes alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/XRandom.h"

class AIInfluenceMapCell;

inline constexpr GUID CLSID_AIInfluenceMap = {
    0xC9214F92, 0x4D2C, 0x4FA7, {0xA1, 0x83, 0x4C, 0x8C, 0x6D, 0x9F, 0xDD, 0x8B}};

class AIInfluenceMap : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(AIInfluenceMap, XEntityClass)

 public:
  // Everything a turn start marks: heat, land density, surface (two bits)
  // and land cover.
  static constexpr uint32_t kAllDirty = 0xAE;

  struct InfluenceData {
    uint32_t m_Pending;
    // Level-0 row, level-0 column, level-1 row, level-1 column, level-2 row,
    // level-2 column.
    uint16_t m_Resume[6];
    uint8_t m_Level;
    uint8_t m_ResumeFlag;
    uint8_t m_Pad[2];
    uint32_t m_Kind;  // 0: none
    uint32_t m_Phase;
    uint32_t m_LastPhase;
    XRandom m_Random;
  };
  static_assert(offsetof(InfluenceData, m_Resume) == 4);
  static_assert(offsetof(InfluenceData, m_Level) == 16);
  static_assert(offsetof(InfluenceData, m_Kind) == 20);
  static_assert(offsetof(InfluenceData, m_Random) == 32);
  static_assert(sizeof(InfluenceData) == 56);
  static constexpr uint32_t kOwnDataSize = sizeof(InfluenceData);

  AIInfluenceMap();
  ~AIInfluenceMap() override;
  static AIInfluenceMap* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fTime) override;
  // Logs how often the round's explosions heated a square.
  void OnRemoved() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it (or marks it): a quiet
  // one keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  // The turn start: every square is redone, kind by kind.
  void MarkAllDirty();
  void AddExplosionHeat(float fX, float fY);
  // Position relative to the landscape's bottom-left corner.
  void MarkRegionDirty(float fX, float fY, float fDistance, uint32_t uBits);
  void SetPendingBits(uint32_t uBits) { SetLogical(m_Ld.m_Pending, m_Ld.m_Pending | uBits); }
  void ClearPendingBits(uint32_t uBits) { SetLogical(m_Ld.m_Pending, m_Ld.m_Pending & ~uBits); }
  uint8_t GetScoreAt(float fX, float fY, int32_t iType) const;
  bool FindDarksidePoint(float fX, float fY, float* pX, float* pY, int32_t iFacing, int32_t iEquipId) const;
  // Runs pass 13 over the whole map at once.
  void RunWholePass13();

  // The AI's random stream.
  uint32_t GetRandomInt();
  float GetRandomFloat();

  bool IsSetUp() const { return m_bSetUp; }
  uint32_t GetPending() const { return m_Ld.m_Pending; }
  uint32_t GetKind() const { return m_Ld.m_Kind; }
  uint32_t GetPhase() const { return m_Ld.m_Phase; }
  uint32_t GetLastPhase() const { return m_Ld.m_LastPhase; }
  const XRandom& GetRandom() const { return m_Ld.m_Random; }
  // Explosions that heated a square since the round began (not logical
  // data: a count for the round's log).
  uint32_t GetHeatsThisRound() const { return m_uHeatsThisRound; }
  AIInfluenceMapCell* GetRoot() const { return m_pInfluenceMap; }
  const char* GetDebugText() const { return "Error - X_DEBUG_AI_INFLUENCEMAP not defined"; }

  // Whether a block from outside may be restored: the pending bits, the
  // resume position, the kind and its phase, and the stream's word index
  // and count-down within their ranges.
  static bool IsValidBlock(const InfluenceData& data);

 private:
  void SetUp();
  void TakeNextKind();
  void StepKind();
  void LoadResume();
  void SaveResume();

  AIInfluenceMapCell* m_pInfluenceMap = nullptr;
  bool m_bSetUp = false;
  uint32_t m_RequestWord = 0;
  uint32_t m_uHeatsThisRound = 0;
  InfluenceData m_Ld;
  static inline AIInfluenceMap* c_pTheInstance = nullptr;
};
