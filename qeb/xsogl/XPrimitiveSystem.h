// The render manager's primitive system: immediate-mode primitives drawn
// into scratch scene passes.
//
// What the game start-up needs of it so far is the capture set-up: the
// system is told which of its passes, and which two layers of that pass
// (the 2-D and the 3-D one, named "pass:layer"), receive captured
// primitives. The passes come from the render manager's scene script; a
// system that holds none refuses the capture at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XSceneLayer;

class XPrimitiveSystem {
 public:
  // A scene pass the system may draw into. An empty name or a pass already
  // known is ignored (answers false).
  bool AddPass(const char* pszPass);
  bool HasPass(const char* pszPass) const;
  uint32_t GetPassCount() const { return static_cast<uint32_t>(m_Passes.size()); }

  // Routes captured primitives to the two layers of the pass. Answers false
  // at once while the system holds no passes; a pass it does not hold, or a
  // layer that is not "<pass>:<name>" of that pass, is reported as a
  // failed set-up and answers false (the previous capture is kept).
  bool SetUpCapture(const char* pszPass, const char* pszLayer, const char* pszLayer3D);
  bool IsCaptureSetUp() const { return !m_strCapturePass.empty(); }
  const std::string& GetCapturePass() const { return m_strCapturePass; }
  const std::string& GetCaptureLayer() const { return m_strCaptureLayer; }
  const std::string& GetCaptureLayer3D() const { return m_strCaptureLayer3D; }

  // Registers a scene layer for primitives with its sub-list capacity (-1:
  // the system's default). Registrations are kept in order, a layer
  // registered twice appearing twice; a null layer is refused (false).
  bool RegisterLayer(const XSceneLayer* pLayer, int32_t iCapacity);
  struct LayerRegistration {
    const XSceneLayer* pLayer;
    int32_t iCapacity;
  };
  const std::vector<LayerRegistration>& GetLayerRegistrations() const { return m_Registrations; }

  // Forgets the passes, the layers and the capture (the render manager's
  // shutdown).
  void Reset();

 private:
  std::vector<std::string> m_Passes;
  std::vector<LayerRegistration> m_Registrations;
  std::string m_strCapturePass;
  std::string m_strCaptureLayer;
  std::string m_strCaptureLayer3D;
};
