#include "qeb/xsogl/XPrimitiveSystem.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace {

// "pass:layer" with a non-empty layer part.
bool IsLayerOfPass(const char* pszLayer, const std::string& strPass) {
  if (!pszLayer) return false;
  const size_t uPass = strPass.size();
  return std::strncmp(pszLayer, strPass.c_str(), uPass) == 0 && pszLayer[uPass] == ':' &&
         pszLayer[uPass + 1] != '\0';
}

}  // namespace

bool XPrimitiveSystem::AddPass(const char* pszPass) {
  if (!pszPass || !*pszPass || HasPass(pszPass)) return false;
  m_Passes.emplace_back(pszPass);
  return true;
}

bool XPrimitiveSystem::HasPass(const char* pszPass) const {
  return pszPass && std::find(m_Passes.begin(), m_Passes.end(), pszPass) != m_Passes.end();
}

bool XPrimitiveSystem::SetUpCapture(const char* pszPass, const char* pszLayer, const char* pszLayer3D) {
  if (m_Passes.empty()) return false;
  const bool bPass = HasPass(pszPass);
  const bool bOk = bPass && IsLayerOfPass(pszLayer, pszPass) && IsLayerOfPass(pszLayer3D, pszPass);
  if (!bOk) {
    QEB_ASSERT(0 && "Problem Initialising the capture system");
    return false;
  }
  m_strCapturePass = pszPass;
  m_strCaptureLayer = pszLayer;
  m_strCaptureLayer3D = pszLayer3D;
  return true;
}

bool XPrimitiveSystem::RegisterLayer(const XSceneLayer* pLayer, int32_t iCapacity) {
  if (!pLayer) return false;
  m_Registrations.push_back({pLayer, iCapacity});
  return true;
}

void XPrimitiveSystem::Reset() {
  m_Passes.clear();
  m_Registrations.clear();
  m_strCapturePass.clear();
  m_strCaptureLayer.clear();
  m_strCaptureLayer3D.clear();
}
