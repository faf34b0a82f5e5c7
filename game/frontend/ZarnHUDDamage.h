// A damage or healing number of the HUD: it starts at a creature, rises 5
// world units every logic tick and goes idle once it has risen 500 (100
// ticks). The manager keeps a pool of 48 and the match flow waits until all
// are idle. Position, colour and idle state are logical data (44 bytes); the
// text is not, so a restored number keeps the text it had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

struct CXPrimitiveCaptureNode;

inline constexpr GUID CLSID_ZarnHUDDamage = {
    0x33505C9A, 0x8F41, 0x4BFF, {0xB9, 0x76, 0x56, 0xBD, 0x5C, 0xA9, 0x6A, 0x4B}};

class ZarnHUDDamage : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDDamage, XEntityClass)

 public:
  enum Style : int32_t { kStyle_Damage = 0, kStyle_Healing = 1 };
  static constexpr float kRisePerTick = 5.0f;
  static constexpr float kRiseHeight = 500.0f;

  struct Block {
    float m_Position[3];
    float m_StartPosition[3];
    float m_Colour[4];
    bool m_bIdle;
    uint8_t m_Padding[3];
  };
  static_assert(sizeof(Block) == 44);
  static_assert(offsetof(Block, m_Colour) == 24 && offsetof(Block, m_bIdle) == 40);
  static constexpr uint32_t kOwnDataSize = sizeof(Block);

  ZarnHUDDamage();
  // The capture must have been freed (ReleaseGraphics).
  ~ZarnHUDDamage() override;
  // The first frame after Start draws the number's picture (nothing shows);
  // later frames show it at the number's place.
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;
  void OnRemoved() override;
  // A restored number draws its picture again (its text, the restored
  // colour) rather than show the picture it had before.
  void PostRestoreSnapshot() override;
  const CXPrimitiveCaptureNode* GetCapture() const { return m_CaptureHandle; }

  // Red for kStyle_Damage, green for kStyle_Healing; the text is "%u".
  void Start(float fX, float fY, float fZ, uint32_t uAmount, int32_t iStyle);
  bool IsIdle() const { return m_Ld.m_bIdle; }
  float LogicUpdate(float fLogicalTime) override;
  // Start and a rising number's update are the block's only writers, and
  // both mark it: an idle number keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

  // A block from outside (a replay, a peer): an idle byte of 0 or 1, finite
  // numbers, and a showing number that can still finish its rise. Anything
  // else would hold the match flow, which waits for every number to finish.
  static constexpr float kMaxHeight = 1.0e6f;
  static bool IsValidBlock(const uint8_t* pBlock);

  const Block& GetBlock() const { return m_Ld; }
  const std::string& GetText() const { return m_Text; }
  bool IsDirty() const { return m_bDirty; }

 private:
  Block m_Ld;
  std::string m_Text;
  CXPrimitiveCaptureNode* m_CaptureHandle = nullptr;
  bool m_bDirty = true;
};
