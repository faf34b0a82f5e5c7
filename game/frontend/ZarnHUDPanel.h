// The plate over one creature: its name, optionally its team's name, and its
// health counting towards the real value one point per logic tick. The plate
// of the current creature slides away once the player acts and back when
// the player idles. The manager makes 48 (one per creature slot), suspended
// until the creature manager assigns them.
#pragma once

#include <cstdint>
#include <string>

#include "game/frontend/ZarnHUDPlateLayout.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

class Zarn;
struct CXPrimitiveCaptureNode;

inline constexpr GUID CLSID_ZarnHUDPanel = {
    0xC0848BEA, 0x9393, 0x408E, {0xBB, 0xFC, 0xF3, 0x04, 0x0F, 0xA5, 0x61, 0x3A}};

class ZarnHUDPanel : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDPanel, XEntityClass)

 public:
  // Slide states.
  enum State : uint32_t {
    kState_Rest = 0,
    kState_Returning = 1,
    kState_Leaving = 2,
    kState_Parked = 3,
    kState_HUDNumber = 4,
  };
  // Display modes: 0 name, team and health; 1 name and health; 2 health
  // only; 3 nothing.
  static constexpr uint32_t kNumModes = 4;
  static constexpr size_t kMaxTeamLineBytes = 16;
  static constexpr float kHealthStepSeconds = 0.01f;

  ZarnHUDPanel() = default;
  // The captures must have been freed (ReleaseGraphics or OnRemoved).
  ~ZarnHUDPanel() override;
  void OnRemoved() override;
  // Frees the three captures once and clears their handles: a reset of the
  // graphics makes them again over the next frames, within the budget.
  void ReleaseGraphics() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float LogicUpdate(float fLogicalTime) override;
  // Each frame first decides whether the plate may show (UpdateVisibility).
  float GraphicalUpdate(float fGraphicalTime) override;
  void PostRestoreSnapshot() override;

  // Takes the creature's name, team line, colour and draw orders; -1 leaves
  // the panel unassigned.
  void SetZarn(int32_t iIndex, bool bIsVital);
  void SetDisplayMode(uint32_t uMode);
  // With a creature: showing its HUD number, the plate shows unless the
  // creature is hidden from this viewer; otherwise only while the creature
  // is shown, active, in play, not drowning and its team not out of play.
  void UpdateVisibility();
  bool IsVisible() const { return m_bVisible; }
  // Whether the plate's name or health lines are drawn this frame (shown,
  // not parked, its mode or state draws a line, the HUD not hidden).
  bool IsPlateShown() const;
  // The plate's box this frame, in screen pixels from the screen's centre
  // (y up) before any shift; false while no line is drawn. The width is
  // that of its widest rendered caption (a box's ends without one yet).
  bool GetPlateBox(ZarnHUDPlateLayout::Plate& rPlate) const;
  // Where the lines' boxes lie above the creature's screen point: the
  // lowest and highest edge.
  void GetPlateSpan(float& rBottom, float& rTop) const;
  // The move the manager's layout gives the plate this frame (its lines
  // only: the vehicle prompt stays over its vehicle).
  void SetPlateShift(float fDx, float fDy) {
    m_PlateShift[0] = fDx;
    m_PlateShift[1] = fDy;
  }
  const float* GetPlateShift() const { return m_PlateShift; }

  int32_t GetZarnIndex() const { return m_ZarnIndex; }
  uint32_t GetDisplayMode() const { return m_DisplayMode; }
  uint32_t GetState() const { return m_State; }
  uint32_t GetShownHealth() const { return m_ShownHealth; }
  bool IsVital() const { return m_bVital; }
  bool IsNameDirty() const { return m_bNameDirty; }
  bool IsHealthDirty() const { return m_bHealthDirty; }
  float GetSlideOffset() const { return m_SlideOffset; }
  const std::string& GetNameLine() const { return m_NameLine; }
  const std::string& GetTeamLine() const { return m_TeamLine; }
  uint32_t GetTeamColour() const { return m_TeamColour; }
  const float* GetPosition() const { return m_Position; }
  uint32_t GetBoxOrder() const { return m_BoxOrder; }
  // The vehicle prompt: whether it shows, for which vehicle (-1 none), the
  // vehicle's kind, its position and its "HUDEnterOffset".
  bool IsPromptShown() const { return m_bShowPrompt; }
  int32_t GetEnterableVehicle() const { return m_EnterableVehicle; }
  uint32_t GetPromptVehicleKind() const { return m_PromptVehicleKind; }
  const float* GetPromptPosition() const { return m_PromptPosition; }
  float GetPromptOffset() const { return m_PromptOffset; }
  const CXPrimitiveCaptureNode* GetNameCapture() const { return m_CaptureHandle; }
  const CXPrimitiveCaptureNode* GetHealthCapture() const { return m_healthCaptureHandle; }
  const CXPrimitiveCaptureNode* GetPromptCapture() const { return m_EnterVehicleCaptureHandle; }
  // The plate's text of the shown health ("Gui.Common.Infinite" for 1000).
  std::string GetHealthText() const;

  // A peer's team name as the plate shows it: cut to 16 bytes at a UTF-8
  // character boundary and ended with "..." when longer.
  static std::string CutTeamLine(const std::string& strName);

 private:
  Zarn* GetZarn() const;
  void UpdateState(Zarn& rZarn);
  void UpdateCurrent(Zarn& rZarn, bool bActed);
  void UpdatePrompt(Zarn& rZarn);
  void Draw();
  void DrawPrompt();
  // One caption of the plate into the open capture, its box's top at the
  // anchor's height + the offset + the line height.
  void DrawCaptionLine(const float afAnchor[2], float fHeight, const std::string& strText);
  void SetStateUnlessRest(uint32_t uState) {
    if (m_State != kState_Rest) m_State = uState;
  }

  uint32_t m_DisplayMode = 1;
  CXPrimitiveCaptureNode* m_CaptureHandle = nullptr;
  CXPrimitiveCaptureNode* m_healthCaptureHandle = nullptr;
  CXPrimitiveCaptureNode* m_EnterVehicleCaptureHandle = nullptr;
  bool m_bHealthDirty = true;
  bool m_bNameDirty = true;
  uint32_t m_State = kState_Rest;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_PromptPosition[2] = {0.0f, 0.0f};
  float m_PromptOffset = 0.0f;
  uint32_t m_PromptVehicleKind = 0;
  float m_SlideOffset = 0.0f;
  float m_NextHealthStep = 0.0f;
  uint32_t m_ShownHealth = 0;
  int32_t m_ZarnIndex = -1;
  bool m_bHealthStarted = false;
  bool m_bShowPrompt = false;
  int32_t m_EnterableVehicle = -1;
  int32_t m_PromptsVehicle = -1;
  bool m_bVisible = true;
  bool m_bVital = false;
  std::string m_TeamLine;
  uint32_t m_TeamColour = 0;
  std::string m_NameLine;
  uint32_t m_BoxOrder = 0, m_ShadowOrder = 0, m_TextOrder = 0;
  uint32_t m_CurrentOrder = 200;
  // Drawing only: this frame's shift of the plate.
  float m_PlateShift[2] = {0.0f, 0.0f};
};
