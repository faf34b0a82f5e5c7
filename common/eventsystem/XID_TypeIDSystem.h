// The registry of object id type numbers: for every registered type its
// enum name, display name and domain, and the two resolvers through which
// an id of that type becomes the live object. Created on first use with the
// fixed list of types (XID_TypeTable.inc); XID_Types keeps the number each
// of them was registered under.
#pragma once

#include <cstdint>
#include <memory>

#include "common/eventsystem/XID.h"
#include "qeb/xbase/QebZeroedBlock.h"
#include "qeb/xbase/XUID.h"

// An id to the object it stands for, or null.
using XID_Resolver = void* (*)(const XID* pID);

struct XID_TypeRecord {
  static constexpr uint32_t kNameSize = 128;
  char szEnumName[kNameSize];
  uint16_t uType;
  uint32_t uDomain;
  char szDisplayName[kNameSize];
  XID_Resolver pResolver;
  XID_Resolver pSecondaryResolver;
};

// The entries of XID_Types, one per registered type, in registration order.
enum class XID_TypeEntry : uint32_t {
#define XID_TYPE_ROW(number, enumName, displayName, domain, entry) entry,
#include "common/eventsystem/XID_TypeTable.inc"
#undef XID_TYPE_ROW
  Count
};

// The number each type was registered under (0 when its registration
// failed, and before the registry exists).
struct XID_TypesTable {
  uint16_t auType[static_cast<uint32_t>(XID_TypeEntry::Count)];
  bool bRegistered;

  uint16_t Get(XID_TypeEntry eEntry) const { return auType[static_cast<uint32_t>(eEntry)]; }
  void Clear();
};
extern XID_TypesTable XID_Types;
// Sets every runtime type id of XID_Types to 0. It runs at start-up (the
// ids are 0 until the type system registers the types) and again at exit,
// so that nothing destroyed late reads a number of a registry that is gone.
void XID_ResetRuntimeTypeIds();

class XID_TypeIDSystem {
 public:
  // Type numbers 0 to kCapacity have a record; numbers below kCapacity - 1
  // can be registered.
  static constexpr uint32_t kCapacity = 16001;
  static constexpr uint32_t kNumRecords = kCapacity + 1;

  // The registry, created and filled on first use; null (reported) when it
  // cannot be set up.
  static XID_TypeIDSystem* GetInstance();
  // The registry if it exists (no creation).
  static XID_TypeIDSystem* PeekInstance() { return c_pTheInstance; }
  static void DestroyInstance();

  // Registers a type under its number; the number, or 0 (reported) when
  // the number is taken or out of range or a name is missing.
  uint16_t RegisterType(const char* pszEnumName, const char* pszDisplayName, uint32_t uDomain,
                        uint16_t uType);
  // The first registered type of the domain whose enum name equals the
  // upper-cased name; null when none.
  const XID_TypeRecord* FindType(const char* pszEnumName, uint32_t uDomain) const;
  // The record of a type number; an unregistered number is reported and
  // answers an empty record.
  const XID_TypeRecord& GetTypeRecord(uint16_t uType) const;
  void SetResolver(uint16_t uType, XID_Resolver pResolver);
  void SetSecondaryResolver(uint16_t uType, XID_Resolver pResolver);
  // The object an id stands for through the resolver of the override type
  // when it is non-zero, else of the id's own type; null for type 0.
  void* Resolve(const XID& rID, uint16_t uTypeOverride = 0) const;
  void* ResolveSecondary(const XID& rID, uint16_t uTypeOverride = 0) const;
  // Empties every record.
  void ClearRecords();
  bool IsInitialised() const { return m_bInitialised; }

  XID_TypeIDSystem(const XID_TypeIDSystem&) = delete;
  XID_TypeIDSystem& operator=(const XID_TypeIDSystem&) = delete;
  ~XID_TypeIDSystem();

 private:
  XID_TypeIDSystem();
  bool Initialise();
  bool IsRegistered(uint16_t uType) const;
  // Stores a resolver in a record, reporting an unregistered type.
  XID_TypeRecord* WritableRecord(uint16_t uType);

  static XID_TypeIDSystem* c_pTheInstance;
  bool m_bInitialised = false;
  XUID m_UID;
  QebZeroedBlock<XID_TypeRecord> m_pRecords;  // made zeroed: the pages of unused records are never touched
};

// Registers every type of the fixed list through the registry and fills
// XID_Types; true when done.
bool XID_RegisterTypes(XID_TypeIDSystem& rSystem);
// The current type of an old type number (below 1000); 0, reported, for a
// number that has none.
uint16_t XID_ConvertLegacyType(uint16_t uOldType);
// Formats a message and reports the failure; the text itself is not kept.
void XID_InternalError(const char* pszFormat, ...);
void XID_InternalWarn(const char* pszFormat, ...);
