// The fuse times the current equipment offers and the one the player has
// chosen. "FuseNext" steps to the next time; "FuseTime1".."FuseTime6" pick a
// time directly, counting from the shortest and wrapping round the list.
// Launchers read the chosen time for the payloads they drop.
//
// One per gadget manager; an AI simulation's copy carries its simulation id
// and touches no message, UI setting, turn statistics or input node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/input/PropertyInput.h"
#include "game/tasktree/BaseEntity.h"

namespace QebScript {
class Datum;
}

class FuseTimeHelper : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(FuseTimeHelper, XEntityClass)

 public:
  static constexpr int32_t kNumInputs = 7;
  enum Input : int32_t { kInput_FuseNext, kInput_FuseTime1 };
  static constexpr uint32_t kMaxFuseTimes = 8;

  struct FuseData {
    PropertyInput<kNumInputs> m_Input;
    int32_t m_InputLinkKey;
    int32_t m_Reserved;  // never read or written: keeps the fill of a new object
    uint32_t m_BaseIndex;
    uint32_t m_FuseIndex;
    uint32_t m_FuseCount;
    float m_FuseTimes[kMaxFuseTimes];
  };
  static_assert(sizeof(FuseData) == 116);
  static_assert(offsetof(FuseData, m_InputLinkKey) == 64 && offsetof(FuseData, m_BaseIndex) == 72);
  static_assert(offsetof(FuseData, m_FuseCount) == 80 && offsetof(FuseData, m_FuseTimes) == 84);
  static constexpr uint32_t kOwnDataSize = sizeof(FuseData);
  // The fuse time a new helper holds; equipment whose gadget names no fuse
  // list leaves it as it is, so launchers put it into their payloads' drops.
  static constexpr float kInitialFuseTime = 1.0f;

  FuseTimeHelper();
  ~FuseTimeHelper() override;

  void Initialize() override;
  void OnRemoved() override;
  int32_t GetSimulationID() override { return m_SimulationID; }
  // Once, before Initialize, on an AI simulation's copy.
  void SetSimulationID(int32_t iSimID);
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it (or marks it): an idle
  // helper keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  // Reads the gadget datum's "FuseTimeHelper" times and "FuseType" message
  // and starts at the given index (at most the last time).
  void Select(const QebScript::Datum* pGadgetDatum, uint32_t uFuseIndex);
  void Deselect() {
    const auto watch = WatchLogical(m_Ld);
    m_Ld.m_Input.Reset();
  }
  // One tick of fuse input; every tick consumes the input events.
  void Update();
  float GetFuseTime() const;
  uint32_t GetFuseIndex() const { return m_Ld.m_FuseIndex; }
  uint32_t GetFuseCount() const { return m_Ld.m_FuseCount; }
  uint32_t GetBaseIndex() const { return m_Ld.m_BaseIndex; }
  void SetFuseTime(uint32_t uFuseIndex);
  void SelectNearestFuseTime(float fSeconds);
  const std::string& GetFuseMessageText() const { return m_strFuseMessage; }
  const FuseData& GetData() const { return m_Ld; }

  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  static bool IsValidData(const FuseData& d);
  // The fuse message: the first "%s" (or "%i"/"%d") of the localised text
  // replaced by the seconds. Data text is never used as a format.
  static std::string FormatFuseMessage(const std::string& strText, float fSeconds);

 private:
  static bool OnFuseGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  void Announce();

  FuseData m_Ld;
  std::string m_strFuseMessage;
  int32_t m_SimulationID = -1;
  bool m_bLinkRegistered = false;
};
