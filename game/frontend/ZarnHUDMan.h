// The creature heads-up display manager: creates every HUD element of a
// round (48 creature panels, 48 damage numbers, the markers, the fuse timer,
// the gadget icon, the activity pointers, the replay indicator and 12 crate
// pop-ups) as its children, keeps them for the gadgets and creatures that
// drive them, owns the HUD's one input ("ZarnPanelNext", which cycles how
// much the panels show) and decides every logic tick the panel mode, the
// fuse timer and the replay state.
//
// Its logical data is the 12-byte input block; the damage numbers keep their
// own blocks. The match flow waits for AreDamageNumbersDone before it ends a
// turn's reactions or a round.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/frontend/ZarnHUDPlateLayout.h"
#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class ZarnHUDPanel;
class ZarnHUDDamage;
class ZarnHUDPowerBar;
class ZarnHUDAimReticle;
class TargetCursor;
class ZarnHUDCurrentArrow;
class ZarnHUDFuseTimer;
class ZarnHUDSelect;
class ZarnHUDGadgetIcon;
class ZarnHUDActivity;
class ZarnHUDReplay;
class ZarnHUDCrateContents;
class IXCamera;
class WS_RSGNodeText;

inline constexpr GUID CLSID_ZarnHUDMan = {
    0x706A5CC7, 0xF940, 0x4FF4, {0xA5, 0xD4, 0x55, 0xDD, 0x87, 0x15, 0x5E, 0xA6}};

struct CXPrimitiveCaptureNode;

class ZarnHUDMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDMan, XEntityClass)

 public:
  static constexpr int32_t kNumPanels = 48;
  static constexpr int32_t kNumDamageNumbers = 48;
  static constexpr int32_t kNumCrateContents = 12;
  static constexpr int32_t kNumInputChannels = 124;  // LOGICAL_GUI_INPUT_LIMIT
  static constexpr const char* kInputKey = "ZarnHUDMan";

  // The input's state bits.
  static constexpr uint8_t kState_HeldNegative = 0x01;
  static constexpr uint8_t kState_Released = 0x02;
  static constexpr uint8_t kState_HeldPositive = 0x04;
  static constexpr uint8_t kState_NegativeClick = 0x08;
  static constexpr uint8_t kState_PositiveClick = 0x10;
  static constexpr uint8_t kState_PressedNegative = 0x20;
  static constexpr uint8_t kState_ReleasedNow = 0x40;
  static constexpr uint8_t kState_PressedPositive = 0x80;

  // The HUD's one input; the whole of the manager's logical data.
  struct InputBlock {
    float m_Values[1];
    float m_ResetValues[1];
    uint8_t m_States[1];
    uint8_t m_Filter;
    uint8_t m_Padding[2];
  };
  static_assert(sizeof(InputBlock) == 12);
  static constexpr uint32_t kOwnDataSize = sizeof(InputBlock);

  // Reports "c_pTheInstance == 0" when one exists already.
  ZarnHUDMan();
  ~ZarnHUDMan() override;
  static ZarnHUDMan* GetInstance() { return c_pTheInstance; }

  // Creates the elements in their fixed order and links the HUD's input.
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  // Once a frame: the capture budget starts again, the plates' view follows
  // the screen's size, the creatures' plates are moved clear of each other
  // (before they draw), then the world's text labels are drawn.
  float GraphicalUpdate(float fGraphicalTime) override;
  // Frees every world text label's capture (they are drawn again next frame).
  void ReleaseGraphics() override;
  // The HUD and every element under it let go of their captured pictures
  // (a display about to be made again takes the capture records with it);
  // each draws its picture again in its next frame. Nothing without a HUD.
  static void ReleaseCapturedPictures();
  void PreSaveSnapshot() override { ClearInput(); }
  TASK_DECLARE_LOGICAL_DATA()
  // The input block is written by the input's handler, its reset and clear
  // (each watched) and the update's end of the tick's edges, which marks.
  bool MarksLogicalWrites() const override { return true; }

  // -- Accessors for the gadgets, creatures and the elements --------------------
  ZarnHUDAimReticle* GetAimReticle() const { return m_pAimReticle; }
  ZarnHUDGadgetIcon* GetGadgetIcon() const { return m_pGadgetIcon; }
  ZarnHUDPowerBar* GetPowerBar() const { return m_pPowerBar; }
  TargetCursor* GetTargetCursor() const { return m_pTargetCursor; }
  ZarnHUDSelect* GetSelect() const { return m_pSelect; }
  ZarnHUDCurrentArrow* GetCurrentArrow() const { return m_pCurrentArrow; }
  ZarnHUDFuseTimer* GetFuseTimer() const { return m_pFuseTimer; }
  ZarnHUDActivity* GetActivity() const { return m_pActivity; }
  ZarnHUDReplay* GetReplay() const { return m_pReplay; }
  // Null for an index outside the pool.
  ZarnHUDPanel* GetPanel(int32_t iIndex) const;
  ZarnHUDDamage* GetDamageNumber(int32_t iIndex) const;
  ZarnHUDCrateContents* GetCrateContents(int32_t iIndex) const;

  // -- Drawing -------------------------------------------------------------------
  static constexpr uint32_t kMaxCapturesPerFrame = 25;
  static constexpr const char* kNewGuiLayerName = "UIPass:PPL_NEWGUI_1";
  static constexpr const char* kGameForegroundLayerName = "FWDP_Transparent:PPL_GUIGAMEFG";
  static constexpr const char* kNamePlateLayerName = "PostProcessA:PPL_NAME_PLATES";
  // The plate layer's pixel view holds this far in front of and behind
  // the screen's plane.
  static constexpr float kPlateViewDepth = 200.0f;
  static constexpr const char* kWorldCameraLayerName = "FWDP_Transparent:WS_RenderGeometry_GameMID";
  static constexpr const char* kLabelLayerName = "FWDP_Transparent:WS_RenderGeometry_GameBG";
  static constexpr int32_t kLabelPixelSize = 60;
  // Primitive layers of the three HUD passes (-1 until found). The flat
  // elements draw in the name-plate layer, whose view is one unit a pixel
  // about the screen centre (the 2-D UI's view is a virtual 1920 wide).
  int32_t GetNewGuiLayer() const { return m_NewGuiLayer; }
  int32_t GetGameForegroundLayer() const { return m_GameForegroundLayer; }
  int32_t GetNamePlateLayer() const { return m_NamePlateLayer; }
  // Looks the three layers up in the render manager's scene script; a
  // missing layer is reported ("pLayer != NULL") and stays -1.
  void FindLayers();
  // A world point in screen pixels from the screen centre (y up), through
  // the camera of the middle game layer. Without that layer's camera it is
  // reported ("pLayer != NULL") and answers the centre (false).
  static bool WorldToScreen(const float afWorld[3], float afOut[2]);
  // The screen's size in pixels (the 2-D UI's, else the display's).
  static void GetScreenSize(float& rWidth, float& rHeight);
  // A re-rendered capture of this frame's budget: false once 25 were taken.
  bool TakeCapture();
  uint32_t GetCapturesThisFrame() const { return m_CapturesThisFrame; }
  const float* GetLabelColour() const { return m_LabelColour; }
  const float* GetLabelShadowColour() const { return m_LabelShadowColour; }
  // The world's text labels, once a frame: those of the runtime scene graph,
  // or of the list given (a copy: drawing may change the graph's list).
  void DrawWorldLabels();
  // While a network match waits for a peer (the lock-step layer's wait
  // indicator is up), the HUD says so at the top of the screen.
  static bool IsNetworkWaitShown();
  static constexpr const char* kNetworkWaitText = "Gui.Net.WaitingForPeer";
  void DrawNetworkWait();
  const CXPrimitiveCaptureNode* GetNetworkWaitCapture() const { return m_pWaitCapture; }
  void DrawWorldLabels(std::vector<WS_RSGNodeText*> nodes);

  uint32_t GetPanelMode() const { return m_PanelMode; }
  uint32_t GetChosenMode() const { return m_ChosenMode; }
  bool IsModeForced() const { return m_bModeForced; }
  const InputBlock& GetInput() const { return m_Input; }
  // The input's state bits when its filter bit is set, else 0.
  uint8_t ReadInput() const;

  // -- Commands ----------------------------------------------------------------
  // Resumes panel iIndex and gives it its creature; a bad index changes nothing.
  void SetZarnPanel(int32_t iIndex, bool bIsVital);
  void SuspendZarnPanel(int32_t iIndex);
  // A rising number in the first idle element; nothing in an AI simulation,
  // for amount 0 or when all 48 are showing. Answers the element, or -1.
  int32_t ShowDamage(float fX, float fY, float fZ, uint32_t uAmount);
  int32_t ShowHealing(float fX, float fY, float fZ, uint32_t uAmount);
  // A crate pop-up in the first inactive element; nothing for codes -1 and
  // 45 or when all 12 are active. The delayed form starts slot x 0.25 s late.
  // Answers the element, or -1.
  int32_t ShowCrateContents(int32_t iCode, float fX, float fY, uint32_t uCount);
  int32_t ShowCrateContentsDelayed(int32_t iCode, float fX, float fY, uint32_t uCount, uint32_t uSlot);
  // The tick's panel mode from the camera's zoom fraction (0 nearest, 1
  // farthest) and the input: far views force mode 2 unless the player chose
  // 3; a press advances the chosen mode unless the game is paused for it.
  void UpdatePanelMode(float fZoom);

  // True when every damage number is idle.
  bool AreDamageNumbersDone() const;
  void SetActivityEnabled(bool bOn);

  // The creature HUD's visibility switch (shown while no creature placement
  // runs): hidden, the creature panels draw nothing and the turn arrow rises
  // away and stays away. The switch is no logical state: its owner (the
  // creature placer) sets it again from its own state after a restore.
  void SetVisible(bool bOn);
  bool IsVisible() const { return m_bVisible; }

  // The upper edge of the world the camera sees (its view bounds), 0
  // without a camera: where the turn arrow drops from.
  static float GetViewTop();

  // The input link's handler (the logical input tree calls it).
  static bool OnInputEvent(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  // The channel map: input 0 for "ZarnPanelNext", 255 for every other channel.
  static const std::array<uint8_t, kNumInputChannels>& GetChannelMap();

 private:
  void HandleInput(const LogicalGuiInput::Event& rEvent);
  void ResetInput();
  void ClearInput();
  int32_t StartDamage(float fX, float fY, float fZ, uint32_t uAmount, int32_t iStyle);
  int32_t StartCrate(int32_t iCode, float fX, float fY, uint32_t uCount, float fDelay);
  void UpdateFuseTimer();
  void UpdateReplay();

  static inline ZarnHUDMan* c_pTheInstance = nullptr;

  InputBlock m_Input;
  std::array<ZarnHUDPanel*, kNumPanels> m_apPanels{};
  std::array<ZarnHUDDamage*, kNumDamageNumbers> m_apDamage{};
  ZarnHUDPowerBar* m_pPowerBar = nullptr;
  ZarnHUDCurrentArrow* m_pCurrentArrow = nullptr;
  uint32_t m_PanelMode = 1;
  uint32_t m_ChosenMode = 1;
  bool m_bModeForced = false;
  ZarnHUDAimReticle* m_pAimReticle = nullptr;
  TargetCursor* m_pTargetCursor = nullptr;
  ZarnHUDFuseTimer* m_pFuseTimer = nullptr;
  ZarnHUDSelect* m_pSelect = nullptr;
  ZarnHUDGadgetIcon* m_pGadgetIcon = nullptr;
  ZarnHUDActivity* m_pActivity = nullptr;
  ZarnHUDReplay* m_pReplay = nullptr;
  std::array<ZarnHUDCrateContents*, kNumCrateContents> m_apCrates{};
  float m_LabelColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_LabelShadowColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bool m_bInputRegistered = false;
  bool m_bVisible = true;
  int32_t m_NewGuiLayer = -1;
  int32_t m_GameForegroundLayer = -1;
  int32_t m_NamePlateLayer = -1;
  uint32_t m_CapturesThisFrame = 0;
  // The network wait's caption, made when the wait first shows.
  CXPrimitiveCaptureNode* m_pWaitCapture = nullptr;
  bool m_bWaitNoted = false;
  // The name-plate layer's pixel view, and the size it was made for.
  IXCamera* m_pPlateCamera = nullptr;
  float m_PlateCameraSize[2] = {0.0f, 0.0f};
  void UpdatePlateCamera();
  void ReleasePlateCamera();
  // This frame's plate boxes of the shown panels whose creatures stand on
  // the screen, laid out together; each panel takes its shift (none for
  // the others). Drawing state only.
  void ArrangePlates();
  ZarnHUDPlateLayout m_PlateLayout;
  std::vector<ZarnHUDPlateLayout::Plate> m_Plates;
  std::vector<ZarnHUDPanel*> m_PlatePanels;
};
