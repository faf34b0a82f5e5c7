// cVI2_2DSystem: the root of the front-end UI runtime, one per process. It
// owns the UI clock, the layer table of the fourteen UI render passes, the
// callback and data-binding databases, the input system, the cursor, the
// style guide and the orthographic UI camera, and runs the flow system's
// logic and render passes. The game's task manager calls Update once per
// logic tick (with the logical time) and GraphicalUpdate once per drawn
// frame.
//
// The UI space is 1920 units wide and 1920 x pixel height / pixel width
// high.
//
// Thread safety: main thread only; the render-busy flag makes a logic
// update that arrives during the render pass return at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DCursor.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "common/ui/cVI2_UIClock.h"

struct XPrimitive;
class XCamera;
class XOpenGLRenderManager;
class cVI2_2DP;
class cVI2_2DScene;
namespace Json {
class Value;
}

class cVI2_2DSystem {
 public:
  using TextHook = const char* (*)(const char* pszKey);
  using FlagHook = int32_t (*)(int32_t iValue);
  // Plays a sound event by name (volume 1, no position, nothing kept).
  using SoundHook = void (*)(const char* pszName);
  // Reports a screen view to the game's analytics for the current user.
  using AnalyticsHook = void (*)(const char* pszScreen);
  static constexpr uint32_t kNumLayers = 14;
  static constexpr float kUIWidth = 1920.0f;
  // The pointer click the toolkit posts as its last input action.
  static constexpr int32_t kInputActionPointerClick = 11;

  // The instance, created on first use.
  static cVI2_2DSystem* GetInstance();
  // The instance or null; never creates it.
  static cVI2_2DSystem* PeekInstance();
  // The navigation of the system there is, or null.
  static cVI2_Navigation* PeekNavigation() {
    cVI2_2DSystem* p2D = PeekInstance();
    return p2D ? &p2D->GetNavigation() : nullptr;
  }
  static void DestroyInstance();
  static bool HasCurrentScene();

  // A second call answers true and changes nothing.
  bool Initialise(const std::vector<cVI2_CBRegisterFn>& callbackRegistrars,
                  const std::vector<cVI2_CBRegisterFn>& dataRegistrars, bool bOwnScene, TextHook pfnText,
                  FlagHook pfnFlag);
  // Binds the UI camera to each pass and fills the layer table in pass
  // order; the UI space follows the render manager's display.
  bool SetupSceneScript(const char* const* ppPassNames, uint32_t uCount, XOpenGLRenderManager* pRenderManager);
  void Reset();

  // The logic step: input, the clock and the flow system. False while the
  // render pass runs or when a step fails; true at once for a step of 0.
  bool Update(float fTime, float fStep, int32_t iPaused);
  // The render step: the flow system's scenes, then the cursor.
  bool GraphicalUpdate(float fTime, float fStep, int32_t iFlag);

  // Scene and library files; a null scene means the current scene. Each
  // failure is reported as a UI warning and answers false; a file whose
  // values have the wrong JSON kinds fails whole.
  bool SaveScene(const char* pszFileName, cVI2_2DScene* pScene);
  bool LoadScene(const char* pszFileName, cVI2_2DScene* pScene);
  bool LoadSceneFromJson(const Json::Value& document, cVI2_2DScene* pScene);
  // Why a parsed scene file gives no scene ("" when it gives one): it is
  // not an object, its version is above 1, it holds no "scene" object, the
  // scene lacks its "loopMax" (a whole number) or its "list" (an object),
  // or its "m_filename", "BM_loopMax" or "bookmarks" are of the wrong kind.
  // The load itself reads what is missing as its default; a file that
  // would load as no screen at all is refused before the flow enters it.
  static std::string DescribeUnusableSceneDocument(const Json::Value& document);
  bool SaveLibrary(const char* pszFileName, cVI2_2DP* pItem);
  bool LoadLibrary(const char* pszFileName, cVI2_2DScene* pScene);
  // The same loads from text already in memory (the file name is used in
  // the messages only).
  bool LoadSceneFromText(const char* pText, uint32_t uSize, const char* pszFileName, cVI2_2DScene* pScene);
  bool LoadLibraryFromText(const char* pText, uint32_t uSize, const char* pszFileName, cVI2_2DScene* pScene);

  void SetViewport(float fX, float fY, float fWidth, float fHeight);
  // The UI size for a display of the given pixel size.
  static void ComputeUISize(float fPixelWidth, float fPixelHeight, float& fWidth, float& fHeight);
  bool IsAspect16x9() const;
  void SetScreenSize(float fWidth, float fHeight) {
    m_fScreenWidth = fWidth;
    m_fScreenHeight = fHeight;
  }

  bool IsInitialised() const { return m_bInitialised; }
  bool IsOwnSceneMode() const { return m_bOwnScene; }
  bool IsRenderBusy() const { return m_bRenderBusy; }
  // While held, the effects service skips the world's frame.
  void SetHeld(bool bHeld) { m_bHold = bHeld; }
  bool IsHeld() const { return m_bHold; }
  bool GetSubtitlesOn() const { return m_bSubtitlesOn; }
  void SetSubtitlesOn(bool bOn) { m_bSubtitlesOn = bOn; }
  cVI2_UIClock& GetClock() { return m_Clock; }
  // Entries 1 to 14; 0 outside.
  uint32_t GetLayer(uint32_t uEntry) const { return (uEntry >= 1 && uEntry <= kNumLayers) ? m_Layers[uEntry - 1] : 0; }
  cVI2_CBSystem& GetCallbackSystem() { return m_CallbackSystem; }
  cNDS_System& GetDataSystem() { return m_DataSystem; }
  cVI2_InputSystem& GetInputSystem() { return m_InputSystem; }
  cVI2_2DCursor& GetCursor() { return m_Cursor; }
  // The navigation input and the UI's focused item.
  cVI2_Navigation& GetNavigation() { return m_Navigation; }
  // The game's audio installs the hook; without one nothing is played.
  void SetSoundHook(SoundHook pfnSound) { m_pfnSound = pfnSound; }
  void PlaySound(const char* pszName) const {
    if (m_pfnSound && pszName && pszName[0]) m_pfnSound(pszName);
  }
  // The game installs the hook; without one no screen is reported.
  void SetAnalyticsHook(AnalyticsHook pfnAnalytics) { m_pfnAnalytics = pfnAnalytics; }
  void ReportAnalyticsScreen(const char* pszScreen) const {
    if (m_pfnAnalytics && pszScreen && pszScreen[0]) m_pfnAnalytics(pszScreen);
  }
  cVI2_StyleGuide& GetStyleGuide() { return m_StyleGuide; }
  // A record of the render manager's primitive layer (a scene-script layer
  // index of the layer table), drawn when that layer is rendered; null
  // without a render manager, for a bad layer or a full one.
  static XPrimitive* AddPrimitive(uint32_t uLayer);
  // A line of that layer, in the plane z = 0.
  static bool AddLine(uint32_t uLayer, const float afFrom[2], const float afTo[2], float fWidth,
                      const float afColour[4], int32_t iOrder = 0);
  XCamera* GetCamera() const { return m_pCamera; }
  TextHook GetTextHook() const { return m_pfnText; }
  FlagHook GetFlagHook() const { return m_pfnFlag; }
  float GetUIWidth() const { return m_fUIWidth; }
  float GetUIHeight() const { return m_fUIHeight; }
  float GetScreenWidth() const { return m_fScreenWidth; }
  float GetScreenHeight() const { return m_fScreenHeight; }
  const float* GetViewport() const { return m_fViewport; }

  cVI2_2DScene* m_pCurrentScene = nullptr;
  // The toolkit's input state that scene callbacks read and write (the
  // last released navigation code and its user are the navigation's): the
  // item under the pointer, the primary GUI user (-1: every controller
  // reaches the UI) and the refresh-request flag, which starts at 1 so that
  // the boot screen does not wait for a request nobody makes.
  cVI2_2DP* m_pItemUnderPointer = nullptr;
  int32_t m_iPrimaryGUIUser = -1;
  int32_t m_iRefreshRequest = 1;
  // The ten input users' flags that scenes keep for them: the in-match
  // scene raises the match flag while a match is played (and lowers the
  // second flag as it enters one) and the pause flag while its pause menu
  // is shown.
  struct InputUserFlags {
    bool m_bInMatch = false;
    bool m_bSecond = false;
    bool m_bPaused = false;
  };
  static constexpr int32_t kInputUsers = 10;
  InputUserFlags m_InputUsers[kInputUsers] = {};

 // The messages that tell one kind of file (scene, library) from another.
  struct FileKind {
    const char* pszBadName;
    const char* pszUnreadable;  // "%s": the file name
    const char* pszNoScene;     // null: no message
    const char* pszTooNew;      // "%s": the file name
    bool bWholeDocument;        // the scene reads the whole document
  };

 private:
  bool LoadFileOfKind(const char* pszFileName, cVI2_2DScene* pScene, const FileKind& kind);
  bool LoadTextOfKind(const char* pText, uint32_t uSize, const char* pszFileName, cVI2_2DScene* pScene,
                      const FileKind& kind);
  cVI2_2DSystem();
  ~cVI2_2DSystem();
  cVI2_2DSystem(const cVI2_2DSystem&) = delete;
  cVI2_2DSystem& operator=(const cVI2_2DSystem&) = delete;
  void CreateCamera();
  void ApplyProjection();

  bool m_bInitialised = false;
  bool m_bOwnScene = false;
  bool m_bSubtitlesOn = true;
  bool m_bRenderBusy = false;
  bool m_bHold = false;
  cVI2_UIClock m_Clock;
  uint32_t m_Layers[kNumLayers] = {};
  cVI2_CBSystem m_CallbackSystem;
  cNDS_System m_DataSystem;
  cVI2_InputSystem m_InputSystem;
  XCamera* m_pCamera = nullptr;  // one reference
  float m_fViewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float m_fScreenWidth = 0.0f;
  float m_fScreenHeight = 0.0f;
  cVI2_2DCursor m_Cursor;
  cVI2_Navigation m_Navigation;
  SoundHook m_pfnSound = nullptr;
  AnalyticsHook m_pfnAnalytics = nullptr;
  cVI2_StyleGuide m_StyleGuide;
  TextHook m_pfnText = nullptr;
  FlagHook m_pfnFlag = nullptr;
  float m_fUIWidth = 1920.0f;
  float m_fUIHeight = 1080.0f;
};
