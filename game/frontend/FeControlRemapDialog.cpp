/*
 * Detects which device action the player pressed and let go by sampling the named sources on each
 * Scan call. Names, counts, state arrays and peak arrays share one source index, so the position a
 * name got from AddScanSource selects its arrays everywhere. StartScan sizes the arrays from each
 * device's action count, Scan moves the states on and ends the scan on a release, and FreeArrays
 * drops them for Reset and StopScan.
 */
#include "game/frontend/FeControlRemapDialog.h"

#include <cmath>

#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "qeb/xbase/QebAssert.h"

namespace {

constexpr float kPressThreshold = 0.4f;
constexpr const char* kUnit = "FeControlRemapDialog";

}  // namespace

// Walks all ten positions, so it does not depend on m_uNumScanSources. clear alone would keep the
// vectors' capacity; shrink_to_fit asks for the memory back.
void FeControlRemapDialog::FreeArrays() {
  for (uint32_t i = 0; i < kMaxScanSources; ++i) {
    m_PeakValues[i].clear();
    m_PeakValues[i].shrink_to_fit();
    m_Values[i].clear();
    m_Values[i].shrink_to_fit();
    m_bHasValues[i] = false;
    m_uNumValues[i] = 0;
  }
}

void FeControlRemapDialog::Reset() {
  m_fDetectedValue = 0.0f;
  FreeArrays();
  m_uNumScanSources = 0;
  for (XString& name : m_ScanSourceNames) name = XString();
  m_pszDetectedAction = nullptr;
}

void FeControlRemapDialog::AddScanSource(const char* pszSourceName) {
  if (m_uNumScanSources >= kMaxScanSources) {
    QebAssertFailed(kUnit, __LINE__, "m_uNumScanSources < 10");
    return;
  }
  m_ScanSourceNames[m_uNumScanSources++] = XString(pszSourceName ? pszSourceName : "");
}

void FeControlRemapDialog::StartScan() {
  for (uint32_t uSource = 0; uSource < m_uNumScanSources; ++uSource) {
    InputSource* pSource = InputSystem::FindSource(m_ScanSourceNames[uSource].c_str());
    if (pSource == nullptr) {
      QebAssertFailed(kUnit, __LINE__, "pSource && \"Control remap unable to find source device\"");
      continue;
    }
    // Arrays left from an earlier scan, for instance after CancelScan, are reported here and then
    // overwritten by the assigns below.
    if (m_bHasValues[uSource])
      QebAssertFailed(kUnit, __LINE__,
                      "m_Values[uSource] == 0 && \"Control remap trying to create a value array when one already exists\"");
    const InputDevice* pDevice = pSource->GetDevice();
    m_uNumValues[uSource] = pDevice != nullptr ? pDevice->GetActionCount() : 0;
    if (m_uNumValues[uSource] == 0)
      QebAssertFailed(kUnit, __LINE__,
                      "m_uNumValues[uSource] != 0 && \"Control remap doesn't have a device with any actions\"");
    m_Values[uSource].assign(m_uNumValues[uSource], kNotSeen);
    m_PeakValues[uSource].assign(m_uNumValues[uSource], 0.0f);
    m_bHasValues[uSource] = true;
  }
  m_bScanning = true;
}

void FeControlRemapDialog::Scan() {
  if (m_uNumScanSources == 0) {
    QebAssertFailed(kUnit, __LINE__, "m_uNumScanSources != 0 && \"Control Remap dialog has no sources to scan on!\"");
    return;
  }
  for (uint32_t uSource = 0; uSource < m_uNumScanSources; ++uSource) {
    InputSource* pSource = InputSystem::FindSource(m_ScanSourceNames[uSource].c_str());
    if (pSource == nullptr) {
      QebAssertFailed(kUnit, __LINE__, "pInputSource != 0 && \"Control Remap has invalid input source\"");
      continue;
    }
    std::vector<int32_t>& states = m_Values[uSource];
    std::vector<float>& peaks = m_PeakValues[uSource];
    if (pSource->GetState() != InputSource::kState_Connected) {
      // A press under way when the source dropped out is forgotten, so the zeros read after
      // reconnecting do not count as its release.
      for (int32_t& state : states) state = kNotSeen;
      continue;
    }
    const InputDevice* pDevice = pSource->GetDevice();
    // The arrays were sized at the start; a source swapped since for one
    // with more actions is read only as far as they reach.
    uint32_t uCount = static_cast<uint32_t>(states.size());
    if (pSource->GetActionCount() < uCount) uCount = pSource->GetActionCount();
    for (uint32_t uAction = 0; uAction < uCount; ++uAction) {
      const float x = pSource->GetActionValue(uAction);
      if (x > kPressThreshold || x < -kPressThreshold) {
        states[uAction] = kPressed;
        // Magnitudes are compared but the signed value is stored: -0.6, -0.9, -0.5 leaves -0.9.
        if (std::fabs(x) > std::fabs(peaks[uAction])) peaks[uAction] = x;
      } else if (x == 0.0f) {
        // Values between 0 and the threshold change nothing, so a stick going 0.9, 0.2, 0 stays
        // kPressed until the 0 and is then reported with 0.9.
        if (states[uAction] == kPressed) {
          m_pszDetectedAction = pDevice != nullptr ? pDevice->GetActionName(uAction) : nullptr;
          m_fDetectedValue = peaks[uAction];
          m_bScanning = false;
        } else {
          states[uAction] = kSeenAtRest;
        }
      }
    }
  }
}

void FeControlRemapDialog::StopScan() {
  FreeArrays();
  m_bScanning = false;
}
