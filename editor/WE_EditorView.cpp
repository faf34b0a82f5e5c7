/*
 * Draws the world in the editor's GL widget and turns mouse, wheel, key and drag input into camera
 * moves, picks and new nodes in the current scene graph. The input handlers mostly record state
 * such as positions, button flags and pan speeds; the next paintGL consumes it, places the two
 * cameras, adds the overlay lines, renders and schedules its successor. Conversions between screen
 * and world use the world camera as last placed and the viewport set by resizeGL, so a changed
 * zoom counts only after PlaceCameras. The selector holds plain pointers to nodes owned by the
 * scene graph, which is why the deletion path empties it.
 */
#include "editor/WE_EditorView.h"

#include <json/value.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_BaseTreeItem.h"
#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_MessageView.h"
#include "editor/WE_PropertiesView.h"
#include "game/render/SceneScriptMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"

Json::Value g_EditorViewValue;

// Indexed by eRenderingPasses, so the order here has to follow that enumeration. Entry 0 is also
// the probe by which EnsureRenderSetup tells whether the editor's script still has to be added.
const char* const WE_EditorView::c_aPassNames[static_cast<int>(eRenderingPasses::eCount)] = {
    "WorldEditor", "WaterPassBack", "FishTankPass", "WaterPassFront", "WE_PostProcess", "BackgroundPass"};

namespace {

// MovePan takes a drag shorter than this on both axes as no movement, which also keeps it from
// dividing by a length of zero.
constexpr float kFloatEpsilon = 1.1920929e-7f;

// The walk starts at the parent, so the view itself is not tested. Null comes back for a null view
// or one outside an editor window, and callers have to allow for it.
WE_EditorWindow* EnclosingEditorWindow(const QWidget* pView) {
  for (QWidget* p = pView ? pView->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* pWindow = qobject_cast<WE_EditorWindow*>(p)) return pWindow;
  return nullptr;
}

// Null stands for two cases, no enclosing window or a pane of another class, so one test at the
// caller covers both.
WE_PropertiesView* EnclosingPropertiesView(const QWidget* pView) {
  WE_EditorWindow* pWindow = EnclosingEditorWindow(pView);
  return pWindow ? qobject_cast<WE_PropertiesView*>(pWindow->GetPropertiesView()) : nullptr;
}

// Accepts null and ignores a scene pane of another class, so callers can pass the result of
// EnclosingEditorWindow unchecked.
void PrimeSceneTree(WE_EditorWindow* pWindow) {
  if (!pWindow) return;
  if (auto* pTree = qobject_cast<WE_BaseTreeView*>(pWindow->GetSceneView())) pTree->Prime();
}

// Keeps v within -fLimit to fLimit and returns true if it had to change it. A value exactly on the
// limit counts as inside; UpdateCameraPan stops the pan on true.
bool Clamp(float& v, float fLimit) {
  if (v > fLimit) {
    v = fLimit;
    return true;
  }
  if (v < -fLimit) {
    v = -fLimit;
    return true;
  }
  return false;
}

// The caller owns the one reference taken here and gives it back with Release, as the destructor
// does. Null means the allocation failed.
IXCamera* MakeCamera() {
  // A new object has no reference yet: the view takes the one it keeps.
  auto* pCamera = new (std::nothrow) XCamera;
  if (!pCamera) return nullptr;
  pCamera->AddRef();
  return pCamera;
}

// The camera stands at (x, y), the distance d in front of the level plane,
// looking straight at it: the level is at the depth d of the view and the
// point (x, y) at its centre.
void PlaceCamera(IXCamera* pCamera, float x, float y, float d) {
  if (!pCamera) return;
  pCamera->SetPosition(XVector3f{x, y, d});
  // The target lies one unit further along -z, so the viewing direction is the same for every d,
  // zero included.
  pCamera->SetLookAt(XVector3f{x, y, d - 1.0f});
  pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
}

}  // namespace

// The world's bounds have to be set before a view is made: their size becomes the limit of panning
// and the extent of the grid and the pan indicators.
WE_EditorView::WE_EditorView(QMainWindow* pParent, QWidget* /*pShareWidget*/)
    : QtSystem_GLView(QStringLiteral("EditorView"), pParent) {
  const float(&bounds)[4] = WS_System::GetInstance()->GetWorldInfoBounds();
  const bool bNull = bounds[0] == 0.0f && bounds[1] == 0.0f && bounds[2] == 0.0f && bounds[3] == 0.0f;
  QEB_ASSERT(!bNull && "worldBounds.IsNull() == false");
  // The second bound is the upper edge and the fourth the lower one: bounds of -500, 300, 500,
  // -300 give a world 1000 wide and 600 high.
  m_fWorldWidth = bounds[2] - bounds[0];
  m_fWorldHeight = bounds[1] - bounds[3];
  m_fZoom = c_fDefaultZoom;
  RequestUpdate(false);
  setAcceptDrops(true);
  setFocusPolicy(Qt::ClickFocus);
  setFocus(Qt::OtherFocusReason);
  // Lets eventFilter see events sent to other objects of the application too, which it needs for
  // the position in the status bar. Qt drops the filter by itself when the view is destroyed.
  if (QCoreApplication* pApp = QCoreApplication::instance()) pApp->installEventFilter(this);
}

// The view whose frames drive the wave clock, or null. It is static, like the counter below,
// because the renderer is handed a plain function that knows no view.
const WE_EditorView* WE_EditorView::s_pWaveStepper = nullptr;
// Frames begun by the stepping view since StepWavesByFrames; other views' frames do not count.
uint32_t WE_EditorView::s_uWaveFrames = 0;

WE_EditorView::~WE_EditorView() {
  // The clock stays where this view's last frame left it.
  if (s_pWaveStepper == this) s_pWaveStepper = nullptr;
  // The entries borrow their nodes, so emptying the list deletes none of them.
  m_Selector.m_List.clear();
  m_Selector.m_List.shrink_to_fit();
  if (m_pGUICamera) m_pGUICamera->Release();
  m_pGUICamera = nullptr;
  if (m_pCamera3D) m_pCamera3D->Release();
  m_pCamera3D = nullptr;
}

// --- state -------------------------------------------------------------------

void WE_EditorView::SetZoom(float fNewZoom) {
  // Zooms below 1 are normal (the wheel reaches 0.005): no complaint.
  m_fZoom = fNewZoom;
  RequestUpdate(false);
}

// Unlike panning, this does not hold the position inside the world. The z value reaches the GUI
// camera alone, since the world camera takes its height from the zoom.
void WE_EditorView::SetCameraPos(float x, float y, float z) {
  m_CameraPos[0] = x;
  m_CameraPos[1] = y;
  m_CameraPos[2] = z;
  RequestUpdate(false);
}

// Speeds are world units per frame and the direction scales them on each axis. m_PanDelta is left
// alone, so the press handlers clear it themselves when they stop a pan.
void WE_EditorView::SetPan(float fSpeedX, float fSpeedY, float fDirX, float fDirY) {
  m_PanSpeed[0] = fSpeedX;
  m_PanSpeed[1] = fSpeedY;
  m_PanDir[0] = fDirX;
  m_PanDir[1] = fDirY;
  m_PanDir[2] = 0.0f;
}

// Both points are in the view's pixels. UpdateSelectionDrag turns them into a world offset, but
// acts on it only while the left button counts as down.
void WE_EditorView::SetMousePositions(QPointF press, QPointF mouse) {
  m_PressPos = press;
  m_MousePos = mouse;
}

// update() merely schedules a repaint, so several calls before the next frame cost little. Pass
// true when the world itself was edited, as the window is then told; camera and zoom changes pass
// false.
void WE_EditorView::RequestUpdate(bool bModified) {
  update();
  if (!bModified) return;
  if (WE_EditorWindow* pWindow = EnclosingEditorWindow(this)) pWindow->OnWorldChanged();
}

bool WE_EditorView::IsShellEditorReady() const {
  // The shell runs the editor's scripted commands (open, picture, save) at
  // the end of its start-up, before it counts itself ready: the view draws
  // once the engine and the editor's world tools are up.
  QtShell_App* pShell = QtShell_App::PeekInstance();
  return pShell && pShell->GetEditor().IsInitialised() && QebGetOpenGLRenderManager();
}

// Shift alone is enough, without a button, which lets a glide run on after the drag. The
// comparison is exact: Shift together with Ctrl is not panning.
bool WE_EditorView::IsPanning() const {
  return QGuiApplication::keyboardModifiers() == Qt::ShiftModifier || m_bMiddleButtonDown;
}

// --- pure steps ----------------------------------------------------------------

float WE_EditorView::NextZoom(float fZoom, int iDirection) {
  // The steps shrink as the camera gets close: 5 goes to 4, 1 to 0.95 and 0.05 to 0.045. A smaller
  // zoom means a nearer camera.
  if (iDirection > 0) {
    if (fZoom <= 0.05f)
      fZoom -= 0.005f;
    else if (fZoom <= 1.0f)
      fZoom -= 0.05f;
    else
      fZoom -= 1.0f;
  } else if (iDirection < 0) {
    // Going out, 0.5 becomes 0.55 and 4 becomes 5. The upper limit is tested in this branch alone.
    fZoom += fZoom < 1.0f ? 0.05f : 1.0f;
    if (fZoom > 30.0f) fZoom = 30.0f;
  }
  // The floor keeps the world camera above the level plane, as PlaceCameras multiplies the zoom by
  // 1000.
  if (fZoom < 0.005f) fZoom = 0.005f;
  // Above 1 the zoom is kept whole: 0.98 plus 0.05 gives 1.03, which becomes 1. This also happens
  // for a direction of 0, so 2.5 turns into 2.
  if (fZoom > 1.0f) fZoom = std::trunc(fZoom);
  return fZoom;
}

// The casts cut towards zero: 12.7 is shown as 12 and -0.9 as 0.
std::string WE_EditorView::WorldPositionText(float x, float y) {
  char text[96];
  std::snprintf(text, sizeof(text), "World Position X : %d Y : %d", static_cast<int>(x), static_cast<int>(y));
  return text;
}

// Called once per glide frame. The test of the rate is negated so that NaN is turned away together
// with zero.
void WE_EditorView::DecayPanSpeed(float& fSpeedX, float& fSpeedY, float fFramesPerSecond) {
  // The first 100 ms have no measured rate: the speeds stay as they are.
  if (!(fFramesPerSecond > 1e-9f)) return;
  // Scales the decay with the frame time: at 60 frames a second k is 0.2 and a speed of 10 becomes
  // 8; at 30 it is 0.4 and 10 becomes 6, near the 6.4 that two frames at 60 would leave.
  const float k = (60.0f / fFramesPerSecond) * 0.2f;
  fSpeedX += (0.0f - fSpeedX) * k;
  fSpeedY += (0.0f - fSpeedY) * k;
  // The decay by a fraction would approach zero without reaching it for a long time, and
  // UpdateCameraPan glides until both speeds are exactly zero.
  if (std::fabs(fSpeedX) <= 0.1f) fSpeedX = 0.0f;
  if (std::fabs(fSpeedY) <= 0.1f) fSpeedY = 0.0f;
}

// --- render set-up ---------------------------------------------------------------

bool WE_EditorView::FindPass(SceneScript* pScript, eRenderingPasses ePass, const char* pszAssertion) {
  // A reference to the slot, so a pass that is found stays cached, while a failed lookup leaves
  // null and is tried again at the next call.
  ScenePass*& pPass = m_ScenePasses[static_cast<int>(ePass)];
  if (!pPass) pPass = pScript->FindPass(c_aPassNames[static_cast<int>(ePass)]);
  if (pPass) return true;
  // File and line are the same for each pass, so the caller's text is what tells which one is
  // missing.
  QebAssertFailed(__FILE__, __LINE__, pszAssertion);
  return false;
}

// paintGL calls this at each frame, and it returns at once after the first success. False means
// not yet: paintGL then asks for another repaint and tries again.
bool WE_EditorView::EnsureRenderSetup() {
  if (m_bRenderSetupDone) return true;
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRender ? pRender->GetSceneScript() : nullptr;
  if (!pScript) return false;
  // The game's script, which the engine installed, lacks the editor's
  // passes: they are added from the editor's own script once.
  static bool s_bEditorScriptAdded = false;
  if (!s_bEditorScriptAdded && !pScript->FindPass(c_aPassNames[0])) {
    // Set before the attempt, so a script that does not bring the passes is not added again at
    // each repaint. The flag is shared by the views of the process.
    s_bEditorScriptAdded = true;
    // The whole script is checked again after the addition; a check that
    // fails there is the script's, not the editor's passes'.
    SceneScriptMan::AddScriptFile(c_pszEditorScript);
    QtShell_Logging::GetInstance()->Log20("WE_EditorView", "The editor's passes %s from %s",
                                          pScript->FindPass(c_aPassNames[0]) ? "were added" : "could not be added",
                                          c_pszEditorScript);
  }
  // A failure part of the way keeps the cameras and passes found so far, and the next call carries
  // on with them.
  if (!SetUpFromScript(pScript)) return false;
  QtShell_Logging::GetInstance()->Log20("WE_EditorView", "The view's render set-up is done (%d x %d)", width(),
                                        height());
  // A resize before this point knew no passes, so it could set neither viewports nor projections.
  // The size is applied again now that they exist.
  resizeGL(width(), height());
  return true;
}

// Can be called again after a failure: cameras are made once, passes are cached, and attaching the
// layers simply repeats. m_bRenderSetupDone turns true at the very end, when all six passes and
// both cameras exist.
bool WE_EditorView::SetUpFromScript(SceneScript* pScript) {
  if (m_bRenderSetupDone) return true;
  if (!pScript) return false;
  WS_System* pWorld = WS_System::GetInstance();
  if (!m_pCamera3D) {
    // The cameras have to exist before the layers are looked at, since they are attached to them
    // below.
    m_pCamera3D = MakeCamera();
    QEB_ASSERT(m_pCamera3D && "m_pCamera3D");
  }
  if (!FindPass(pScript, eRenderingPasses::eScene, "m_ScenePasses[(int)eRenderingPasses::eScene]")) return false;
  if (!m_pGUICamera) {
    m_pGUICamera = MakeCamera();
    QEB_ASSERT(m_pGUICamera && "m_pGUICamera");
  }
  if (!FindPass(pScript, eRenderingPasses::eWaterBack, "m_ScenePasses[(int)eRenderingPasses::eWaterBack]") ||
      !FindPass(pScript, eRenderingPasses::eFishTank, "m_ScenePasses[(int)eRenderingPasses::eFishTank]") ||
      !FindPass(pScript, eRenderingPasses::eWaterFront, "m_ScenePasses[(int)eRenderingPasses::eWaterFront]") ||
      !FindPass(pScript, eRenderingPasses::ePostProcess, "m_ScenePasses[(int)eRenderingPasses::ePostProcess]") ||
      !FindPass(pScript, eRenderingPasses::eBackground, "m_ScenePasses[(int)eRenderingPasses::eBackground]"))
    return false;
  // The world's three layers.
  SceneLayer* pWorldLayers[3] = {pScript->FindLayer("WorldEditor:PPL_EDITOR_1"),
                                 pScript->FindLayer("WorldEditor:PPL_EDITOR_2"),
                                 pScript->FindLayer("WorldEditor:PPL_EDITOR_3")};
  // The three are checked together before the first is attached, so the world system does not
  // receive part of the set.
  if (!(pWorldLayers[0] && pWorldLayers[1] && pWorldLayers[2])) {
    QebAssertFailed(__FILE__, __LINE__, "pWorldLayer1 && pWorldLayer2 && pWorldLayer3");
    return false;
  }
  // The loop fills slots 0 to 2 of the world system. The rest follow below by fixed number: 3 and
  // 4 water, 5 and 6 fish tanks, 7 and 8 backgrounds, 9 the grid, 10 the overlays.
  for (int i = 0; i < 3; ++i) {
    pWorldLayers[i]->SetAttachment(m_pCamera3D);
    m_iWorldLayers[i] = pWorldLayers[i]->GetIndex();
    pWorld->SetSceneLayer(i, pWorldLayers[i]);
  }
  // Water and background, then the optional fish tanks and game background.
  SceneLayer* pWaterBack = pScript->FindLayer("WaterPassBack:DRL_WaterLayer");
  SceneLayer* pWaterFront = pScript->FindLayer("WaterPassFront:DRL_WaterLayer");
  SceneLayer* pBackground = pScript->FindLayer("BackgroundPass:WS_Background");
  if (!(pWaterBack && pWaterFront && pBackground)) {
    QebAssertFailed(__FILE__, __LINE__, "pWaterLayerBack && pWaterLayerFront && pBackgroundLayer");
    return false;
  }
  for (SceneLayer* pLayer : {pWaterBack, pWaterFront, pBackground}) pLayer->SetAttachment(m_pCamera3D);
  m_iWaterBackLayer = pWaterBack->GetIndex();
  m_iWaterFrontLayer = pWaterFront->GetIndex();
  m_iBackgroundLayer = pBackground->GetIndex();
  pWorld->SetSceneLayer(3, pWaterBack);
  pWorld->SetSceneLayer(4, pWaterFront);
  // The fish tank and game background lookups are handed on unchecked, so a script without them
  // leaves null in the slot and the set-up goes on.
  pWorld->SetSceneLayer(5, pScript->FindLayer("FishTankPass:FishTank"));
  pWorld->SetSceneLayer(6, pScript->FindLayer("WaterPassFront:DRL_FishTank"));
  pWorld->SetSceneLayer(7, pBackground);
  pWorld->SetSceneLayer(8, pScript->FindLayer("DRL_RenderGeometry_GameBG"));
  // The grid, with the world's camera; the overlays, with the screen's.
  SceneLayer* pGrid = pScript->FindLayer("WE_PostProcess:PPL_EDITOR_4");
  if (!pGrid) {
    QebAssertFailed(__FILE__, __LINE__, "pGridLayer");
    return false;
  }
  pGrid->SetAttachment(m_pCamera3D);
  // DrawGrid draws nothing while this is null, as DrawPanIndicators does for m_pGuiLayer.
  m_pGridLayer = pGrid;
  m_iGridLayer = pGrid->GetIndex();
  pWorld->SetSceneLayer(9, pGrid);
  SceneLayer* pGui = pScript->FindLayer("WE_PostProcess:PPL_EDITOR_5");
  if (!pGui) {
    QebAssertFailed(__FILE__, __LINE__, "pGuiLayer");
    return false;
  }
  pGui->SetAttachment(m_pGUICamera);
  m_pGuiLayer = pGui;
  m_iGuiLayer = pGui->GetIndex();
  pWorld->SetSceneLayer(10, pGui);
  // Repeats the check over the whole enumeration, so a pass added there without a lookup above is
  // caught here. paintGL relies on it and uses the passes without testing them.
  for (int i = 0; i < static_cast<int>(eRenderingPasses::eCount); ++i) {
    if (!m_ScenePasses[i]) {
      QebAssertFailed(__FILE__, __LINE__, "m_ScenePasses[sceneIndex] != NULL");
      m_bRenderSetupDone = false;
      return false;
    }
  }
  // A camera may be null if its allocation failed. The set-up then stays unfinished, and the next
  // attempt makes the camera and attaches it to the layers again.
  if (m_pCamera3D && m_pGUICamera) m_bRenderSetupDone = true;
  return m_bRenderSetupDone;
}

// --- GL --------------------------------------------------------------------------

void WE_EditorView::initializeGL() {
  QtSystem_GLView::initializeGL();
  const int32_t iId = CreateDisplay("Editor");
  QtShell_App* pShell = QtShell_App::PeekInstance();
  if (pShell && pShell->GetMainWindow() == EnclosingEditorWindow(this))
    QtShell_Logging::GetInstance()->Log10("WE_EditorView", "I am the master display now! ID: %d", iId);
  QEB_ASSERT(m_iDisplay >= 0 && "m_pDisplay != NULL");
  // Made only when the display manager knows no display of that name, so running this again adds
  // no second one.
  if (m_pDisplayManager && !m_pDisplayManager->FindByName("Destruction")) {
    CreateGameDisplay("Destruction", "Editor");
    QEB_ASSERT(m_iLogicalDisplay >= 0 && "m_pLogicalDisplay != NULL");
  }
}

// Besides Qt, EnsureRenderSetup and ResizeTargets call this, the latter with the size of a
// capture, so w and h need not be the widget's. Before the shell is ready it does nothing;
// EnsureRenderSetup makes up for that later.
void WE_EditorView::resizeGL(int w, int h) {
  if (!IsShellEditorReady()) return;
  if (m_pDisplayManager && m_iDisplay > 0) {
    m_pDisplayManager->BeginDisplay(static_cast<uint32_t>(m_iDisplay));
    if (XDisplayBase* pDisplay = m_pDisplayManager->PeekEntry(static_cast<uint32_t>(m_iDisplay)))
      pDisplay->SetSize(static_cast<float>(w), static_cast<float>(h));
  }
  WS_System::GetInstance()->SetViewDirty(true);
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRender ? pRender->GetSceneScript() : nullptr;
  QEB_ASSERT(pScript && "pScript");
  if (pScript) pScript->Resize(w, h);
  for (ScenePass* pPass : m_ScenePasses)
    if (pPass) pPass->SetViewport(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
  // Has to follow the loop above, because the projections are computed from the scene pass's
  // viewport.
  SetProjections();
  if (WS_SilhouetteRenderer* pSilhouettes = WS_System::GetInstance()->GetSilhouetteRenderer()) pSilhouettes->Resize();
}

// Draws one frame, for Qt as well as for DrawFrame and the capture, which call it directly.
// m_bInPaint turns away a call made from inside a running frame, so each return after it is set
// has to clear it.
void WE_EditorView::paintGL() {
  if (m_bInPaint || !IsShellEditorReady()) return;
  m_bInPaint = true;
  if (!EnsureRenderSetup()) {
    update();
    m_bInPaint = false;
    return;
  }
  for (ScenePass* pPass : m_ScenePasses) {
    pPass->SetEnabled(true);
    pPass->SetAttachment(m_pCamera3D);
  }
  if (m_pDisplayManager && m_iDisplay > 0 &&
      m_pDisplayManager->BeginDisplay(static_cast<uint32_t>(m_iDisplay)) == XDisplayManager::kBeginBusy) {
    // A busy display drops the frame. m_uFramesRun does not advance, which is how DrawFrame and
    // the waits in ClickAtWorldPoint notice, and the repaint asked for below tries again.
    ++m_uFramesSkipped;
    m_bInPaint = false;
    update();
    return;
  }
  // The next frame's time: one refresh after this one's, or (this frame
  // began more than a refresh late) one refresh from now, so that frames
  // held back never come in a burst after a slow one.
  constexpr qint64 kRefreshNs = 1000000000LL / 60;
  if (!m_PaceClock.isValid()) m_PaceClock.start();
  const qint64 iNowNs = m_PaceClock.nsecsElapsed();
  // With a refresh of about 16.7 ms, a frame due at 100 ms that begins at 105 puts the next at
  // 116.7, keeping the rhythm. One that begins at 130 is too late for that and puts the next at
  // 146.7.
  m_iNextFrameNs = iNowNs > m_iNextFrameNs + kRefreshNs ? iNowNs + kRefreshNs : m_iNextFrameNs + kRefreshNs;
  ResyncGlState();
  // Runs before the cameras are placed, so this frame already shows the pan. Conversions made
  // inside it still use the cameras as they were last placed.
  Update();
  makeCurrent();
  PlaceCameras();
  // The overlays come after PlaceCameras, as the pan indicators are projected through the world
  // camera, and before Render, so that their lines belong to this frame.
  DrawGrid();
  DrawPanIndicators();
  bool bRendered = false;
  // The frame about to be drawn is counted first: its waves are at the
  // clock's reading once it is on screen.
  if (s_pWaveStepper == this) ++s_uWaveFrames;
  WS_System::GetInstance()->Render(&bRendered);
  // The next frame, at its time.
  if (const qint64 iWaitNs = m_iNextFrameNs - m_PaceClock.nsecsElapsed(); iWaitNs > 0) {
    // The wait is rounded up to whole milliseconds, 3.2 ms becoming 4, so the timer is not set
    // short of the frame's time. A timer that already runs is kept, and the precise type avoids
    // the tolerance of Qt's default one.
    if (!m_PaceTimer.isActive())
      m_PaceTimer.start(static_cast<int>((iWaitNs + 999999) / 1000000), Qt::PreciseTimer, this);
  } else {
    // The frame took longer than a refresh, so the next is asked for without a wait.
    update();
  }
  ++m_uFrameCounter;
  ++m_uFramesRun;
  if (m_pDisplayManager) m_pDisplayManager->EndDisplay();
  m_bInPaint = false;
  // Cleared after the world was rendered. The early returns above leave the flag set, so a resize
  // still counts for the first frame that is really drawn.
  WS_System::GetInstance()->SetViewDirty(false);
}

// Ties the waves to the number of frames instead of to time: after the same count they stand the
// same, however long the frames took. The view that calls this last takes over, and the count
// starts again at zero.
void WE_EditorView::StepWavesByFrames() {
  s_pWaveStepper = this;
  s_uWaveFrames = 0;
  if (XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager()) pRender->SetWaveClock(&FramesWaveClockMs);
}

// Ninety frames read as 1500 ms past the origin. Multiplying first keeps rounding from adding up
// (one frame gives 16, three give 50), and the 64-bit product avoids an overflow after 4,294,967
// frames, about 20 hours.
uint32_t WE_EditorView::FramesWaveClockMs() {
  return kWaveClockOriginMs + static_cast<uint32_t>(static_cast<uint64_t>(s_uWaveFrames) * 1000u / 60u);
}

void WE_EditorView::timerEvent(QTimerEvent* pEvent) {
  // Timers other than the view's own go to the base class.
  if (pEvent->timerId() != m_PaceTimer.timerId()) {
    QtSystem_GLView::timerEvent(pEvent);
    return;
  }
  // A basic timer repeats until it is stopped, and paintGL does not arm it again while it is
  // active.
  m_PaceTimer.stop();
  update();
}

// paintGL reports nothing, so the frame counter tells whether it drew. False means that the view
// was not ready, was already painting or found its display busy.
bool WE_EditorView::DrawFrame() {
  const uint32_t uFrames = m_uFramesRun;
  paintGL();
  return m_uFramesRun != uFrames;
}

// Panning and dragging nodes exclude each other: while Shift or the middle button is held, the
// selected nodes stay where they are.
void WE_EditorView::Update() {
  if (IsPanning())
    UpdateCameraPan();
  else
    UpdateSelectionDrag();
  WS_System::GetInstance()->Update(0.0f);
}

// --- camera ------------------------------------------------------------------------

void WE_EditorView::UpdateCameraPan() {
  // The camera's centre is held within half the world's size on either side of the origin.
  const float hw = m_fWorldWidth / 2.0f;
  const float hh = m_fWorldHeight / 2.0f;
  const bool bDragging =
      (m_bLeftButtonDown && QGuiApplication::keyboardModifiers() == Qt::ShiftModifier) || m_bMiddleButtonDown;
  if (bDragging) {
    // MovePan stores x as old minus new and y as new minus old, hence the minus here and the plus
    // below. A cursor going from world x 10 to 14 gives -4 and moves the camera by +4.
    m_CameraPos[0] -= m_PanDelta[0];
    const bool bClampX = Clamp(m_CameraPos[0], hw);
    m_CameraPos[1] += m_PanDelta[1];
    const bool bClampY = Clamp(m_CameraPos[1], hh);
    // Reaching the edge on one axis stops both speeds, so letting go there starts no glide.
    if (bClampX || bClampY) m_PanSpeed[0] = m_PanSpeed[1] = 0.0f;
    // The movement is used up; otherwise a frame without a new mouse event would apply it again.
    m_PanDelta[0] = m_PanDelta[1] = 0.0f;
  } else if (m_PanSpeed[0] != 0.0f || m_PanSpeed[1] != 0.0f) {
    // The glide after a drag. Update comes here only while IsPanning holds, so with both buttons
    // up it lasts as long as Shift is held. Here each axis stops on its own at the edge.
    m_CameraPos[0] -= m_PanSpeed[0] * m_PanDir[0];
    if (Clamp(m_CameraPos[0], hw)) m_PanSpeed[0] = m_PanDir[0] = 0.0f;
    m_CameraPos[1] += m_PanDir[1] * m_PanSpeed[1];
    if (Clamp(m_CameraPos[1], hh)) m_PanSpeed[1] = m_PanDir[1] = 0.0f;
    DecayPanSpeed(m_PanSpeed[0], m_PanSpeed[1], m_fFramesPerSecond);
  }
  RequestUpdate(false);
}

void WE_EditorView::UpdateSelectionDrag() {
  // While the button is up, the start positions follow the nodes. Once it is down they stay fixed,
  // and each frame sets start plus total offset, so rounding does not build up during a drag.
  if (!m_bLeftButtonDown) {
    for (auto& entry : m_Selector.m_List) {
      const XVector3f p = entry.pNode->GetPosition3D();
      entry.fStartX = p.x;
      entry.fStartY = p.y;
      entry.fStartZ = p.z;
    }
    return;
  }
  // Copies, because ScreenToWorld converts in place and the originals have to stay in pixels for
  // the next frame.
  QPointF c = m_MousePos;
  QPointF p = m_PressPos;
  ScreenToWorld(c);
  ScreenToWorld(p);
  const float dx = static_cast<float>(c.x() - p.x());
  const float dy = static_cast<float>(c.y() - p.y());
  // A press without movement ends here, so a plain click does not mark the selection as moved.
  if (dx == 0.0f && dy == 0.0f) return;
  for (auto& entry : m_Selector.m_List) {
    // Nodes with another name can be selected but are not moved by the mouse.
    if (std::string(entry.pNode->GetName()) != "ImportedLandscape") continue;
    // Pressed at world (10, 10) with the cursor now at (25, 4), a node that started at (100, 50)
    // goes to (115, 44). Its z stays.
    entry.pNode->SetPosition3D(XVector3f{entry.fStartX + dx, entry.fStartY + dy, entry.fStartZ});
    // Remembered for OnLeftReleased, which tells the window once per drag; the frames in between
    // ask for a repaint only.
    m_bSelectionMoved = true;
  }
  RequestUpdate(false);
}

void WE_EditorView::OnLeftReleased() {
  m_bLeftButtonDown = false;
  if (m_bSelectionMoved) {
    if (WE_EditorWindow* pWindow = EnclosingEditorWindow(this)) pWindow->OnWorldChanged();
    m_bSelectionMoved = false;
  }
}

// The zoom is the world camera's height in thousands: 0.005 puts it at 5 and 30 at 30000.
// WheelStep also calls this between frames to make a new zoom count at once.
void WE_EditorView::PlaceCameras() {
  PlaceCamera(m_pGUICamera, m_CameraPos[0], m_CameraPos[1], m_CameraPos[2]);
  PlaceCamera(m_pCamera3D, m_CameraPos[0], m_CameraPos[1], 1000.0f * m_fZoom);
}

void WE_EditorView::SetProjections() {
  ScenePass* pScene = GetScenePass(eRenderingPasses::eScene);
  if (!pScene || !m_pCamera3D || !m_pGUICamera) return;
  float v[4];
  pScene->GetViewport(v);
  const float hw = (v[2] - v[0]) / 2.0f;
  const float hh = (v[3] - v[1]) / 2.0f;
  // Guards the division below against a viewport that has no area yet.
  if (!(hw > 0.0f) || !(hh > 0.0f)) return;
  // Half the viewport on each side makes one unit one pixel: 800 by 600 gives -400 to 400 and -300
  // to 300.
  XCameraFrustum gui{-hw, hw, -hh, hh, -1.0f, 1.0f, 1};
  m_pGUICamera->SetFrustum(gui);
  // The width shown is fixed and the height follows the aspect. At 1600 by 800, a is 2 and the
  // vertical half extent is half of c_fFrustumHalf.
  const float a = hw / hh;
  XCameraFrustum world{-c_fFrustumHalf, c_fFrustumHalf, -c_fFrustumHalf / a, c_fFrustumHalf / a, c_fNear, c_fFar, 0};
  m_pCamera3D->SetFrustum(world);
}

// Converts p in place from pixels to the point of the level plane under it. Without a scene pass,
// a camera or a viewport with an area, p is left as it came and the caller is not told.
void WE_EditorView::ScreenToWorld(QPointF& p) {
  ScenePass* pScene = GetScenePass(eRenderingPasses::eScene);
  if (!pScene || !m_pCamera3D) return;
  float v[4];
  pScene->GetViewport(v);
  const float hw = (v[2] - v[0]) / 2.0f;
  const float hh = (v[3] - v[1]) / 2.0f;
  if (!(hw > 0.0f) || !(hh > 0.0f)) return;
  // Maps pixels to the range -1 to 1, with y turned over because pixels count downwards. In a view
  // of 800 by 600, the pixel (600, 0) becomes (0.5, 1).
  const float nx = (static_cast<float>(p.x()) / (2.0f * hw) - 0.5f) * 2.0f;
  const float ny = (static_cast<float>(p.y()) / (2.0f * hh) - 0.5f) * -2.0f;
  // The camera looks straight down z, so the z translation of its view matrix is its distance from
  // the level plane, 1000 at a zoom of 1.
  const float depth = std::fabs(m_pCamera3D->GetViewMatrix().m43);
  XVector3f out{0.0f, 0.0f, 0.0f};
  m_pCamera3D->UnprojectPoint(XVector3f{nx, ny, depth}, out);
  p = QPointF(out.x, out.y);
}

// The inverse of ScreenToWorld for a point at z 0, but it does report failure. The result is not
// limited to the view, so a caller has to check the range itself, as ClickAtWorldPoint does.
bool WE_EditorView::WorldToScreen(QPointF& p) {
  ScenePass* pScene = GetScenePass(eRenderingPasses::eScene);
  if (!pScene || !m_pCamera3D) return false;
  float v[4];
  pScene->GetViewport(v);
  const float hw = (v[2] - v[0]) / 2.0f;
  const float hh = (v[3] - v[1]) / 2.0f;
  if (!(hw > 0.0f) || !(hh > 0.0f)) return false;
  XVector3f projected{0.0f, 0.0f, 0.0f};
  m_pCamera3D->ProjectPoint(XVector3f{static_cast<float>(p.x()), static_cast<float>(p.y()), 0.0f}, projected);
  // ScreenToWorld's normalisation turned round.
  p = QPointF((projected.x + 1.0f) * hw, (1.0f - projected.y) * hh);
  return true;
}

void WE_EditorView::WheelStep(int iDeltaY) {
  RequestUpdate(false);
  ScenePass* pScene = GetScenePass(eRenderingPasses::eScene);
  if (!pScene || !m_pCamera3D) return;
  float v[4];
  pScene->GetViewport(v);
  // The zoom works about the middle of the viewport, not about the cursor.
  const QPointF centre((v[2] - v[0]) / 2.0f, (v[3] - v[1]) / 2.0f);
  QPointF c = centre;
  ScreenToWorld(c);
  // Only the sign of the wheel's delta counts, so an event of 240 zooms one step, just as one of
  // 120 does.
  m_fZoom = NextZoom(m_fZoom, iDeltaY > 0 ? 1 : (iDeltaY < 0 ? -1 : 0));
  // ScreenToWorld reads the camera, not m_fZoom, so the new zoom has to reach the camera before
  // the second conversion.
  PlaceCameras();
  QPointF c2 = centre;
  ScreenToWorld(c2);
  m_CameraPos[0] += static_cast<float>(c2.x() - c.x());
  m_CameraPos[1] += static_cast<float>(c2.y() - c.y());
  // Placed again with the final position, for conversions that come before the next frame.
  PlaceCameras();
}

void WE_EditorView::ResetCamera() {
  m_CameraPos[0] = m_CameraPos[1] = m_CameraPos[2] = 0.0f;
  m_fZoom = c_fDefaultZoom;
  RequestUpdate(false);
}

// --- overlays ----------------------------------------------------------------------

void WE_EditorView::DrawGrid() {
  WS_System* pWorld = WS_System::GetInstance();
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (!pWorld->GetShowGrid() || !pRender || !m_pGridLayer) return;
  const float hw = m_fWorldWidth / 2.0f;
  const float hh = m_fWorldHeight / 2.0f;
  // Lines lie at z 0, in the level plane, so the world camera moves and scales them with the
  // level.
  auto line = [&](float x0, float y0, float x1, float y1, float fWidth, const float* pColour) {
    const float a[3] = {x0, y0, 0.0f};
    const float b[3] = {x1, y1, 0.0f};
    pRender->AddLine(m_pGridLayer, a, b, fWidth, 10, pColour, 0);
  };
  const float axes[4] = {0.25f, 0.0f, 0.0f, 1.0f};
  line(0.0f, hh, 0.0f, -hh, 2.0f, axes);
  line(-hw, 0.0f, hw, 0.0f, 2.0f, axes);
  const float border[4] = {0.25f, 0.25f, 0.0f, 1.0f};
  line(-hw, hh, -hw, -hh, 4.0f, border);
  line(hw, hh, hw, -hh, 4.0f, border);
  line(-hw, hh, hw, hh, 4.0f, border);
  line(-hw, -hh, hw, -hh, 4.0f, border);
  const float prefab[4] = {20.0f / 255.0f, 204.0f / 255.0f, 47.0f / 255.0f, 0.25f};
  const float normal[4] = {0.2f, 0.2f, 0.2f, 0.5f};
  const float* pColour = pWorld->IsEditingPrefab() ? prefab : normal;
  const int32_t iStep = pWorld->GetGridUnit();
  // A unit of zero or less would keep the loops below from ending. The axes and the border are
  // drawn by now and stay visible.
  if (iStep <= 0) return;
  // The lines are counted from the edge, not from the axes: a half width of 1000 with a unit of
  // 100 gives 21 upright lines, from -1000 to 1000.
  const int32_t xEnd = static_cast<int32_t>(hw), yEnd = static_cast<int32_t>(hh);
  for (int32_t x = static_cast<int32_t>(-hw); x <= xEnd; x += iStep)
    line(static_cast<float>(x), hh, static_cast<float>(x), -hh, 1.0f, pColour);
  for (int32_t y = static_cast<int32_t>(-hh); y <= yEnd; y += iStep)
    line(-hw, static_cast<float>(y), hw, static_cast<float>(y), 1.0f, pColour);
}

void WE_EditorView::DrawPanIndicators() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  // Below a zoom of 0.25 the indicators are left out, and their alphas stay where they were.
  if (m_fZoom < 0.25f || !pRender || !m_pGuiLayer || !m_pCamera3D) return;
  const bool bPanning = IsPanning();
  const float W = static_cast<float>(width()), H = static_cast<float>(height());
  const float colour[3] = {235.0f / 255.0f, 101.0f / 255.0f, 6.0f / 255.0f};
  auto bar = [&](float fScreen, float fWorld, float fCamera, float fSpeed, float& fAlpha, bool bHorizontal) {
    // The world's size at this zoom, which the view's size is compared with. The test below keeps
    // zero out of the divisions.
    const float S = fWorld * m_fZoom;
    if (!(S > 0.0f)) return;
    // The bar works like the thumb of a scroll bar. With a view of 800, a world of 4000 and a zoom
    // of 1, it is 800 * 0.2 = 160 long; a camera at 1000 puts its start at 400 - 80 + 200 = 520.
    const float L = fScreen * std::min(1.0f, fScreen / S);
    const float s = fScreen / 2.0f - L / 2.0f + (fCamera / S) * fScreen;
    // Each frame closes 5% of the gap to full while panning (0, 0.05, 0.0975), but takes away 1%
    // when fading, so a bar appears faster than it goes.
    if (std::fabs(fSpeed) > 1.0f && bPanning)
      fAlpha += (1.0f - fAlpha) * 0.05f;
    else
      fAlpha += (0.0f - fAlpha) * 0.01f;
    if (fAlpha <= 1e-9f) return;
    XVector3f a = bHorizontal ? XVector3f{s, 30.0f, 0.0f} : XVector3f{W - 30.0f, s, 0.0f};
    XVector3f b = bHorizontal ? XVector3f{s + L, 30.0f, 0.0f} : XVector3f{W - 30.0f, s + L, 0.0f};
    XVector3f pa, pb;
    m_pCamera3D->ProjectPoint(a, pa);
    m_pCamera3D->ProjectPoint(b, pb);
    const float fa[3] = {pa.x, pa.y, pa.z}, fb[3] = {pb.x, pb.y, pb.z};
    const float rgba[4] = {colour[0], colour[1], colour[2], fAlpha};
    pRender->AddLine(m_pGuiLayer, fa, fb, 10.0f, 10, rgba, 0);
  };
  bar(W, m_fWorldWidth, m_CameraPos[0], m_PanSpeed[0], m_fPanIndicatorAlphaX, true);
  // Each axis keeps its own alpha, so a pan along x leaves the upright bar hidden.
  bar(H, m_fWorldHeight, m_CameraPos[1], m_PanSpeed[1], m_fPanIndicatorAlphaY, false);
}

// --- selection ---------------------------------------------------------------------

bool WE_EditorView::SelectNode(XIDBase* pItem) {
  QEB_ASSERT(pItem != NULL && "pItem != NULL");
  // An unchecked cast: the caller must pass a scene graph node. FocusOnNode, by contrast, tests
  // the type.
  auto* pNode = static_cast<WS_SGNodeBase*>(pItem);
  if (!pNode) return false;
  // A node already listed is not added twice and keeps its start position, yet its delegate and
  // the panes are still told. Other nodes stay selected; callers that want a single selection
  // clear first.
  const bool bListed = std::any_of(m_Selector.m_List.begin(), m_Selector.m_List.end(),
                                   [pNode](const auto& entry) { return entry.pNode == pNode; });
  if (!bListed) {
    pNode->SetSelected(true);
    const XVector3f p = pNode->GetPosition3D();
    m_Selector.m_List.push_back({pNode, p.x, p.y, p.z});
  }
  if (auto* pEntity = dynamic_cast<WS_RSGNodeEntity*>(pNode))
    if (IWS_RSGEntityDelegate* pDelegate = pEntity->GetDelegate()) pDelegate->OnEntitySelected();
  if (WE_PropertiesView* pProperties = EnclosingPropertiesView(this)) pProperties->ShowProperties(pNode);
  if (WE_EditorWindow* pWindow = EnclosingEditorWindow(this))
    if (auto* pMessages = qobject_cast<WE_MessageView*>(pWindow->GetMessageView())) pMessages->Refresh(pNode);
  return true;
}

// Also works for a node that is not listed: its flag is cleared and the properties pane lets go of
// it either way.
void WE_EditorView::DeselectNode(WS_SGNodeBase* pNode) {
  if (!pNode) return;
  auto& list = m_Selector.m_List;
  list.erase(std::remove_if(list.begin(), list.end(), [pNode](const auto& entry) { return entry.pNode == pNode; }),
             list.end());
  pNode->SetSelected(false);
  if (WE_PropertiesView* pProperties = EnclosingPropertiesView(this)) pProperties->ForgetObject(pNode);
}

// Null and objects that are not nodes are ignored. Zoom and the z value are kept, so only the
// view's centre moves.
void WE_EditorView::FocusOnNode(XIDBase* pObject) {
  auto* pNode = dynamic_cast<WS_SGNodeBase*>(pObject);
  if (!pNode) return;
  const XVector3f p = pNode->GetFinalPosition();
  SetCameraPos(p.x, p.y, m_CameraPos[2]);
}

void WE_EditorView::DeleteSelected() {
  WS_SceneGraph* pScene = WS_System::GetInstance()->GetCurrentSceneGraph();
  if (!pScene || pScene->GetNodeCount() == 0) return;
  // Looked up again at every slot: a deletion takes the node's subtree.
  const uint32_t uHighest = pScene->GetHighestIndex();
  for (uint32_t uSlot = 0; uSlot <= uHighest; ++uSlot) {
    WS_SGNodeBase* pNode = pScene->FindNode(uSlot);
    // The node's own flag decides, not the selector's list: the first deletion empties the list,
    // while the flags of the remaining nodes stay set.
    if (pNode && pNode->IsSelected()) DeleteNode(pNode);
  }
}

// Writes to each listed node, so the list may hold living nodes only. That is why RemoveNodeById
// empties it.
void WE_EditorView::ClearSelection() {
  for (auto& entry : m_Selector.m_List) entry.pNode->SetSelected(false);
  m_Selector.m_List.clear();
}

void WE_EditorView::ResetSelection() {
  ClearSelection();
  RequestUpdate(false);
}

void WE_EditorView::RequestPick(QPointF pos, bool /*bShowMenu*/) {
  // A click while a pick is still on its way is dropped.
  WS_SilhouetteRenderer* pSilhouettes = WS_System::GetInstance()->GetSilhouetteRenderer();
  // Without a silhouette renderer there is no picking at all, and the click selects nothing.
  if (!pSilhouettes || !pSilhouettes->IsIdle()) return;
  WS_SilhouettePickRequest request;
  request.m_fMouseX = static_cast<float>(pos.x());
  request.m_fMouseY = static_cast<float>(pos.y());
  // Runs when the pick is answered, not here. The position is captured by value, so mouse moves in
  // the meantime do not change it, and the view has to exist until then.
  request.m_Callback = [this, pos](WS_SGNodeBase* pNode) {
    m_LastPickPos = pos;
    OnPicked(pNode);
  };
  // The view draws every frame: the answer comes with the frame after next.
  pSilhouettes->RequestPick(request);
}

void WE_EditorView::OnPicked(WS_SGNodeBase* pNode) {
  // Counted for an empty answer too, since ClickAtWorldPoint waits for this number to change.
  ++m_uPicksAnswered;
  // Ctrl is read when the answer arrives, not at the click. Without it the old selection goes,
  // even if nothing was hit; with it, the node is added to the others.
  if (QGuiApplication::keyboardModifiers() != Qt::ControlModifier) ClearSelection();
  const bool bUsable = pNode && pNode->IsActive() && !pNode->IsInvisible() && pNode->IsEditable();
  if (bUsable) {
    const bool bSelected = SelectNode(pNode);
    QEB_ASSERT(bSelected && "bSelected");
  }
  QtShell_Logging::GetInstance()->Log20(
      "WE_EditorView", "The pick at (%.0f, %.0f) found %s%s%s; %u node(s) selected", m_LastPickPos.x(),
      m_LastPickPos.y(), pNode ? "\"" : "nothing", pNode ? pNode->GetName() : "",
      pNode ? (bUsable ? "\"" : "\", which cannot be selected") : "",
      static_cast<unsigned>(m_Selector.m_List.size()));
  if (bUsable) PrimeSceneTree(EnclosingEditorWindow(this));
}

// Plays a whole left click through the view's own event handlers and waits for both picks. The
// time allowed covers the entire call, while the limit on frames applies to each wait. True means
// the picks were answered, not that a node was found.
bool WE_EditorView::ClickAtWorldPoint(float x, float y, double dSecondsAllowed) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  QElapsedTimer clock;
  clock.start();
  const qint64 iAllowed = static_cast<qint64>(dSecondsAllowed * 1000.0);
  WS_SilhouetteRenderer* pSilhouettes = WS_System::GetInstance()->GetSilhouetteRenderer();
  // The view draws its frames meanwhile: its set-up, then the picture the
  // resize asked for, until no pick is on its way. A pick answers at its
  // second frame: a wait of many more frames has gone wrong, however slow
  // the machine.
  auto waitFor = [&](auto&& done) {
    const uint32_t uFirstFrame = m_uFramesRun;
    // The condition is tested first, so a wait that is already over draws nothing. The unsigned
    // difference stays right when the counter wraps.
    while (!done() && clock.elapsed() < iAllowed && m_uFramesRun - uFirstFrame < kPickFramesAllowed) {
      update();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
  };
  if (!pSilhouettes || !waitFor([&] { return IsRenderSetupDone() && pSilhouettes->IsIdle(); })) {
    pLog->Log50("WE_EditorView", "The view cannot pick: %s", pSilhouettes ? "it never got ready" : "no silhouettes");
    return false;
  }
  QPointF pos(x, y);
  // The right and lower edges are outside: in a view 800 wide, 799.5 passes and 800 does not.
  if (!WorldToScreen(pos) || pos.x() < 0.0 || pos.y() < 0.0 || pos.x() >= width() || pos.y() >= height()) {
    pLog->Log50("WE_EditorView", "The world point (%.0f, %.0f) is not in the view (%d x %d)", x, y, width(),
                height());
    return false;
  }
  const QPoint at(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
  pLog->Log20("WE_EditorView", "A click at the world point (%.0f, %.0f), the view position (%d, %d)", x, y, at.x(),
              at.y());
  // Press and release each start a pick. The second must wait for the first to be answered,
  // because RequestPick drops a request while the renderer is busy.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Read before the event is sent, so an answer cannot arrive uncounted.
    const uint32_t uAnswered = m_uPicksAnswered;
    // As in Qt's own events, the button state is the one after the event, so a release has no
    // button left.
    QMouseEvent event(type, at, mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &event);
    if (!waitFor([&] { return m_uPicksAnswered != uAnswered && pSilhouettes->IsIdle(); })) {
      pLog->Log50("WE_EditorView", "The pick of the click at (%d, %d) gave no answer", at.x(), at.y());
      return false;
    }
  }
  return true;
}

// The new node becomes the whole selection, and the window learns of the change.
void WE_EditorView::OnNodeAdded(WS_SGNodeBase* pNode) {
  if (!pNode) return;
  RequestUpdate(true);
  ClearSelection();
  SelectNode(pNode);
  PrimeSceneTree(EnclosingEditorWindow(this));
}

// Drops the entries without touching the nodes, unlike ClearSelection, so it can be called when
// the nodes are already gone.
void WE_EditorView::OnSelectionReset(bool bRefreshTree) {
  m_Selector.m_List.clear();
  if (!bRefreshTree) return;
  PrimeSceneTree(EnclosingEditorWindow(this));
  RequestUpdate(true);
}

// --- input -------------------------------------------------------------------------

void WE_EditorView::MovePan(const QPointF& position) {
  // The last position is kept in pixels and both ends are converted with the same camera, so the
  // camera's own movement since the last event does not count as part of the drag.
  QPointF a = m_LastDragPos;
  QPointF b = position;
  ScreenToWorld(a);
  ScreenToWorld(b);
  m_PanDelta[0] = static_cast<float>(a.x() - b.x());
  m_PanDelta[1] = static_cast<float>(b.y() - a.y());
  m_PanDir[0] = m_PanDelta[0];
  m_PanDir[1] = m_PanDelta[1];
  m_PanDir[2] = 0.0f;
  if (std::fabs(m_PanDir[0]) < kFloatEpsilon && std::fabs(m_PanDir[1]) < kFloatEpsilon) {
    m_PanDir[0] = m_PanDir[1] = 0.0f;
    m_PanSpeed[0] = m_PanSpeed[1] = 0.0f;
  } else {
    // Splits the movement into a unit direction and one speed for both axes: a step of (3, 4) has
    // length 5 and direction (0.6, 0.8), and speed times direction gives the step back for the
    // glide.
    const float fLength = std::sqrt(m_PanDir[0] * m_PanDir[0] + m_PanDir[1] * m_PanDir[1]);
    m_PanDir[0] /= fLength;
    m_PanDir[1] /= fLength;
    m_PanSpeed[0] = m_PanSpeed[1] = fLength;
  }
  m_LastDragPos = position;
}

void WE_EditorView::mousePressEvent(QMouseEvent* pEvent) {
  setFocus(Qt::OtherFocusReason);
  const QPointF pos(pEvent->pos());
  const bool bShift = QGuiApplication::keyboardModifiers() == Qt::ShiftModifier;
  if (pEvent->button() == Qt::LeftButton) {
    if (bShift)
      setCursor(Qt::ClosedHandCursor);
    else
      RequestPick(pos, false);
    // The positions start out equal, so the first frame of a drag sees no offset.
    m_PressPos = m_MousePos = m_LastDragPos = pos;
    // A press stops a glide that is still running, and the line below drops movement not yet
    // applied.
    SetPan(0.0f, 0.0f, 0.0f, 0.0f);
    m_PanDelta[0] = m_PanDelta[1] = 0.0f;
    m_bLeftButtonDown = true;
  } else if (pEvent->button() == Qt::MiddleButton) {
    m_bMiddleButtonDown = true;
    setCursor(Qt::ClosedHandCursor);
    m_PressPos = m_MousePos = m_LastDragPos = pos;
    SetPan(0.0f, 0.0f, 0.0f, 0.0f);
    m_PanDelta[0] = m_PanDelta[1] = 0.0f;
  }
  QWidget::mousePressEvent(pEvent);
}

void WE_EditorView::mouseMoveEvent(QMouseEvent* pEvent) {
  const QPointF pos(pEvent->pos());
  m_MousePos = pos;
  // Cleared first, so a move that is not a pan leaves nothing for UpdateCameraPan; MovePan fills
  // it again.
  m_PanDelta[0] = m_PanDelta[1] = 0.0f;
  if ((m_bLeftButtonDown && QGuiApplication::keyboardModifiers() == Qt::ShiftModifier) || m_bMiddleButtonDown)
    MovePan(pos);
  QWidget::mouseMoveEvent(pEvent);
}

void WE_EditorView::mouseReleaseEvent(QMouseEvent* pEvent) {
  // Without Shift the release asks for a pick of its own, at its own position. If the pick of the
  // press is still on its way, RequestPick drops this one.
  if (pEvent->button() == Qt::LeftButton) {
    OnLeftReleased();
    if (QGuiApplication::keyboardModifiers() == Qt::ShiftModifier)
      setCursor(Qt::OpenHandCursor);
    else
      RequestPick(QPointF(pEvent->pos()), false);
  } else if (pEvent->button() == Qt::MiddleButton && m_bMiddleButtonDown) {
    setCursor(Qt::OpenHandCursor);
    m_bMiddleButtonDown = false;
  }
  QWidget::mouseReleaseEvent(pEvent);
}

void WE_EditorView::wheelEvent(QWheelEvent* pEvent) {
  WheelStep(pEvent->angleDelta().y());
  QWidget::wheelEvent(pEvent);
}

void WE_EditorView::keyPressEvent(QKeyEvent* pEvent) {
  if (pEvent->key() == Qt::Key_Shift) setCursor(Qt::OpenHandCursor);
}

void WE_EditorView::keyReleaseEvent(QKeyEvent* pEvent) {
  if (isActiveWindow() && pEvent->key() == Qt::Key_Home) ResetCamera();
  QWidget::keyReleaseEvent(pEvent);
}

QTreeWidgetItem* WE_EditorView::DraggedResourceItem(const QObject* pSource) const {
  // Items come only from the resource pane, which the user editor lacks;
  // a drag from anywhere else (another widget, another program) is ignored.
  WE_EditorWindow* pWindow = EnclosingEditorWindow(this);
  auto* pPane = pWindow ? qobject_cast<QTreeWidget*>(pWindow->GetResourceView()) : nullptr;
  if (!pPane || pSource != pPane) return nullptr;
  // The drag's data is not read: the dragged item is taken to be the pane's current one, which may
  // be null.
  return pPane->currentItem();
}

bool WE_EditorView::AcceptsDragFrom(const QObject* pSource) const {
  const auto* pItem = dynamic_cast<const WE_BaseTreeItem*>(DraggedResourceItem(pSource));
  // An item without an id passes here and is logged as 0; HandleResourceDrop turns it away at the
  // drop.
  if (!pItem) return false;
  QtShell_Logging::GetInstance()->Log10("WE_EditorView::dragEnterEvent", "Accepting drag from resource view! Item ID: %d",
                                        pItem->GetID() ? static_cast<int>(pItem->GetID()->ToU32()) : 0);
  return true;
}

void WE_EditorView::dragEnterEvent(QDragEnterEvent* pEvent) {
  if (AcceptsDragFrom(pEvent->source())) pEvent->acceptProposedAction();
}

void WE_EditorView::dropEvent(QDropEvent* pEvent) {
  setFocus(Qt::OtherFocusReason);
  QTreeWidgetItem* pItem = DraggedResourceItem(pEvent->source());
  if (!pItem) return;
  pEvent->acceptProposedAction();
  HandleResourceDrop(pItem, pEvent->pos());
}

// The position comes in pixels of the view, by value because ScreenToWorld converts it in place.
// Null means that no node was made.
WS_SGNodeBase* WE_EditorView::HandleResourceDrop(QTreeWidgetItem* pItem, QPointF pos) {
  const auto* pResourceItem = dynamic_cast<const WE_BaseTreeItem*>(pItem);
  const XIDFull* pID = pResourceItem ? pResourceItem->GetID() : nullptr;
  if (!pID) return nullptr;  // a heading
  ScreenToWorld(pos);
  return CreateNodeFromResource(pID, static_cast<float>(pos.x()), static_cast<float>(pos.y()), true, true);
}

// Returns false for each event, so the filter watches without keeping events from their receivers.
bool WE_EditorView::eventFilter(QObject* /*pObject*/, QEvent* pEvent) {
  if (pEvent->type() == QEvent::MouseMove) {
    auto* pMove = static_cast<QMouseEvent*>(pEvent);
    // Compared in global coordinates, since the event may have been sent to another object.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QPoint g = pMove->globalPos();
    if (g.x() >= topLeft.x() && g.y() >= topLeft.y() && g.x() <= topLeft.x() + width() &&
        g.y() <= topLeft.y() + height()) {
      QPointF p(pMove->x(), pMove->y());
      ScreenToWorld(p);
      if (WE_EditorWindow* pWindow = EnclosingEditorWindow(this))
        pWindow->ShowStatusMessage(WorldPositionText(static_cast<float>(p.x()), static_cast<float>(p.y())).c_str(),
                                   0);
    }
  } else if (pEvent->type() == QEvent::FocusOut) {
    // Takes off the hand cursor of panning when an object of the application loses focus.
    unsetCursor();
  }
  return false;
}

// --- nodes of the current scene graph -------------------------------------------

std::string WE_EditorView::NodeNameFor(uint16_t uType, uint16_t uIndex) {
  const char* pszFormat = nullptr;
  // The kinds listed here are also those that CreateNodeFromResource accepts besides textures and
  // prefabs, because it takes an empty name as unsupported. Placement 12 is named "Placement[12]";
  // some kinds have a space before the bracket.
  switch (uType) {
    case WS_TYPE_NODE_PLACEMENT: pszFormat = "Placement[%d]"; break;
    case WS_TYPE_NODE_BRANCH: pszFormat = "Branch[%d]"; break;
    case WS_TYPE_NODE_LAYER: pszFormat = "Layer[%d]"; break;
    case WS_TYPE_NODE_GROUP: pszFormat = "Group[%d]"; break;
    case WS_TYPE_NODE_RANDOM: pszFormat = "Random[%d]"; break;
    case WS_TYPE_NODE_RANDOM_START: pszFormat = "Random Start[%d]"; break;
    case WS_TYPE_NODE_TRIGGER: pszFormat = "Trigger [%d]"; break;
    case WS_TYPE_NODE_PARTICLE: pszFormat = "Particle [%d]"; break;
    case WS_TYPE_NODE_SOUND: pszFormat = "Sound [%d]"; break;
    case WS_TYPE_NODE_TEXT: pszFormat = "Text [%d]"; break;
    case WS_TYPE_NODE_QEB_OBJECT: pszFormat = "QebObject [%d]"; break;
    case WS_TYPE_NODE_DRESSING: pszFormat = "Dressing[%d]"; break;
    case WS_TYPE_NODE_DECAL: pszFormat = "Decal[%d]"; break;
    case WS_TYPE_NODE_TEXTURE: pszFormat = "Texture[%d]"; break;
    case WS_TYPE_NODE_EXCLUSION: pszFormat = "Exclusion[%d]"; break;
    default: return std::string();
  }
  char szName[64];
  std::snprintf(szName, sizeof szName, pszFormat, static_cast<int>(uIndex));
  return szName;
}

// Makes a node for a resource at the world point (x, y) and leaves it as the only selected one.
// Textures, prefabs and ids that already name a node kind are accepted; others give null before
// anything is created.
WS_SGNodeBase* WE_EditorView::CreateNodeFromResource(const XID* pResID, float x, float y, bool bRegister,
                                                     bool bRoot) {
  QEB_ASSERT(pResID != NULL && "pResID != NULL");
  if (!pResID) return nullptr;
  WSRM_System* pResSys = WSRM_System::PeekInstance();
  QEB_ASSERT(pResSys != NULL && "pResSys != NULL");
  if (!pResSys) return nullptr;
  WS_SceneGraph* pScene = WS_System::GetInstance()->GetCurrentSceneGraph();
  QEB_ASSERT(pScene != NULL && "pScene != NULL");
  if (!pScene) return nullptr;
  const uint16_t uGiven = pResID->GetType();
  uint16_t uNodeType = uGiven;
  bool bPrefab = false;
  if (uGiven == RM_TYPE_TEXTURE) {
    uNodeType = WS_TYPE_NODE_TEXTURE;
  } else if (pResID->IsPrefabResource()) {
    bPrefab = true;
    // Building and random group prefabs have node kinds of their own; the other prefab kinds share
    // the general one.
    uNodeType = uGiven == RM_TYPE_PREFAB_BUILDING      ? WS_TYPE_NODE_PREFAB_BUILDING
                : uGiven == RM_TYPE_PREFAB_RANDOM_GROUP ? WS_TYPE_NODE_PREFAB_RANDOM
                                                        : WS_TYPE_NODE_PREFAB;
  } else if (NodeNameFor(uGiven, 0).empty()) {
    return nullptr;  // a theme or an unknown kind
  }
  // Sound and text nodes are always registered and listed.
  const bool bBoth = uNodeType == WS_TYPE_NODE_SOUND || uNodeType == WS_TYPE_NODE_TEXT;
  WS_SGNodeBase* pNode = pScene->CreateNode(uNodeType, XID(), XID(), bBoth || bRegister, bBoth || bRoot);
  if (!pNode) return nullptr;
  const uint16_t uIndex = pNode->GetID().GetIndex();
  if (!bPrefab) pNode->SetName(NodeNameFor(uNodeType, uIndex).c_str());
  if (uGiven == RM_TYPE_TEXTURE) pNode->SetResID(*pResID);
  if (auto* pRandom = dynamic_cast<WS_SGNodeRandom*>(pNode)) pRandom->SetChoiceState(1);
  if (WS_SceneGraph::IsRuntimeKind(uNodeType)) {
    // The event system's id of the node: a fresh index of its type's pool.
    if (auto* pRuntime = dynamic_cast<WS_RSGNodeTrigger*>(pNode))
      if (ES_System* pEvents = ES_System::PeekInstance()) {
        ES_EntityManager& entities = pEvents->GetEntityManager();
        if (XUID* pPool = entities.FindTypeUIDs(uNodeType)) {
          const int32_t iEvent = pPool->AllocateUniqueID();
          // A type without a pool, or a pool that yields no positive id, leaves the node without
          // an event id; the node is kept nonetheless.
          if (iEvent > 0) {
            const XID eventID(uNodeType, static_cast<uint16_t>(iEvent));
            pRuntime->SetESID(eventID.ToU32());
            entities.RegisterEntity(eventID, pRuntime);
          }
        }
      }
  }
  // On failure LoadPrefabNode has already deleted the node, so pNode must not be touched here.
  if (bPrefab && !LoadPrefabNode(pNode, *pResID)) return nullptr;
  pNode->SetPosition2D(x, y);
  RequestUpdate(true);
  ClearSelection();
  SelectNode(pNode);
  PrimeSceneTree(EnclosingEditorWindow(this));
  return pNode;
}

// Takes charge of the node if loading fails: it is removed and deleted, and the caller's pointer
// is dead. The reason is kept in m_strLastMessage.
bool WE_EditorView::LoadPrefabNode(WS_SGNodeBase* pNode, const XID& resID) {
  QEB_ASSERT(resID.IsPrefabResource() && "rResID.isPrefab() == true");
  if (!resID.IsPrefabResource() || !pNode) return false;
  auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(pNode);
  WS_System* pWorld = WS_System::GetInstance();
  WSRM_System* pResSys = WSRM_System::PeekInstance();
  QString strMessage;
  bool bLoaded = false;
  if (pPrefab && pWorld->IsEditingPrefab()) {
    // Loading checks the chain back to the prefab being edited: a prefab
    // that reaches it would place the edited prefab inside itself.
    XID edited = pWorld->GetCurrentPrefabID();
    std::vector<XID> chain;
    pPrefab->SetLoadContext(&edited, &chain);
    bLoaded = pPrefab->LoadLocal(resID);
    // The context points at the two local variables above, so it is taken back before they go out
    // of scope.
    pPrefab->SetLoadContext(nullptr, nullptr);
    // A failure with a filled chain means a cycle. With an empty one the cause lies in the data,
    // and the general message further down is used.
    if (!bLoaded && !chain.empty()) {
      auto nameOf = [pResSys](const XID& id) {
        WSRM_Resource* pResource = pResSys ? pResSys->GetResourceByID(id.ToU32()) : nullptr;
        return QString::fromUtf8(pResource ? pResource->GetName() : "");
      };
      QString strChain;
      // Read back to front, ending with the prefab being loaded: a chain of B, A and a prefab C
      // give "A --> B --> C".
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) strChain += QStringLiteral("%1 --> ").arg(nameOf(*it));
      strChain += nameOf(resID);
      strMessage = tr("Failed to load this prefab to a cyclic reference:\n[%1]").arg(strChain);
    }
  } else if (pPrefab) {
    bLoaded = pPrefab->LoadLocal(resID);
  }
  if (bLoaded) return true;
  char szType[64] = {0};
  resID.GetTypeName(szType, sizeof szType);
  QtShell_Logging::GetInstance()->Log30("WE_EditorView::HandleResourceDrop", "FAILED to load prefab %s [%d]! Cleaning up.",
                                        szType, static_cast<int>(resID.GetIndex()));
  // The half-made node goes before the box opens: a repaint while it is up
  // must not draw it.
  if (WE_PropertiesView* pProperties = EnclosingPropertiesView(this)) pProperties->ForgetObject(pNode);
  if (WS_SceneGraph* pScene = pWorld->GetCurrentSceneGraph())
    pScene->DeleteNode(pNode->GetID().GetIndex());
  else
    delete pNode;
  if (strMessage.isEmpty()) {
    if (WSRM_Resource* pResource = pResSys ? pResSys->GetResourceByID(resID.ToU32()) : nullptr) {
      strMessage = tr("Failed to load this prefab due to missing or corrupt data: %1")
                       .arg(QString::fromUtf8(pResource->GetFilePath().c_str()));
    } else {
      QEB_ASSERT(!"Coudln't look up resource for this prefab!!");
      strMessage = tr("Failed to load this prefab!");
    }
  }
  // Stored even when message boxes are switched off, so the reason is not lost.
  m_strLastMessage = strMessage;
  if (m_bShowMessages) QMessageBox::warning(this, QString(), strMessage);
  return false;
}

void WE_EditorView::DeleteNode(WS_SGNodeBase* pNode) {
  if (!pNode) return;
  WE_EditorWindow* pWindow = EnclosingEditorWindow(this);
  QEB_ASSERT(pWindow && "pEditorWin");
  // Done first, so the parent no longer lists the child when the graph deletes it.
  if (WS_SGNodeBase* pParent = pNode->GetParent()) pParent->RemoveChild(pNode);
  RemoveNodeById(pNode->GetID(), true);
}

void WE_EditorView::RemoveNodeById(const XID& id, bool bRefreshTree) {
  WS_SceneGraph* pScene = WS_System::GetInstance()->GetCurrentSceneGraph();
  QEB_ASSERT(pScene && "pSceneGraph");
  // The object pane lets go of the node before it goes.
  if (WE_PropertiesView* pProperties = EnclosingPropertiesView(this))
    pProperties->ForgetObject(pScene ? pScene->FindNode(id.GetIndex()) : nullptr);
  // The id may be a reference into the node itself, so it is not read after this call.
  if (pScene) pScene->DeleteNode(id.GetIndex());
  // The whole list goes, not just this node's entry, since the deletion takes the subtree and
  // entries for nodes in it would point nowhere. The flags of nodes that remain are not changed.
  m_Selector.m_List.clear();
  if (!bRefreshTree) return;
  WE_EditorWindow* pWindow = EnclosingEditorWindow(this);
  QEB_ASSERT(pWindow && "pEditorWin");
  PrimeSceneTree(pWindow);
  RequestUpdate(true);
}

// Brings the root nodes in line with the world info: a cavern gets the border prefab of its theme
// if it has none, another world loses it, and borders of other themes are removed in both cases. A
// bad theme name or a missing border prefab changes nothing.
void WE_EditorView::UpdateCavernWorldNodes() {
  static const char* const s_pszBorderPrefix = "Cavern_Border";
  static const size_t s_uBorderPrefixLength = std::strlen(s_pszBorderPrefix);
  constexpr uint32_t kMaxThemes = 1000;
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const char* const pszTag = "UpdateCavernWorldNodes";
  WS_System* pWorldSystem = WS_System::GetInstance();
  QEB_ASSERT(pWorldSystem != nullptr && "pWorldSystem != nullptr");
  WS_SceneGraph* pSceneGraph = pWorldSystem ? pWorldSystem->GetCurrentSceneGraph() : nullptr;
  QEB_ASSERT(pSceneGraph != nullptr && "pSceneGraph != nullptr");
  WSRM_System* pWSRMSystem = WSRM_System::PeekInstance();
  QEB_ASSERT(pWSRMSystem != nullptr && "pWSRMSystem != nullptr");
  if (!pWorldSystem || !pSceneGraph || !pWSRMSystem) return;
  WS_WorldInfo& info = pWorldSystem->GetWorldInfo();
  const XString strTheme = info.GetThemeName();
  WSRM_ThemeManager& themes = pWSRMSystem->GetThemeManager();
  const XID themeID = XID::FromU32(themes.GetThemeIDByName(strTheme.c_str()));
  if (!themeID.IsValid()) {
    pLog->Log30(pszTag, "BAD theme name '%s'!", strTheme.c_str());
    return;
  }
  // The first border prefab of each theme, in table order.
  std::vector<WSRM_Resource*> borders(kMaxThemes, nullptr);
  WSRM_Manager& prefabs = pWSRMSystem->GetManager(RM_TYPE_PREFAB);
  // The id's index has 16 bits, so the scan stops at 0xFFFF even if the table were larger.
  for (uint32_t i = 1; i < prefabs.GetSlotCount() && i <= 0xFFFFu; ++i) {
    // The prefab table holds every prefab kind.
    WSRM_Resource* pResource = prefabs.GetByID(XID(RM_TYPE_PREFAB, static_cast<uint16_t>(i)).ToU32());
    if (!pResource) continue;
    const uint32_t uTheme = pResource->GetThemeID().GetIndex();
    // The first match wins: a later border of the same theme does not replace it.
    if (uTheme >= kMaxThemes || borders[uTheme]) continue;
    const char* pszName = pResource->GetName();
    // Compares the beginning only, so a name such as "Cavern_Border_2" counts as well.
    if (pszName && std::strncmp(pszName, s_pszBorderPrefix, s_uBorderPrefixLength) == 0) borders[uTheme] = pResource;
  }
  WSRM_Resource* pBorder = themeID.GetIndex() < kMaxThemes ? borders[themeID.GetIndex()] : nullptr;
  if (!pBorder) {
    pLog->Log30(pszTag, "FAILED to find cavern border resource '%s' for theme '%s'!", s_pszBorderPrefix,
                strTheme.c_str());
    return;
  }
  const XID borderResID = pBorder->GetID();
  QEB_ASSERT(borderResID.IsValid() && "borderResID.IsValid()");
  WS_SGNodeBase* pExisting = nullptr;
  for (uint32_t i = 1; i < WS_SceneGraph::kMaxNodes; ++i) {
    WS_SGNodeBase* pNode = pSceneGraph->FindNode(i);
    // Borders stand at the root, so a node with a parent is left alone even if it uses a border
    // prefab.
    if (!pNode || pNode->GetParent()) continue;
    if (pNode->GetResID() == borderResID) {
      pExisting = pNode;
      continue;
    }
    // The current theme's border was dealt with above, so a match here belongs to another theme.
    for (uint32_t t = 0; t < kMaxThemes; ++t) {
      if (!borders[t] || borders[t]->GetID() != pNode->GetResID()) continue;
      // The node is gone after this call. The break below leaves the loop before its resource id
      // would be read again.
      DeleteNode(pNode);
      const char* pszOld = themes.GetThemeName(t);
      pLog->Log20(pszTag, "Removed old cavern border for previous theme '%s'.", pszOld ? pszOld : "(INVALID!)");
      break;
    }
  }
  // Nothing is left to do for a cavern that has its border, or for another world without one.
  if (!info.m_bIsCavern && pExisting) {
    DeleteNode(pExisting);
    pLog->Log20(pszTag, "Removed cavern borders for theme '%s'.", strTheme.c_str());
  } else if (info.m_bIsCavern && !pExisting) {
    if (WS_SGNodeBase* pNode = CreateNodeFromResource(&borderResID, 0.0f, 0.0f, true, true)) {
      // SaveImage turns on the bakeable-only display, so the border has to be bakeable to belong
      // to that picture.
      pNode->SetBakeable(true);
      pLog->Log20(pszTag, "Added cavern borders for theme '%s'.", strTheme.c_str());
    } else {
      pLog->Log30(pszTag, "FAILED to add cavern borders for theme '%s'!", strTheme.c_str());
    }
  }
}

// Saves a picture of the level and returns whether the file was written. The refusals come before
// the view is changed; from then on each path runs through the restoring steps at the end. The
// selection is cleared and not brought back.
bool WE_EditorView::SaveImage(const QString& path, int iWidth, int iHeight, qint64 iMaxBytes) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const QDir folder = QFileInfo(path).absoluteDir();
  if (!folder.exists()) {
    pLog->Log20("SaveImage", "Creating directory \"%s\"...", folder.path().toLocal8Bit().constData());
    if (!folder.mkpath(QStringLiteral("."))) {
      pLog->Log40("SaveImage", "... FAILED to create directory!");
      m_strLastMessage = tr("Failed to create output directory '%1'.").arg(folder.path());
      if (m_bShowMessages) QMessageBox::critical(this, tr("Error"), m_strLastMessage, QMessageBox::Ok);
      return false;
    }
  }
  // A capture too large for a GL surface is refused rather than drawn.
  if (iWidth <= 0 || iHeight <= 0 || iWidth > c_iMaxCaptureSide || iHeight > c_iMaxCaptureSide) {
    pLog->Log40("SaveImage", "Refused a capture of %d x %d pixels (at most %d on a side).", iWidth, iHeight,
                c_iMaxCaptureSide);
    return false;
  }

  // What the capture changes, given back afterwards.
  WS_System* pWorld = WS_System::GetInstance();
  const bool bShowGrid = pWorld->GetShowGrid();
  const bool bBakeableOnly = pWorld->GetShowBakeableOnly();
  const float savedCamera[3] = {m_CameraPos[0], m_CameraPos[1], m_CameraPos[2]};
  const float fSavedZoom = m_fZoom;
  const QSize savedSize = size();

  // The level as it is baked, from the default camera, without grid or
  // selection, at the capture's size; drawn twice, the second kept.
  pWorld->SetShowGrid(false);
  pWorld->SetShowBakeableOnly(true);
  SetCameraPos(0.0f, 0.0f, 0.0f);
  SetZoom(c_fDefaultZoom);
  update();
  ClearSelection();
  ResizeTargets(iWidth, iHeight);
  // A failed capture gives a null picture rather than a return, so the state below is still
  // restored.
  QImage picture = DrawCapture(iWidth, iHeight);

  bool bSaved = false;
  if (!picture.isNull()) {
    // This format has no alpha, so what the render target holds there does not reach the file.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    bSaved = picture.save(path) && QFileInfo::exists(path);
  }
  if (!bSaved) {
    pLog->Log20("SaveImage", "Unable to save image file: %s", path.toLocal8Bit().constData());
  } else {
    // Shrinks by 128 rows at a time until the file fits: 1024 goes to 896, 768 and so on. Below
    // 256 rows it gives up, so iMaxBytes is an aim and a larger file may remain.
    while (QFileInfo(path).size() > iMaxBytes && picture.height() >= 256) {
      picture = picture.scaledToHeight(picture.height() - 128, Qt::SmoothTransformation);
      bSaved = picture.save(path);
      if (!bSaved) {
        pLog->Log20("SaveImage", "Unable to save image file: %s", path.toLocal8Bit().constData());
        break;
      }
    }
  }

  // Frees the pixels before the view's targets are made again.
  picture = QImage();
  pWorld->SetShowGrid(bShowGrid);
  pWorld->SetShowBakeableOnly(bBakeableOnly);
  SetCameraPos(savedCamera[0], savedCamera[1], savedCamera[2]);
  SetZoom(fSavedZoom);
  // The targets have the capture's size until here; the frames drawn next need the widget's.
  ResizeTargets(savedSize.width(), savedSize.height());
  paintGL();
  paintGL();
  update();
  return bSaved;
}

void WE_EditorView::ResizeTargets(int iWidth, int iHeight) {
  // This runs outside a paint event, so the GL context has to be made current before targets are
  // remade.
  makeCurrent();
  resizeGL(iWidth, iHeight);
  // The water front pass's target (a canvas of the screen's size) is made
  // again at the new size.
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (ScenePass* pFront = GetScenePass(eRenderingPasses::eWaterFront); pFront && pRender)
    pRender->RemakeCanvasTargets(pFront->GetCanvas());
}

// Draws the view into a texture, reads it back and returns it upright. A null image means failure,
// with the cause logged in most cases; the size must match the targets set by ResizeTargets.
QImage WE_EditorView::DrawCapture(int iWidth, int iHeight) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (!EnsureRenderSetup() || !pRender) {
    pLog->Log20("SaveImage", "No picture: the view's passes are not set up.");
    return QImage();
  }
  // The view's own passes draw on the screen; for the capture they draw
  // into the water front pass's target, the last of the level's passes.
  ScenePass* pFront = GetScenePass(eRenderingPasses::eWaterFront);
  XOpenGLRenderManager::PassTarget target;
  if (!pFront || !pRender->GetPassTarget(pFront, &target) || target.uTexture == 0 ||
      !pFront->GetRenderCanvas()) {
    pLog->Log20("SaveImage", "No picture: the pass \"%s\" has no colour texture.",
                c_aPassNames[static_cast<int>(eRenderingPasses::eWaterFront)]);
    return QImage();
  }
  std::vector<ScenePass*> redirected;
  for (ScenePass* pPass : m_ScenePasses)
    if (pPass && pPass != pFront && pPass->GetCanvas() < 0 && !pPass->GetRenderCanvas()) {
      // Only passes without a canvas of their own are redirected. They had no render canvas
      // before, so setting null afterwards restores exactly what they had.
      pPass->SetRenderCanvas(pFront->GetRenderCanvas());
      redirected.push_back(pPass);
    }
  paintGL();
  paintGL();
  for (ScenePass* pPass : redirected) pPass->SetRenderCanvas(nullptr);
  // Asked for again, because the texture found before drawing may have been replaced by the
  // frames.
  if (!pFront->IsEnabled() || !pRender->GetPassTarget(pFront, &target) || target.uTexture == 0) {
    pLog->Log20("SaveImage", "No picture: the pass \"%s\" is off or lost its colour texture.",
                c_aPassNames[static_cast<int>(eRenderingPasses::eWaterFront)]);
    return QImage();
  }
  // The buffer takes the texture's own size, which must be the capture's.
  if (target.iWidth <= 0 || target.iHeight <= 0 || target.iWidth > c_iMaxCaptureSide ||
      target.iHeight > c_iMaxCaptureSide || target.iWidth != iWidth || target.iHeight != iHeight) {
    pLog->Log40("SaveImage", "No picture: the colour texture is %d x %d pixels, the capture %d x %d.",
                target.iWidth, target.iHeight, iWidth, iHeight);
    return QImage();
  }
  // Four bytes per pixel, matching the RGBA bytes read below. A row of 1000 pixels takes 4000
  // bytes without padding, which suits OpenGL's default row alignment of 4.
  QImage texture(target.iWidth, target.iHeight, QImage::Format_RGBA8888);
  QEB_ASSERT(!texture.isNull() && "textureData != nullptr");
  if (texture.isNull()) return QImage();
  // A new QImage holds undefined pixels, so a read that fails would otherwise leave random
  // content.
  texture.fill(0);
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, target.uTexture);
  gl->GetTexImage(XGL_TEXTURE_2D, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, texture.bits());
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  // OpenGL's rows run bottom up.
  return texture.mirrored(false, true);
}
