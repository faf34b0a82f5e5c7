// The control remap screen's scan: it watches a set of input sources while
// the player presses the new key, button or stick direction of an action,
// and reports the device action that went beyond +/-0.4 and came back to
// exactly 0, with the largest value it reached (kept with its sign).
//
// The screen resets the record, adds "Keyboard" or the ten "GamePad%u"
// sources, starts the scan, calls Scan once per frame while IsScanning,
// and then reads the detected action and value. A source that is not
// connected is never reported; when several actions are let go in one
// frame, the last met (source order, then action order) is reported.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/XString.h"

class FeControlRemapDialog {
 public:
  static constexpr uint32_t kMaxScanSources = 10;
  // Scan state of one action.
  static constexpr int32_t kNotSeen = 0;
  static constexpr int32_t kSeenAtRest = 1;
  static constexpr int32_t kPressed = 2;

  FeControlRemapDialog() = default;

  // Detected value 0, arrays freed, no sources, no detected action.
  void Reset();
  // Stores the name at the next position; names beyond the tenth are
  // reported and dropped.
  void AddScanSource(const char* pszSourceName);
  // Builds one state and one peak array per watched source and starts.
  void StartScan();
  void Scan();
  bool IsScanning() const { return m_bScanning; }
  // Frees the arrays and stops.
  void StopScan();
  // Stops and keeps the arrays.
  void CancelScan() { m_bScanning = false; }

  uint32_t GetNumScanSources() const { return m_uNumScanSources; }
  const XString& GetScanSourceName(uint32_t uIndex) const { return m_ScanSourceNames[uIndex]; }
  float GetDetectedValue() const { return m_fDetectedValue; }
  // The device's name of the action reported last; null before a report.
  const char* GetDetectedAction() const { return m_pszDetectedAction; }
  // Whether the arrays of the watched source exist.
  bool HasValueArrays(uint32_t uSource) const { return uSource < kMaxScanSources && m_bHasValues[uSource]; }

 private:
  void FreeArrays();

  uint32_t m_uNumScanSources = 0;
  XString m_ScanSourceNames[kMaxScanSources];
  uint32_t m_uNumValues[kMaxScanSources] = {};
  std::vector<float> m_PeakValues[kMaxScanSources];
  std::vector<int32_t> m_Values[kMaxScanSources];
  bool m_bHasValues[kMaxScanSources] = {};
  float m_fDetectedValue = 0.0f;
  const char* m_pszDetectedAction = nullptr;
  bool m_bScanning = false;
};
