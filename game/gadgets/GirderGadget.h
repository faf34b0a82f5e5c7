// The girder (gadget kind 19, equipment "Girder" and "GirderGirth"): the
// player moves the target cursor, turns the beam in steps of pi / "Angles"
// with two rotate inputs, and confirms; an accepted beam is baked into the
// landscape by the world's destruction manager.
//
// The placement test refuses a beam past the 50th, one too far from the
// creature (with "GirderRestriction"), one with a corner outside the world
// or under the water, one that crosses an object, and one whose unit
// samples meet solid land or a building nobody of the owner's alliance
// occupies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/TargetHelper.h"

struct XGirderDesc;
using WS_DMGirderDesc = XGirderDesc;
struct WS_DMGirder;

class GirderGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(GirderGadget, XEntityClass)

 public:
  enum GirderState : int32_t {
    kGirderState_Start,
    kGirderState_Targeting,
    kGirderState_Finish,
    kGirderState_Done
  };
  // Girder types: normal, normal with the alternative length, wide, wide
  // with the alternative length; kGirderMax is no girder.
  enum GirderType : int32_t { kGirder_Normal, kGirder_NormalAlt, kGirder_Wide, kGirder_WideAlt, kGirderMax };
  enum Input : int32_t { kInput_RotateLeft, kInput_RotateRight, kInput_FuseNext, kInput_Fire };
  static constexpr int32_t kNumGirderInputs = 4;
  static constexpr uint32_t kMaxGirders = 50;
  static constexpr uint32_t kChecksEnabled = 20070270;
  static constexpr int32_t kCollectDepth = 3;
  static constexpr int32_t kMaxCells = 64;

  struct GirderData {
    PropertyInput<kNumGirderInputs> m_Input;
    int32_t m_InputLinkKey;
    int32_t m_State;
    float m_PlaceX, m_PlaceY;  // the target with y negated
    uint32_t m_AngleIndex;
    uint32_t m_AngleSteps;
    uint32_t m_AngleIndexMax;
    uint32_t m_ChecksEnabled;
    float m_HalfHeight;
    float m_HalfLength;
    float m_AltHalfLength;
    float m_CurrentHalfLength;
    float m_Angle;  // degrees
    float m_PlacementRadius;
    float m_CameraReleaseTime;
    float m_Corners[4][2];  // world coordinates
    uint8_t m_PreviewEnabled;
    uint8_t m_PlacementValid;
    uint8_t m_Pad0[2];
    int32_t m_Type;
    uint8_t m_PlaceSoundPending;
    uint8_t m_RotateSoundPending;
    uint8_t m_RejectSoundPending;
    uint8_t m_Pad1;
    float m_SoundX, m_SoundY;
  };
  static_assert(sizeof(PropertyInput<kNumGirderInputs>) == 40);
  static_assert(sizeof(GirderData) == 152);
  static_assert(offsetof(GirderData, m_InputLinkKey) == 40 && offsetof(GirderData, m_State) == 44);
  static_assert(offsetof(GirderData, m_AngleIndex) == 56 && offsetof(GirderData, m_Corners) == 100);
  static_assert(offsetof(GirderData, m_PreviewEnabled) == 132 && offsetof(GirderData, m_Type) == 136);
  static_assert(offsetof(GirderData, m_SoundX) == 144);
  static constexpr uint32_t kOwnDataSize = sizeof(GirderData);

  GirderGadget();
  ~GirderGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void CancelHelpers() override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;
  TASK_DECLARE_LOGICAL_DATA()

  // The placement test for a beam centred at a world position, with the
  // current corners.
  virtual bool TestPlacement(float fX, float fY);
  virtual bool IsPlacementValid() { return m_GirderLd.m_PlacementValid != 0; }
  virtual void AdvanceState(float fTime);
  void EndTargeting();

  // The corners of the current angle and length around a world position.
  void UpdateGeometry(float fX, float fY);
  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  const GirderData& GetGirderData() const { return m_GirderLd; }
  int32_t GetState() const { return m_GirderLd.m_State; }
  // The beam's description for the destruction manager (world position).
  WS_DMGirderDesc MakeDesc(float fX, float fY, bool bPreview) const;
  static bool IsValidData(const GirderData& d);

 private:
  class TargetCallback : public TargetHelperCallback {
   public:
    explicit TargetCallback(GirderGadget* pGadget) : m_pGadget(pGadget) {}
    bool IsValidTarget(float, float) override { return m_pGadget->IsPlacementValid(); }

   private:
    GirderGadget* m_pGadget;
  };
  static bool OnGirderGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  void UpdateStart(GadgetParams& rParams);
  void UpdateTargeting(GadgetParams& rParams);
  void UpdateFinish(GadgetParams& rParams);
  void PlaceGirder(GadgetParams& rParams);
  void RemovePreview();
  static void ClearMoveFlags(GadgetParams& rParams, bool bSet);

  GirderData m_GirderLd;
  TargetCallback m_Callback{this};
  bool m_bPlaced = false;
  bool m_bLinkRegistered = false;
  std::string m_strRotateSound;
  float m_fCameraMoveDelayAfterPlace = 0.5f;
  WS_DMGirder* m_pPreview = nullptr;  // the destruction manager's record
};
