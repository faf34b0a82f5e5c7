// The event system: the level-scripting engine of a match.
//
// One instance, made on first use. It owns the level's event sequences (by
// name, each with an id from a pool of 500) and the registry of the objects
// that scripts name. The game application starts it at start-up unless it
// runs already; each world load starts it again, which discards the previous
// level's sequences and object ids.
//
// So far a sequence carries its name and id only: the events inside it,
// their functions and the event-system files come with the rest of the
// level scripting, so stepping the sequences changes nothing yet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/eventsystem/ES_EntityManager.h"
#include "qeb/xbase/XString.h"

class XUID;

// One event sequence of a level.
struct ES_EventSequence {
  XString strName;
  XID id;
};

class ES_System {
 public:
  static constexpr uint32_t kMaxSequences = 500;

  static ES_System* GetInstance();
  // Deletes the instance when there is one.
  static void DestroyInstance();
  // The instance when there is one, without making it.
  static ES_System* PeekInstance();

  virtual ~ES_System();

  // Clears, sizes the sequence id pool, starts the object registry; true
  // when running.
  bool Initialise();
  // Deletes every sequence, frees every pooled id, releases the sequence
  // pool; not running and not suspended afterwards.
  void Clear();
  // Releases the sequence pool when running (the running flag stays).
  bool Shutdown();
  bool IsInitialised() const { return m_bInitialised; }

  // Steps every sequence for an event of the type at the logical time;
  // nothing while suspended. Always true.
  bool Update(float fLogicalTime, int32_t iEventType);
  void SetSuspended(bool bSuspended) { m_bSuspended = bSuspended; }
  bool IsSuspended() const { return m_bSuspended; }
  void SetUpdateEnabled(bool bEnabled) { m_bUpdateEnabled = bEnabled; }
  bool IsUpdateEnabled() const { return m_bUpdateEnabled; }
  void SetDebugDisplay(bool bDisplay) { m_bDebugDisplay = bDisplay; }
  bool IsDebugDisplay() const { return m_bDebugDisplay; }

  // Appends a sequence with the next free id of the pool. Without a pool
  // ("uid.IsInitialised()") or with a full one ("theIndex !=
  // XIDIndexNULL") it is still appended, with index 0.
  void AddSequence(const XString& strName);
  // Removes the first sequence of that exact name and frees its id.
  void RemoveSequence(const XString& strName);
  uint32_t GetSequenceCount() const { return static_cast<uint32_t>(m_EventSequences.size()); }
  // The sequence at the position; null (reported) past the end.
  const ES_EventSequence* GetSequence(uint32_t uPosition) const;

  ES_EntityManager& GetEntityManager() { return m_EntityManager; }

 private:
  ES_System();

  bool m_bInitialised = false;
  std::unique_ptr<XUID> m_SequenceUIDs;
  bool m_bUpdateEnabled = false;
  std::vector<ES_EventSequence> m_EventSequences;
  ES_EntityManager m_EntityManager;
  bool m_bDebugDisplay = false;
  bool m_bSuspended = false;
};
