// The water effects manager of a round: the splashes that objects make when
// they enter or skim the water.
//
// This build draws no water: queued splashes are handed out on the next
// logic update and counted. Its state is presentation and stays out of the
// snapshots.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_WaterMan = {
    0x82531635, 0x8CDE, 0x4AEB, {0xA6, 0x95, 0x4F, 0xF5, 0x9B, 0x66, 0x97, 0x63}};

class WaterMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(WaterMan, XEntityClass)

 public:
  struct Splash {
    float m_Position[2] = {0.0f, 0.0f};
    float m_Velocity[2] = {0.0f, 0.0f};
    float m_Size = 1.0f;
    bool m_bSkim = false;
  };

  WaterMan();
  ~WaterMan() override;
  static WaterMan* GetInstance() { return c_pTheInstance; }

  float LogicUpdate(float fLogicalTime) override;

  void AddSplash(const float afPosition[2], const float afVelocity[2], float fSize);
  // A skim splash has the scale 1.0.
  void AddSkimSplash(const float afPosition[2], const float afVelocity[2]);

  const std::vector<Splash>& GetQueued() const { return m_Queue; }
  uint32_t GetSplashCount() const { return m_uSplashes; }
  uint32_t GetSkimCount() const { return m_uSkims; }

 private:
  static inline WaterMan* c_pTheInstance = nullptr;

  // Entities enter the sea in their physics jobs, on several workers at
  // once: the queue is shared. (Only counts reach the logic, so the order
  // in which workers queue does not matter.)
  std::mutex m_QueueLock;
  std::vector<Splash> m_Queue;
  uint32_t m_uSplashes = 0;
  uint32_t m_uSkims = 0;
};
