// The 2-D UI system: the front end's scene host. This build keeps what its
// start-up sets (the registrars, the text callback and the scene-load hook),
// its camera, the UI passes it is bound to, and counts its updates; no UI
// scene exists yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XCamera;
class XOpenGLRenderManager;

class cVI2_2DSystem {
 public:
  using Registrar = void (*)();
  using TextCallback = const char* (*)(const char* pszKey);
  using SceneLoadHook = int32_t (*)(int32_t iValue);
  static constexpr float kCanvasWidth = 1920.0f;

  // The system, or null before Initialise.
  static cVI2_2DSystem* GetInstance();
  // Starts the system (a second call keeps the first one); false when its
  // camera cannot be made.
  static bool Initialise(const std::vector<Registrar>& callbackRegistrars,
                         const std::vector<Registrar>& dataRegistrars, bool bEditor, TextCallback pfnText,
                         SceneLoadHook pfnSceneLoad);
  static void Destroy();

  // Binds the camera to each named layer of the render manager, in order;
  // false (nothing more bound) at the first layer that cannot be bound.
  bool SetUpUIPasses(const char* const* ppLayers, uint32_t uCount, XOpenGLRenderManager* pRenderManager);
  const std::vector<std::string>& GetUIPasses() const { return m_Passes; }
  XCamera* GetCamera() const { return m_pCamera; }
  bool IsEditor() const { return m_bEditor; }
  TextCallback GetTextCallback() const { return m_pfnText; }
  SceneLoadHook GetSceneLoadHook() const { return m_pfnSceneLoad; }

  void LogicUpdate(float fTime, float fStep, int32_t iArg);
  void GraphicalUpdate(float fTime, float fStep, int32_t iArg);
  uint32_t GetLogicUpdateCount() const { return m_uLogicUpdates; }

 private:
  cVI2_2DSystem() = default;
  ~cVI2_2DSystem();

  XCamera* m_pCamera = nullptr;  // one reference
  bool m_bEditor = false;
  TextCallback m_pfnText = nullptr;
  SceneLoadHook m_pfnSceneLoad = nullptr;
  std::vector<std::string> m_Passes;
  uint32_t m_uLogicUpdates = 0;
  uint32_t m_uGraphicalUpdates = 0;
};
