// The gadget of equipment that a creature sets down or lobs beside itself
// (mines, dynamite, sentry guns and the like; gadget kind 2): one fire press
// puts one payload into play at a fixed offset from the creature with a
// fixed velocity from the equipment data, after an optional delay. When the
// payload finds no room the press is refused with a sound and the creature
// may move and try again.
//
// Its 24-byte logical block goes before the BaseGadget block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"
#include "qeb/xmath/XVector2.h"

struct PayloadDrop;

class TossGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(TossGadget, XEntityClass)

 public:
  enum TossState : int32_t {
    kTossState_Ready = 0,
    kTossState_Launching,
    kTossState_Launched,
    kTossState_Reset,
    kTossState_Finishing,
    kTossState_Done,
    kTossState_Max
  };
  static constexpr float kTick = 1.0f / 60.0f;

  struct TossData {
    int32_t m_State;
    float m_ResetTimer;
    float m_LaunchTimer;
    int32_t m_DropDirection;  // 1 right, 0 left
    uint8_t m_Deployable;
    uint8_t m_Attract;
    uint8_t m_Initialised;
    uint8_t m_Pad;
    uint32_t m_FireInput;
  };
  static_assert(sizeof(TossData) == 24);
  static_assert(offsetof(TossData, m_Deployable) == 16 && offsetof(TossData, m_FireInput) == 20);
  static constexpr uint32_t kOwnDataSize = sizeof(TossData);

  TossGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;

  virtual void AdvanceState();
  virtual void StartLaunch();
  virtual void UpdateReady(GadgetParams& rParams);
  virtual void UpdateLaunching(GadgetParams& rParams);
  virtual void UpdateLaunched(GadgetParams& rParams);
  virtual void UpdateTimers(GadgetParams& rParams);
  virtual void UpdateReset(GadgetParams& rParams);
  virtual void UpdateFinishing(GadgetParams& rParams);
  virtual void UpdateDone(GadgetParams& rParams);
  virtual void ToggleMode() {}

  int32_t GetState() const { return m_TossLd.m_State; }
  int32_t GetDropDirection() const { return m_TossLd.m_DropDirection; }
  bool IsAttract() const { return m_TossLd.m_Attract != 0; }
  const TossData& GetTossData() const { return m_TossLd; }
  // The last drop handed to the payload manager (landscape coordinates),
  // and how many drops this gadget made: for tests and the AI.
  const XVector2f& GetLastDropPosition() const { return m_LastDropPos; }
  const XVector2f& GetLastDropVelocity() const { return m_LastDropVel; }
  int32_t GetLastDropKind() const { return m_iLastDropKind; }
  uint32_t GetDropsMade() const { return m_uDropsMade; }

  static bool IsValidData(const TossData& d);
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  // Value and state 0, readable again: the press is used up.
  void ConsumeInput(int32_t iInput) { m_Ld.m_Input.Consume(iInput); }
  bool IsPressed(int32_t iInput) const { return (GetInputState(iInput) & 0xA0) != 0; }
  // The drop offset for a facing: mirrored left, x dropped for no facing.
  static XVector2f FaceVector(const XVector2f& v, int32_t iFacing);
  // The drop of the current launch: the kind, its velocity in world units
  // for facing right, and whether the drop keeps it as its launch velocity.
  PayloadDrop BuildDrop(GadgetParams& rParams, int32_t iKind, const XVector2f& worldVel, bool bLaunchVelocity);
  // Hands the drop to the payload manager and counts it.
  void DropPayload(const PayloadDrop& drop);

  TossData m_TossLd;
  XVector2f m_DropRadialOffset{0.0f, 0.0f};
  float m_fLaunchDelay = 0.0f;
  float m_fResetDelay = 0.0f;
  XVector2f m_JumpingDropVelocity{0.0f, 0.0f};
  XVector2f m_DropVelocity{0.0f, 0.0f};
  bool m_bSetDeployedInterest = false;
  int32_t m_iDeployedInterest = 11;
  XVector2f m_LastDropPos{0.0f, 0.0f};
  XVector2f m_LastDropVel{0.0f, 0.0f};
  int32_t m_iLastDropKind = -1;
  uint32_t m_uDropsMade = 0;
};
