// The ender of the match stage: a singleton that any part of the game reaches
// through GetInstance to end the match (see BaseFlowEnder).
#pragma once

#include "game/app/BaseFlowEnder.h"
#include "qeb/xapp/XEntityClass.h"

class BaseMatchEnder : public BaseFlowEnder {
  QEB_DECLARE_CLASS_RECORD(BaseMatchEnder, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  // Reports "c_pTheInstance == 0" when one exists already, then becomes the
  // instance.
  BaseMatchEnder();
  ~BaseMatchEnder() override;

  static BaseMatchEnder* GetInstance() { return c_pTheInstance; }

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
  FlowPadData m_MatchEnderLd;

 private:
  static inline BaseMatchEnder* c_pTheInstance = nullptr;
};
