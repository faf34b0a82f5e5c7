// The giblet manager of a round: pools of giblets by set name and the queue
// of giblet requests that gameplay raises (from any thread, under the
// manager's lock).
//
// This build draws no giblets: each logic update hands the queued requests
// to their sets' pools, which count what they were asked to throw. Its
// state is presentation and stays out of the snapshots.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_GibletMan = {
    0x2AD95B68, 0x08CB, 0x461C, {0xAE, 0xCE, 0x79, 0xB9, 0xAF, 0x24, 0xE9, 0xF9}};

class GibletMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(GibletMan, XEntityClass)

 public:
  static constexpr int32_t kMaxGibletPools = 50;
  // Characters of a set name that a request keeps.
  static constexpr size_t kMaxRequestName = 31;

  struct Pool {
    std::string m_SetName;
    uint32_t m_Requests = 0;
    uint32_t m_Giblets = 0;
  };
  struct Request {
    std::string m_SetName;
    float m_Position[2] = {0.0f, 0.0f};
    float m_Velocity[2] = {0.0f, 0.0f};
    uint32_t m_Count = 0;
  };

  GibletMan();
  ~GibletMan() override;
  static GibletMan* GetInstance() { return c_pTheInstance; }

  // Hands the queued requests to their pools.
  float LogicUpdate(float fLogicalTime) override;

  // The pool of a set, found or created; -1 (reported "kMaxGibletPools")
  // when every pool is taken.
  int32_t CreateGibletPool(const char* pszSetName);
  void QueueGiblets(const char* pszSetName, const float afPosition[2], const float afVelocity[2],
                    uint32_t uCount);

  size_t GetQueuedCount();
  const std::vector<Pool>& GetPools() const { return m_Pools; }
  const Pool* FindPool(const char* pszSetName) const;

 private:
  static inline GibletMan* c_pTheInstance = nullptr;

  std::vector<Pool> m_Pools;
  std::mutex m_Lock;
  std::vector<Request> m_Queue;
};
