// cNDS_System: the data-binding database. Contexts (groups of related
// values) and fields (one value each) are loaded from "/system/nds.jsn"
// under the UI root; every front-end item's binding names a field, and the
// data callback registered for the field's index answers the item's query.
// The database also keeps 100 global hinge ids through which items pass ids
// to one another, and the last id chosen in a list.
//
// The 2-D UI system owns the one instance; g_pNDSSystem points at it while
// it lives. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "qeb/xbase/XUID.h"

class cNDS_Context;
class cNDS_Field;
class cNDS_System;

extern cNDS_System* g_pNDSSystem;

class cNDS_System {
 public:
  static constexpr uint16_t kContextType = 12001;
  static constexpr uint16_t kFieldType = 12002;
  static constexpr uint16_t kGameNDSType = 13001;
  static constexpr uint16_t kGameUserType = 13002;
  static constexpr uint32_t kContextSlots = 1002;
  static constexpr uint32_t kFieldSlots = 10002;
  static constexpr uint32_t kHinges = 100;
  static constexpr float kVersion = 1.0f;
  // The database is a few thousand records; a file far larger is not one.
  static constexpr uint32_t kMaxFileBytes = 16u << 20;

  cNDS_System();
  ~cNDS_System();
  cNDS_System(const cNDS_System&) = delete;
  cNDS_System& operator=(const cNDS_System&) = delete;

  // Runs the game's data registrars into the registry, then loads the file;
  // a missing or bad file leaves a usable, empty database (reported).
  bool Initialise(const std::vector<cVI2_CBRegisterFn>& registrars);
  bool IsInitialised() const { return m_bInitialised; }

  // Null while not initialised, for an id of another type or an index
  // outside the table.
  cNDS_Context* GetContext(XID id) const;
  cNDS_Field* GetField(XID id) const;
  cNDS_Context* GetContextByIndex(uint16_t uIndex) const;
  cNDS_Field* GetFieldByIndex(uint16_t uIndex) const;
  // The first field in slot order of that context with exactly that name
  // (case counts); null for an id that is not a context's or an empty name.
  cNDS_Field* FindField(XID contextID, const char* pszName) const;

  // Index 0 takes the lowest free index; a given index takes its slot, and
  // a record already there is replaced. Null when no index is left or the
  // index is outside the table.
  cNDS_Context* AddContext(uint16_t uIndex);
  cNDS_Field* AddField(uint16_t uIndex);
  // Frees the index and deletes the record; false for any other id.
  bool RemoveEntry(XID id);
  // Deletes every record (the indices stay reserved).
  void Clear();

  // Hinge numbers are unsigned: a negative hinge passed as a signed byte
  // counts as a large number and is outside the table.
  XID GetHinge(uint32_t n) const;
  void SetHinge(uint32_t n, XID value);
  bool IsHingeChanged(uint32_t n) const;
  void ClearHingeFlags();
  XID m_LastListSelection;

  // Moves whenever data a primer waits for may have appeared (see
  // cNDS_Query::NDSQUERY_NOTHING_UNTIL_DATA); one stamp for the process,
  // whichever database is loaded.
  static void NoteDataAppeared() { s_uDataStamp.fetch_add(1, std::memory_order_relaxed); }
  static uint32_t GetDataStamp() { return s_uDataStamp.load(std::memory_order_relaxed); }

  cVI2_CBRegistry& GetRegistry() { return m_Registry; }
  const cVI2_CBRegistry& GetRegistry() const { return m_Registry; }

  // root + "/system/nds.jsn", slashes normalised.
  static std::string DefaultPath();
  // Reads the default file; false when it is missing, empty, unusable or
  // unparsable, each said in one line with the file's host path.
  bool Load();
  // Replaces the records by those of a database text; false (reported)
  // when it does not parse.
  bool LoadFromText(const char* pText, uint32_t uSize, const char* pszName);
  // The database as a styled JSON text.
  std::string SaveToText(const char* pszFileName);
  // Writes the database; an empty path means the default one.
  bool Save(const char* pszFileName);

  uint32_t GetHighestContextIndex() { return m_ContextIDs.FindHighest(); }
  uint32_t GetHighestFieldIndex() { return m_FieldIDs.FindHighest(); }

 private:
  struct Hinge {
    XID value;
    bool bChanged = false;
  };

  bool m_bInitialised = false;
  std::unique_ptr<cNDS_Context*[]> m_ContextList;
  XUID m_ContextIDs;
  std::unique_ptr<cNDS_Field*[]> m_FieldList;
  XUID m_FieldIDs;
  cVI2_CBRegistry m_Registry;
  Hinge m_Hinges[kHinges];
  static inline std::atomic<uint32_t> s_uDataStamp{1};
};
