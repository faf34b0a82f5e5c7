// The event system: the level-scripting engine of a match.
//
// One instance, made on first use. It owns the level's event sequences,
// steps them when the game raises an event type (the turn logic: 3 when a
// turn starts, 1 on each in-turn tick, 2 when a turn has ended; the logic
// tick: 4 once per tick), and holds the registry of the objects that
// scripts name and the catalogue of script functions. Each world load
// reads the level's scripts, which starts the system again and discards the
// previous level's sequences and object ids.
//
// Files: the JSON form under "ES_System" (world files) and the binary form,
// a u32 little-endian length followed by that JSON text (baked worlds).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/eventsystem/ES_AvatarRegistrySystem.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "qeb/xbase/XString.h"

class ES_DebugTextTarget;
class IXSequentialStream;
class XUID;

namespace Json {
class Value;
}

class ES_System {
 public:
  static constexpr uint32_t kMaxSequences = 500;
  // The largest binary block read: far above any level's scripts.
  static constexpr uint32_t kMaxBinaryText = 64u << 20;
  // Reads a boolean game option by path; true when it could be read.
  using BoolOptionQuery = bool (*)(const char* pszPath, bool& bOut);

  static ES_System* GetInstance();
  // Deletes the instance when there is one.
  static void DestroyInstance();
  // The instance when there is one, without making it.
  static ES_System* PeekInstance();
  // The program's game options ("?ESDebug" turns the overlay on).
  static void SetBoolOptionQuery(BoolOptionQuery pfnQuery);

  virtual ~ES_System();

  // Clears, reads "?ESDebug", sizes the sequence id pool, makes sure the
  // world system exists, starts the object registry and registers the
  // script functions once; true when running.
  bool Initialise();
  // Deletes every sequence, frees every pooled id, releases the sequence
  // pool; not running and not suspended afterwards.
  void Clear();
  // Releases the sequence pool when running (the running flag stays).
  bool Shutdown();
  bool IsInitialised() const { return m_bInitialised; }
  // Every sequence back to its start (a retried mission).
  void ResetSequences();

  // Steps every sequence for an event of the type at the logical time;
  // nothing while suspended. Always true.
  bool Update(float fLogicalTime, int32_t iEventType);
  // Every sequence back to where it stood at the time (a replay jump).
  bool Rewind(float fLogicalTime);
  void SetSuspended(bool bSuspended) { m_bSuspended = bSuspended; }
  bool IsSuspended() const { return m_bSuspended; }
  // Callers set it before raising a type: false for the turn's types, true
  // for the every-update type.
  void SetUpdateEnabled(bool bEnabled) { m_bUpdateEnabled = bEnabled; }
  bool IsUpdateEnabled() const { return m_bUpdateEnabled; }
  void SetDebugDisplay(bool bDisplay) { m_bDebugDisplay = bDisplay; }
  bool IsDebugDisplay() const { return m_bDebugDisplay; }

  // The overlay: one line per sequence, its name and its status. Nothing
  // unless the debug display is on and a target is installed.
  void RenderDebug();
  void RenderDebug(ES_DebugTextTarget& rTarget);
  void SetDebugTextTarget(ES_DebugTextTarget* pTarget) { m_pDebugTarget = pTarget; }
  ES_DebugTextTarget* GetDebugTextTarget() const { return m_pDebugTarget; }

  // Appends a sequence with the next free id of the pool. Without a pool
  // ("uid.IsInitialised()") or with a full one ("theIndex !=
  // XIDIndexNULL") it is still appended, with index 0.
  ES_EventSequence* AddSequence(const XString& strName);
  // Removes the first sequence of that exact name and frees its id.
  void RemoveSequence(const XString& strName);
  // Removes the sequence at the position the same way; nothing past the end.
  void RemoveSequenceAt(uint32_t uPosition);
  uint32_t GetSequenceCount() const { return static_cast<uint32_t>(m_EventSequences.size()); }
  // The sequence at the position; null (reported) past the end.
  ES_EventSequence* GetSequence(uint32_t uPosition) const;

  ES_EntityManager& GetEntityManager() { return m_EntityManager; }
  ES_AvatarRegistrySystem& GetAvatarRegistry() { return m_AvatarRegistry; }
  // The catalogue's entries of one function family, in index order (the
  // first of two entries with one index only); empty for an unknown family.
  std::vector<ES_FunctionEntry> GetFunctionEntries(uint16_t uFamilyType) const;
  // A new function of the family's entry with that index; null when none.
  std::unique_ptr<ES_BaseFunction> CreateFunction(uint16_t uFamilyType, uint16_t uIndex);

  // Writes v["ES_System"].
  bool SerialiserOut(Json::Value& v) const;
  // Starts the system again and reads the sequences of v["ES_System"]; a
  // missing or malformed member reads as empty. Always true.
  bool SerialiserIn(const Json::Value& v);
  bool SerialiserIn(const ES_JsonDocument::Node& v);
  // The length-prefixed text; false when the stream refuses the bytes.
  bool SerialiseOutBinary(IXSequentialStream* pStream) const;
  // Reads the length-prefixed text. A length of 0 reads as an empty
  // system; a length beyond the bytes present or above kMaxBinaryText is
  // refused (false) before anything is allocated, and the system stays as
  // it was. Text that does not parse reads as an empty system.
  bool SerialiseInBinary(IXSequentialStream* pStream);

 private:
  ES_System();

  bool m_bInitialised = false;
  std::unique_ptr<XUID> m_SequenceUIDs;
  bool m_bUpdateEnabled = false;
  std::vector<std::unique_ptr<ES_EventSequence>> m_EventSequences;
  ES_AvatarRegistrySystem m_AvatarRegistry;
  ES_EntityManager m_EntityManager;
  bool m_bDebugDisplay = false;
  bool m_bSuspended = false;
  ES_DebugTextTarget* m_pDebugTarget = nullptr;
};
