// The aim of a gadget: an angle chosen within one of up to eight wedges,
// moved by "ZarnUp"/"ZarnDown" in one of four styles, mirrored by the
// owner's facing, shown by the HUD aim reticle, and turned into the fraction
// that drives the creature's aiming animation.
//
// Angles are degrees clockwise from straight up (90 right, negative left).
// The aim value v holds the wedge in its whole part w and the place inside
// the wedge as f = 2 * (v - w), 0 to 1.
//
// One per gadget manager; an AI simulation's copy carries its simulation id
// and touches no HUD, UI setting or input node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/PropertyInput.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xmath/XVector2.h"

namespace QebScript {
class Datum;
}
struct GadgetParams;

class AimAngleHelper : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(AimAngleHelper, XEntityClass)

 public:
  static constexpr int32_t kNumInputs = 2;
  enum Style : int32_t { kStyle_Click, kStyle_Press, kStyle_OnPress, kStyle_Auto, kStyle_Max };
  enum LoopStyle : int32_t { kLoop_None, kLoop_Cycle, kLoop_Loop };
  static constexpr uint32_t kWedge_Max = 8;
  static constexpr uint32_t kAnimName_Limit = 20;

  struct Wedge {
    float m_Dir;  // +1 "MinToMax", -1 "MaxToMin"
    float m_Min;
    float m_Max;
    char m_Anim[kAnimName_Limit];
  };
  static_assert(sizeof(Wedge) == 32);

  struct AimData {
    PropertyInput<kNumInputs> m_Input;  // 19 bytes and a padding byte
    uint32_t m_GuiKey;
    int32_t m_Style;
    int32_t m_LoopStyle;
    float m_Speed;         // degrees per tick at full speed
    float m_CurrentSpeed;  // fraction of a wedge per tick
    float m_AccelerationTime;
    uint8_t m_UseFacing;
    uint8_t m_ReticleShown;
    uint8_t m_Pad0[2];
    float m_BlendEndTime;
    float m_BlendRate;
    float m_BlendStart;
    float m_DropOriginX, m_DropOriginY;
    float m_DropRadialX, m_DropRadialY;
    float m_AngleOffset;
    float m_ShellOffsetX, m_ShellOffsetY;
    float m_ShellPositionX, m_ShellPositionY;
    float m_AimValue;
    uint32_t m_WedgeCount;
    float m_AnimMin, m_AnimMax, m_AnimRange;
    Wedge m_Wedges[kWedge_Max];
    int32_t m_FacingSeen;
    uint8_t m_UpLatch;
    uint8_t m_DownLatch;
    uint8_t m_Pad1[2];
    float m_AnchorX, m_AnchorY;
  };
  static_assert(sizeof(AimData) == 388);
  static_assert(offsetof(AimData, m_GuiKey) == 20 && offsetof(AimData, m_UseFacing) == 44);
  static_assert(offsetof(AimData, m_BlendEndTime) == 48 && offsetof(AimData, m_AngleOffset) == 76);
  static_assert(offsetof(AimData, m_AimValue) == 96 && offsetof(AimData, m_Wedges) == 116);
  static_assert(offsetof(AimData, m_FacingSeen) == 372 && offsetof(AimData, m_AnchorX) == 380);
  static constexpr uint32_t kOwnDataSize = sizeof(AimData);

  AimAngleHelper();
  ~AimAngleHelper() override;

  void Initialize() override;
  void OnRemoved() override;
  void PostRestoreSnapshot() override;
  int32_t GetSimulationID() override { return m_SimulationID; }
  // Once, before Initialize, on an AI simulation's copy.
  void SetSimulationID(int32_t iSimID);
  TASK_DECLARE_LOGICAL_DATA()
  // Its block is written only by its own functions, each of which marks a
  // change for the per-tick checksums (a watch over the block, or a
  // setter's compare).
  bool MarksLogicalWrites() const override { return true; }

  // Reads the gadget datum's "AimAngleHelper" settings and starts at the
  // given aim value (the one remembered for the current creature).
  void Select(const QebScript::Datum* pGadgetDatum, float fAimValue);
  void Deselect();
  void ProcessAimInput(GadgetParams& rParams);
  // The aim angle for a facing (0 left, 1 right); the aim vector when asked.
  float GetAimVector(int32_t iFacing, XVector2f* pOut) const;
  float GetAimValue() const { return m_Ld.m_AimValue; }
  void SetAimAngle(int32_t iFacing, float fAngle);
  void AddAimAngle(int32_t iFacing, float fDelta);
  void GetAimAnimation(const char*& pszName, float& fFraction);
  void RestartAimTimer();
  void SetReticleVisible(bool bVisible);
  void SetDropOriginOffset(const XVector2f& v) {
    SetLogical(m_Ld.m_DropOriginX, v.x);
    SetLogical(m_Ld.m_DropOriginY, v.y);
  }
  void SetDropRadialOffset(const XVector2f& v) {
    SetLogical(m_Ld.m_DropRadialX, v.x);
    SetLogical(m_Ld.m_DropRadialY, v.y);
  }
  void SetAngleOffset(float fDegrees) { SetLogical(m_Ld.m_AngleOffset, fDegrees); }
  float GetAngleOffset() const { return m_Ld.m_AngleOffset; }
  // Offsets rotated by an angle in radians.
  XVector2f GetRotatedDropOriginOffset(int32_t iFacing, float fAngle) const;
  XVector2f GetRotatedShellPositionOffset(int32_t iFacing, float fAngle) const;
  XVector2f GetRotatedDropRadialOffset(float fAngle) const;
  XVector2f GetRotatedShellOffset(float fAngle) const;
  // The launch point's offset from the owner (world, y up): the origin
  // offset turned by the owner's rotation (radians) plus the radial offset
  // turned with the aim angle (degrees, clockwise from up, as GetAimVector
  // answers). Launchers and the AI's shot planner both place their payloads
  // with it.
  XVector2f GetLaunchOffset(int32_t iFacing, float fAimDegrees, float fOwnerRotation) const;
  static XVector2f LaunchOffset(const XVector2f& radial, const XVector2f& origin, int32_t iFacing,
                                float fAimDegrees, float fOwnerRotation);

  const AimData& GetData() const { return m_Ld; }
  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  void SetInputValue(int32_t iInput, float fValue) {
    const auto watch = WatchLogical(m_Ld.m_Input);
    m_Ld.m_Input.SetValue(iInput, fValue);
  }
  static bool IsValidData(const AimData& d);
  // An angle brought into -180..180 by a remainder; false, untouched, when
  // it is not finite.
  static bool WrapAngle(float& rAngle);

 private:
  static bool OnAimGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  void SplitAimValue(uint32_t& rWedge, float& rFraction) const;
  void ReadWedges(const QebScript::Datum* pWedges);
  void ShowReticle(float fAngle);

  AimData m_Ld;
  int32_t m_SimulationID = -1;
  float m_fDeadZoneUp = 0.0f;
  float m_fDeadZoneDown = 0.0f;
  float m_fReticleDepth = 0.0f;
  bool m_bLinkRegistered = false;
};
