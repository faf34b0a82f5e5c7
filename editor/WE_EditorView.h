// The world editor's central 3-D view. It owns the editor's engine display,
// finds the editor's passes and layers in the scene script, draws the level
// the world system holds with a grid and two pan indicators over it, and
// turns mouse, wheel and keys into panning, zooming, picking, selection and
// dragging. Each paint runs one editor frame and asks for the next, so the
// view redraws continuously while it is shown: at most one frame in each
// 1/60 s, as a display's refresh would pace its swaps (no swap waits on an
// X server without one, where the view would otherwise draw as fast as the
// rasteriser goes). A paint asked for by an edit or input still comes at
// once. Main (Qt) thread only.
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointF>
#include <cstdint>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/worldsystem/IResourceManagerListener.h"
#include "shell/QtSystem_GLView.h"

namespace Json {
class Value;
}

// The unit's static JSON value, null at start-up.
extern Json::Value g_EditorViewValue;

class IXCamera;
class QMainWindow;
class SceneLayer;
class ScenePass;
class SceneScript;
class WS_SGNodeBase;
class XIDBase;
class QTreeWidgetItem;

// The selection: nodes in the order chosen, each once, with the position
// each had when the left button was last up.
template <class T>
class WSRM_Selector {
 public:
  struct Entry {
    T* pNode = nullptr;
    float fStartX = 0.0f;
    float fStartY = 0.0f;
    float fStartZ = 0.0f;
  };
  virtual ~WSRM_Selector() = default;
  std::vector<Entry> m_List;
};

class WE_EditorView : public QtSystem_GLView, public IResourceManagerListener {
  Q_OBJECT

 public:
  enum class eRenderingPasses : int { eScene, eWaterBack, eFishTank, eWaterFront, ePostProcess, eBackground, eCount };
  static constexpr float c_fDefaultZoom = 23.0f;
  static constexpr const char* c_pszEditorScript = "bootCommon:/Scripts/EditorSceneScript.xss";
  static constexpr float c_fFrustumHalf = 0.1821251f;
  static constexpr float c_fNear = 20.0f;
  static constexpr float c_fFar = 100000.0f;
  // The scene passes by index.
  static const char* const c_aPassNames[static_cast<int>(eRenderingPasses::eCount)];

  WE_EditorView(QMainWindow* pParent, QWidget* pShareWidget);
  ~WE_EditorView() override;

  // --- used by the editor's other parts ---
  void ScreenToWorld(QPointF& p);
  // The view position (y from the top) that shows the world point, the
  // inverse of ScreenToWorld; false (p unchanged) before the render set-up.
  bool WorldToScreen(QPointF& p);
  bool SelectNode(XIDBase* pItem);
  // Takes the node out of the selection; the object pane is emptied when
  // it shows the node.
  void DeselectNode(WS_SGNodeBase* pNode);
  bool HasMultipleSelection() const { return m_Selector.m_List.size() > 1; }
  // Centres the camera on a node (nothing for another object), without
  // marking the world changed.
  void FocusOnNode(XIDBase* pObject);
  void ResetSelection();
  void ClearSelection();
  void RequestPick(QPointF pos, bool bShowMenu);
  void ResetCamera();
  void OnNodeAdded(WS_SGNodeBase* pNode) override;

  // --- nodes of the current scene graph ---
  // A root node made from a resource (texture, prefab) or a node-kind id,
  // named by its kind with its own index, at (x, y), and selected alone;
  // null for a theme or unknown id type or a failed creation or load.
  WS_SGNodeBase* CreateNodeFromResource(const XID* pResID, float x, float y, bool bRegister, bool bRoot);
  // Loads the prefab node's content; a failure deletes the node and tells
  // the user why.
  bool LoadPrefabNode(WS_SGNodeBase* pNode, const XID& resID);
  // Keeps the cavern border prefab of the level's theme in the level while
  // it is a cavern (and only then): a border of another theme goes.
  Q_INVOKABLE void UpdateCavernWorldNodes();
  // Saves a picture of the level as it is baked (default camera, no grid,
  // no selection) at width x height into the file (its folder made when
  // missing, the format from the suffix); while the file is larger than the
  // maximum and the picture at least 256 pixels high, again 128 pixels less
  // high. The view's camera, zoom, grid and size are given back. The view
  // draws the picture into the water front pass's target, whose colour
  // texture is read back; without that pass, target or texture nothing is
  // saved.
  bool SaveImage(const QString& path, int iWidth, int iHeight, qint64 iMaxBytes);
  // Draws one frame of the view now, outside Qt's paint (the world's update
  // with it): true when it was drawn.
  bool DrawFrame();
  // The largest capture side SaveImage draws.
  static constexpr int c_iMaxCaptureSide = 16384;
  void DeleteNode(WS_SGNodeBase* pNode);
  // A drop of a resource pane entry at a view position: a node of the
  // entry's kind, texture or prefab there; null for a heading or theme.
  WS_SGNodeBase* HandleResourceDrop(QTreeWidgetItem* pItem, QPointF pos);
  // The resource pane's current entry when the drag comes from that pane,
  // else null.
  QTreeWidgetItem* DraggedResourceItem(const QObject* pSource) const;
  // Whether a drag entering the view is taken: one from the resource pane
  // (logged with the dragged entry's id).
  bool AcceptsDragFrom(const QObject* pSource) const;
  void RemoveNodeById(const XID& id, bool bRefreshTree);
  // The name a created node of the kind gets ("Placement[7]"); empty for a
  // kind that is not created this way.
  static std::string NodeNameFor(uint16_t uType, uint16_t uIndex);
  // The last message the view showed the user; tests turn the modal boxes off.
  const QString& GetLastMessage() const { return m_strLastMessage; }
  void SetShowsMessageBoxes(bool bShow) { m_bShowMessages = bShow; }
  void OnSelectionReset(bool bRefreshTree) override;

  // The render set-up on the render manager's scene script: true once done.
  bool EnsureRenderSetup();
  // The steps of the set-up that read the script; a missing piece reports
  // its assertion and answers false, keeping what was found.
  bool SetUpFromScript(SceneScript* pScript);
  // The pick's answer: the node under the position, or null. Logged with
  // the position asked for and the selection it leaves.
  void OnPicked(WS_SGNodeBase* pNode);
  // The picks answered since the view was made.
  uint32_t GetPicksAnswered() const { return m_uPicksAnswered; }
  // A left click of the user's at the view position of a world point: the
  // press, the frames until its pick has answered, then the release and its
  // pick, as a person's click picks at both. False when the view has no
  // render set-up, the point is outside the view or a pick gave no answer
  // within kPickFramesAllowed painted frames or the time (seconds of the
  // wall clock, for a view that paints nothing).
  bool ClickAtWorldPoint(float x, float y, double dSecondsAllowed);
  static constexpr uint32_t kPickFramesAllowed = 30;

  // One frame's camera work and drag (Update without the world's step).
  void UpdateCameraPan();
  void UpdateSelectionDrag();
  void PlaceCameras();
  void SetProjections();
  void DrawGrid();
  void DrawPanIndicators();

  // The next zoom after one wheel step: iDirection > 0 zooms in, < 0 out.
  static float NextZoom(float fZoom, int iDirection);
  // The status bar's text for a world position (truncated towards zero).
  static std::string WorldPositionText(float x, float y);
  // One frame's glide decay at the measured rate (a rate of 0 changes
  // nothing); a speed at or below 0.1 stops.
  static void DecayPanSpeed(float& fSpeedX, float& fSpeedY, float fFramesPerSecond);

  // State, for the editor's other parts and the tests.
  float GetZoom() const { return m_fZoom; }
  void SetZoom(float fNewZoom);
  const float* GetCameraPos() const { return m_CameraPos; }
  void SetCameraPos(float x, float y, float z);
  float GetPanSpeedX() const { return m_PanSpeed[0]; }
  float GetPanSpeedY() const { return m_PanSpeed[1]; }
  void SetPan(float fSpeedX, float fSpeedY, float fDirX, float fDirY);
  void SetPanDelta(float x, float y) { m_PanDelta[0] = x; m_PanDelta[1] = y; }
  void SetButtons(bool bLeft, bool bMiddle) { m_bLeftButtonDown = bLeft; m_bMiddleButtonDown = bMiddle; }
  void SetMousePositions(QPointF press, QPointF mouse);
  void SetFramesPerSecond(float fRate) { m_fFramesPerSecond = fRate; }
  float GetWorldWidth() const { return m_fWorldWidth; }
  float GetWorldHeight() const { return m_fWorldHeight; }
  void SetWorldSize(float fWidth, float fHeight) { m_fWorldWidth = fWidth; m_fWorldHeight = fHeight; }
  bool IsRenderSetupDone() const { return m_bRenderSetupDone; }
  ScenePass* GetScenePass(eRenderingPasses ePass) const { return m_ScenePasses[static_cast<int>(ePass)]; }
  IXCamera* GetCamera3D() const { return m_pCamera3D; }
  IXCamera* GetGUICamera() const { return m_pGUICamera; }
  const std::vector<WSRM_Selector<WS_SGNodeBase>::Entry>& GetSelection() const { return m_Selector.m_List; }
  bool IsSelectionMoved() const { return m_bSelectionMoved; }
  int32_t GetGridLayer() const { return m_iGridLayer; }
  int32_t GetGuiLayer() const { return m_iGuiLayer; }
  // The frames painted, and those skipped because the display was busy.
  uint32_t GetFramesRun() const { return m_uFramesRun; }
  uint32_t GetFramesSkipped() const { return m_uFramesSkipped; }
  // Repeatable runs (pictures held to goldens) step the water's waves by
  // the frames this view draws, 1/60 s a frame from a fixed origin, never
  // by the wall clock: from now on the render manager draws the waves by
  // that clock. The waves are drawn only; nothing of the world reads them.
  Q_INVOKABLE void StepWavesByFrames();
  // That clock in milliseconds: the origin plus the frames the stepping
  // view has drawn since it began to step them.
  static uint32_t FramesWaveClockMs();
  // The frames drawn on that clock (0 while the wall clock drives the
  // waves).
  Q_INVOKABLE unsigned int GetWaveFrames() const { return s_pWaveStepper == this ? s_uWaveFrames : 0u; }
  static constexpr uint32_t kWaveClockOriginMs = 1000;

  bool eventFilter(QObject* pObject, QEvent* pEvent) override;

 public slots:
  // Deletes every selected node of the current scene graph (the world is
  // marked changed for each).
  void DeleteSelected();

 protected:
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
  void mouseMoveEvent(QMouseEvent* pEvent) override;
  void wheelEvent(QWheelEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
  void keyReleaseEvent(QKeyEvent* pEvent) override;
  void dragEnterEvent(QDragEnterEvent* pEvent) override;
  void dropEvent(QDropEvent* pEvent) override;
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void timerEvent(QTimerEvent* pEvent) override;

 public:
  // One wheel step by the sign of the y delta (the wheel event's work).
  void WheelStep(int iDeltaY);
  // The release of the left button (marks the world changed when moved).
  void OnLeftReleased();

 private:
  void Update();
  void RequestUpdate(bool bModified);
  bool IsShellEditorReady() const;
  // Exactly Shift held, or the middle button: the frame pans.
  bool IsPanning() const;
  bool FindPass(SceneScript* pScript, eRenderingPasses ePass, const char* pszAssertion);
  // SaveImage's two frames, drawn into the water front pass's target, and
  // that target's colour texture read back (rows top down); a null image
  // when the pass is missing or off, when it has no colour texture, or
  // when the texture is not of the capture's size.
  QImage DrawCapture(int iWidth, int iHeight);
  // resizeGL at that size, with the water front pass's target made again
  // at it.
  void ResizeTargets(int iWidth, int iHeight);
  void MovePan(const QPointF& position);

  IXCamera* m_pCamera3D = nullptr;
  IXCamera* m_pGUICamera = nullptr;
  ScenePass* m_ScenePasses[static_cast<int>(eRenderingPasses::eCount)] = {};
  bool m_bRenderSetupDone = false;
  WSRM_Selector<WS_SGNodeBase> m_Selector;
  float m_fWorldWidth = 0.0f;
  float m_fWorldHeight = 0.0f;
  float m_CameraPos[3] = {0.0f, 0.0f, 0.0f};
  float m_PanSpeed[2] = {0.0f, 0.0f};
  float m_PanDir[3] = {0.0f, 0.0f, 0.0f};
  QPointF m_LastDragPos;
  float m_fZoom = c_fDefaultZoom;
  float m_fPanIndicatorAlphaX = 0.0f;
  float m_fPanIndicatorAlphaY = 0.0f;
  bool m_bLeftButtonDown = false;
  QPointF m_PressPos;
  QPointF m_MousePos;
  float m_PanDelta[2] = {0.0f, 0.0f};
  int32_t m_iWorldLayers[3] = {-1, -1, -1};
  int32_t m_iWaterBackLayer = -1;
  int32_t m_iWaterFrontLayer = -1;
  int32_t m_iBackgroundLayer = -1;
  int32_t m_iGridLayer = -1;
  int32_t m_iGuiLayer = -1;
  bool m_bMiddleButtonDown = false;
  bool m_bSelectionMoved = false;
  SceneLayer* m_pGridLayer = nullptr;
  SceneLayer* m_pGuiLayer = nullptr;
  uint32_t m_uFramesRun = 0;
  // The view stepping the waves by its frames (none: the wall clock), and
  // the frames it has drawn since.
  static const WE_EditorView* s_pWaveStepper;
  static uint32_t s_uWaveFrames;
  uint32_t m_uFramesSkipped = 0;
  uint32_t m_uPicksAnswered = 0;
  QBasicTimer m_PaceTimer;  // holds the next continuous frame until its time
  QElapsedTimer m_PaceClock;
  qint64 m_iNextFrameNs = 0;  // on m_PaceClock: the next continuous frame's time
  QPointF m_LastPickPos;  // the position of the pick answered last
  QString m_strLastMessage;
  bool m_bShowMessages = true;
};
