// The ender of the turn stage: a singleton that any part of the game reaches
// through GetInstance to end the turn (see BaseFlowEnder).
#pragma once

#include "game/app/BaseFlowEnder.h"
#include "qeb/xapp/XEntityClass.h"

class BaseTurnEnder : public BaseFlowEnder {
  QEB_DECLARE_CLASS_RECORD(BaseTurnEnder, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  // Reports "c_pTheInstance == 0" when one exists already, then becomes the
  // instance.
  BaseTurnEnder();
  ~BaseTurnEnder() override;

  static BaseTurnEnder* GetInstance() { return c_pTheInstance; }

  void Initialize() override {}
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}

  uint32_t GetDataSize() override;
  uint32_t SaveData(uint8_t* pOut) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                       uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;

 protected:
  FlowPadData m_TurnEnderLd;

 private:
  static inline BaseTurnEnder* c_pTheInstance = nullptr;
};
