// The game's render-event handler: when the render manager re-creates its
// display (a full-screen toggle), the game reloads its scene script and
// sets its cameras up for the new display, keeping where the main camera
// was and what it looked at.
//
// The game application makes one at start-up and registers it with the
// render manager; Shutdown takes it off again. Reference counted (plain
// count, main thread only): Release deletes it at 0 and refuses, with a
// report, a release below zero.
//
// Across a full-screen switch the render surfaces "AmbientMap" and
// "SheepProxy" are held from OnDisplayChanging and given to the new context
// by OnDisplayReset, with the world rectangle the ambient map covers. The world's damage target is not one of them: the old
// context deletes every texture it made, so a held target would come back
// with a dead name (the damage pass could never be set up on it); the new
// script makes its own and the world draws the land into it again.
#pragma once

#include <cstdint>

#include "qeb/xsogl/IXRenderEventHandler.h"

class XTextureMap;

class OglGameRenderEventHandler : public IXRenderEventHandler {
 public:
  OglGameRenderEventHandler() = default;
  virtual ~OglGameRenderEventHandler();
  OglGameRenderEventHandler(const OglGameRenderEventHandler&) = delete;
  OglGameRenderEventHandler& operator=(const OglGameRenderEventHandler&) = delete;

  // E_NOTIMPL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override { return ++m_uRefs; }
  uint32_t Release() override;
  // Null.
  QebClass* GetClass() override { return nullptr; }

  HRESULT OnBeginFrame() override { return 0; }
  HRESULT OnEndFrame() override { return 0; }
  HRESULT OnWindowChanged(IXUnknown*) override { return 0; }
  // Runs the installed before-change step, makes sure the world system
  // exists and holds the kept surfaces of the current context (those it
  // has; what it lacks is not held).
  HRESULT OnDisplayChanging(const XDisplaySettings& rRequested) override;
  HRESULT OnDisplayLost() override { return 0; }
  // Reloads the scene script (keeping the layers' contents) and sets the
  // cameras up again, the main camera keeping its position and target, then
  // refreshes the anti-aliasing and runs the front end's camera set-up; an
  // enabled deferred renderer and post-processor are rebuilt for the
  // settings' size and full-screen byte; the new context re-uploads its
  // proxy textures, gets the game's shader arguments, the anti-alias mode
  // again and the held surfaces; a deferred renderer that was off is
  // initialised with context option 1. The cameras of the old script's
  // passes and layers that none of these set-ups bound again (those the 2-D
  // UI, the shell and the world's services bind once, at their start) go
  // on in the new script's passes and layers of the same names.
  HRESULT OnDisplayReset(const XDisplaySettings& rCurrent) override;

  // The front end's camera set-up for the new display (the game
  // application installs it); nothing runs while it is null.
  using FrontEndCameraSetUp = void (*)();
  void SetFrontEndCameraSetUp(FrontEndCameraSetUp pfnSetUp) { m_pfnFrontEndCameras = pfnSetUp; }
  FrontEndCameraSetUp GetFrontEndCameraSetUp() const { return m_pfnFrontEndCameras; }

  // Shows the main window (its handle) minimised; the shell installs it.
  // After a reset it runs when the game application asks for it.
  using ShowMinimised = void (*)(void* pWindow);
  void SetShowMinimised(ShowMinimised pfnShow) { m_pfnShowMinimised = pfnShow; }

  // Lets go of what was drawn once and is shown from the old display's
  // surfaces (the HUD's pictures in the primitive system's capture, whose
  // records the new display's primitive system does not keep), before that
  // display goes; the owners draw them again on the new one. The shell
  // installs it; nothing runs while it is null.
  using BeforeDisplayChange = void (*)();
  void SetBeforeDisplayChange(BeforeDisplayChange pfn) { m_pfnBeforeDisplayChange = pfn; }

  // Runs last in every reset, with the settings the new display runs with:
  // the host of the display (the shell's window) follows the switch. The
  // shell installs it; nothing runs while it is null.
  using AfterDisplayReset = void (*)(const XDisplaySettings& rCurrent);
  void SetAfterDisplayReset(AfterDisplayReset pfn) { m_pfnAfterDisplayReset = pfn; }

  // The names of the surfaces kept across a switch.
  static constexpr uint32_t kKeptSurfaceCount = 2;
  static const char* const kKeptSurfaces[kKeptSurfaceCount];
  // What is held between OnDisplayChanging and OnDisplayReset.
  XTextureMap* GetHeldSurface(uint32_t i) const { return i < kKeptSurfaceCount ? m_apHeld[i] : nullptr; }

  // Adds the handler to the current render manager.
  HRESULT Register();
  // Resets and destroys an enabled deferred renderer and post-processor,
  // then takes the handler off the render manager: its answer (0, or 1 when
  // the handler was not registered); 0 without a render manager.
  HRESULT Shutdown();
  uint32_t GetResetCount() const { return m_uResets; }
  // Cameras the last reset carried over from the old script.
  uint32_t GetCamerasRebound() const { return m_uCamerasRebound; }

 private:
  void DropHeldSurfaces();

  uint32_t m_uRefs = 0;
  uint32_t m_uResets = 0;
  uint32_t m_uCamerasRebound = 0;
  FrontEndCameraSetUp m_pfnFrontEndCameras = nullptr;
  ShowMinimised m_pfnShowMinimised = nullptr;
  BeforeDisplayChange m_pfnBeforeDisplayChange = nullptr;
  AfterDisplayReset m_pfnAfterDisplayReset = nullptr;
  XTextureMap* m_apHeld[kKeptSurfaceCount] = {};  // counted
  float m_aHeldAmbientRect[4] = {};
};
