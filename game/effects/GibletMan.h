// The giblet manager of a round: up to 50 giblet pools (one per giblet file,
// children of the manager in the task tree) and the queue of spawn requests
// that explosions raise, from any thread, under the manager's lock. The
// logical update carries the requests out in arrival order; at most 64
// giblets fly at once over all pools.
//
// The manager keeps no logical data of its own: its pools and their giblets
// carry theirs. A request still waiting when a snapshot is restored was
// raised by the state being left, and the restore drops it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class GibletPool;

inline constexpr GUID CLSID_GibletMan = {
    0x2AD95B68, 0x08CB, 0x461C, {0xAE, 0xCE, 0x79, 0xB9, 0xAF, 0x24, 0xE9, 0xF9}};

// One queued spawn, copied by value.
struct GibletSpawnRequest {
  char m_szPoolName[32];  // cut to 31 characters, always terminated
  float m_Position[2];    // legacy landscape coordinates (y down)
  float m_Direction[2];   // world orientation (y up)
  float m_Scale;          // the number of pieces is multiplied by it
};
static_assert(sizeof(GibletSpawnRequest) == 52);

class GibletMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(GibletMan, XEntityClass)

 public:
  static constexpr uint32_t kMaxGibletPools = 50;
  static constexpr uint32_t kMaxActiveGiblets = 64;
  // Characters of a pool name that a request keeps.
  static constexpr size_t kMaxRequestName = 31;

  GibletMan();
  ~GibletMan() override;
  static GibletMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  // The BaseManager update, then the queued requests.
  float LogicUpdate(float fLogicalTime) override;
  // The waiting requests go (see above).
  void PreRestoreSnapshot() override;

  // Makes and loads the pool of a giblet file unless one of that name
  // exists (an empty name does nothing); always true.
  bool CreateGibletPool(const char* pszName);
  // Queues a spawn (any thread).
  void RequestGiblets(const char* pszPoolName, const float afPosition[2], const float afDirection[2],
                      float fScale);
  // The work of one request; false only when its pool does not exist.
  bool SpawnGiblets(const GibletSpawnRequest& request);
  void ProcessSpawnRequests();
  // The first pool of exactly that name, or null.
  GibletPool* FindGibletPool(const char* pszName) const;
  uint32_t GetActiveGibletCount() const;
  bool IsEnabled() const { return m_bEnabled; }
  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  void RemoveAllGiblets();

  uint32_t GetPoolCount() const { return m_poolCount; }
  GibletPool* GetPool(uint32_t uIndex) const;
  size_t GetQueuedCount();
  // The requests still waiting, oldest first.
  std::vector<GibletSpawnRequest> CopyQueue();

 private:
  static inline GibletMan* c_pTheInstance = nullptr;

  QebPtr<GibletPool> m_pPools[kMaxGibletPools];
  uint32_t m_poolCount = 0;
  bool m_bEnabled = true;
  std::mutex m_Lock;
  std::vector<GibletSpawnRequest> m_Queue;
  // While the queue is worked: the active count, kept up to date by the
  // launches, so that each request need not count every pool again.
  uint32_t m_uCachedActive = 0;
  bool m_bActiveCached = false;
};
