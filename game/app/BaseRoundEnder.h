// The ender of the round stage: a singleton that any part of the game reaches
// through GetInstance to end the round (see BaseFlowEnder).
#pragma once

#include "game/app/BaseFlowEnder.h"
#include "qeb/xapp/XEntityClass.h"

class BaseRoundEnder : public BaseFlowEnder {
  QEB_DECLARE_CLASS_RECORD(BaseRoundEnder, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  // Reports "c_pTheInstance == 0" when one exists already, then becomes the
  // instance.
  BaseRoundEnder();
  ~BaseRoundEnder() override;

  static BaseRoundEnder* GetInstance() { return c_pTheInstance; }

  void Initialize() override {}
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}
  // The round's end rules (dropped players, allies, round clock, last
  // standing, no units left), run by LogicUpdate.
  void Decide();

  uint32_t GetDataSize() override;
  uint32_t SaveData(uint8_t* pOut) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                       uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;

 protected:
  FlowPadData m_RoundEnderLd;

 private:
  static inline BaseRoundEnder* c_pTheInstance = nullptr;
};
