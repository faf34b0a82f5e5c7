// The console stats-event service: the game reports statistics events to a
// console platform's event system through it. This platform has no such
// system, so every reporting operation is empty; the service exists so that
// the lobby's and the round logic's calls stay in place.
//
// An engine service the game flow creates at boot beside the front-end data
// cache; one instance at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_XBOneStatsEventMan = {
    0xEB481A59, 0xBE4B, 0x4EB7, {0x82, 0xA8, 0x8B, 0x96, 0x33, 0x27, 0x53, 0xF7}};

class XBOneStatsEventMan : public Service {
  QEB_DECLARE_CLASS_RECORD(XBOneStatsEventMan, XServiceClass)

 public:
  static constexpr uint32_t kEventBufferSize = 16;

  // Reports "c_pTheInstance == 0" when one exists; runs Reset.
  XBOneStatsEventMan();
  // Reports "c_pTheInstance" when none is recorded.
  ~XBOneStatsEventMan() override;
  static XBOneStatsEventMan* GetInstance() { return c_pTheInstance; }

  // Counters 0, nothing pending, indices -1, a zeroed event buffer.
  virtual void Reset();

  // Reporting operations: empty on this platform.
  void OnLobbyEvent() {}
  void OnRoundStarting(uint64_t /*uGamerCode*/, int32_t /*iA*/, int32_t /*iB*/) {}
  void OnRoundEnding(uint64_t /*uGamerCode*/, int32_t /*iA*/, int32_t /*iB*/) {}
  void ReportText(std::string /*strText*/) {}

  // Asks to run again on the next tick and does nothing.
  float LogicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates; }

  uint32_t GetCounter(uint32_t u) const { return u < 4 ? m_Counters[u] : 0; }
  int32_t GetIndex(uint32_t u) const { return u < 3 ? m_Indices[u] : -1; }
  const uint8_t* GetEventBuffer() const { return m_pEventBuffer.get(); }

 private:
  static inline XBOneStatsEventMan* c_pTheInstance = nullptr;

  std::string m_SessionName;
  std::unique_ptr<uint8_t[]> m_pPending;
  std::unique_ptr<uint8_t[]> m_pEventBuffer;
  uint32_t m_Counters[4] = {};
  uint32_t m_Unused = 0;
  int32_t m_Indices[3] = {-1, -1, -1};
};
