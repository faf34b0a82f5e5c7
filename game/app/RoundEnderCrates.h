// A round ender that a match specification can name; it decides exactly as
// BaseRoundEnder.
#pragma once

#include "game/app/BaseRoundEnder.h"
#include "qeb/xapp/XEntityClass.h"

// Adds one pad member to the base round ender and overrides the logic update together with the
// save, restore, compare, naming and checksum methods. A further data member would have to be
// carried through those overrides and through kOwnDataSize as well.
class RoundEnderCrates : public BaseRoundEnder {
  QEB_DECLARE_CLASS_RECORD(RoundEnderCrates, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  RoundEnderCrates() = default;
  ~RoundEnderCrates() override = default;

  float LogicUpdate(float fLogicalTime) override;

  uint32_t GetDataSize() override;
  uint32_t SaveData(uint8_t* pOut) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                       uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;

 private:
  FlowPadData m_CratesLd;
};
