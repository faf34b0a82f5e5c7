// cVI2_CBSystem: the callback database. Each record names a callback the UI
// editor attached to a flow question, exception, scene, data monitor or
// activator, and carries the global index under which the registry keeps
// its function. The records come from "/system/callbacks.jsn" under the UI
// root; look-ups are by callback id (type and index).
//
// A member of the 2-D system. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/XUID.h"

namespace Json {
class Value;
}

// The XID types of callback ids and of the registry's global ids.
enum cVI2_CBXIDType : uint16_t {
  VI2CB_FLOW_QUESTION = 11001,
  VI2CB_MONITOR = 11002,
  VI2CB_SCENE = 11003,
  VI2CB_FLOW_EXCEPTION = 11004,
  VI2CB_ACTIVATOR = 11005,
  VI2CB_RUNTIMECALLBACK = 11006,
  // The data-binding field functions' global ids.
  VI2CB_NDS_FIELD = 12002,
};

enum cVI2_CBType : int32_t {
  VI2_CBTYPE_UNKNOWN = 0,
  VI2_CBTYPE_FLOW = 1,
  VI2_CBTYPE_EXCEPTION = 2,
  VI2_CBTYPE_SCENE = 3,
  VI2_CBTYPE_MONITOR = 4,
  VI2_CBTYPE_ACTIVATOR = 5,
  VI2_CBTYPE_MAX = 6,
};

struct cVI2_CBRecord {
  XID m_ID;
  XID m_GlobalID;
  int32_t m_Platform = 0;
  int32_t m_Type = 0;
  int32_t m_Category = 0;
  cVUZ_String m_Name;
  cVUZ_String m_Description;
  bool m_bOwnFile = false;
  bool m_bRuntime = false;
  bool m_bIsGlobalActivator = false;

  bool Save(Json::Value& value) const;
  bool Load(const Json::Value& value);
};

class cVI2_CBSystem {
 public:
  static constexpr uint32_t kListLength = 10002;
  static constexpr uint32_t kIndexCapacity = 10000;

  cVI2_CBSystem();
  ~cVI2_CBSystem();
  cVI2_CBSystem(const cVI2_CBSystem&) = delete;
  cVI2_CBSystem& operator=(const cVI2_CBSystem&) = delete;

  // Loads the file (a missing one is reported, not fatal) and runs the
  // register functions; a second call answers true. Whether the program
  // can go on without the file is its caller's to decide: see
  // DescribeUnusableFile.
  bool Initialise(const std::vector<cVI2_CBRegisterFn>& registerFns);
  void Clear();
  bool IsInitialised() const { return m_bInitialised; }

  cVI2_CBRecord* Find(XID callbackID) const;
  cVI2_CBRecord* Get(int32_t iType, uint32_t uIndex) const;
  cVI2_CBRecord* FindByName(int32_t iPlatform, int32_t iType, const char* pszName) const;
  // Index 0 and global index 0 allocate; null for a bad type or index.
  cVI2_CBRecord* CreateRecord(int32_t iType, uint32_t uIndex, uint32_t uGlobalIndex);
  bool DeleteRecord(XID callbackID);
  bool ChangeType(cVI2_CBRecord* pRecord, int32_t iNewType);
  // The record's function in the registry, or null.
  cVI2_CBFunction GetFunction(const cVI2_CBRecord& record) const;
  // Clears the runtime flag of every monitor record.
  void ClearMonitorRuntimeFlags();

  // "/system/callbacks.jsn" under the UI root.
  static std::string DefaultPath();
  bool Load();
  // Reads a database file's text (the name is for messages only).
  bool LoadFromText(const char* pText, uint32_t uSize, const char* pszName);
  // Writes the database file (null or empty: the default path).
  bool Save(const char* pszFileName);

  cVI2_CBRegistry& GetRegistry() { return m_Registry; }
  const cVI2_CBRegistry& GetRegistry() const { return m_Registry; }
  // Why the last Load could not read the file ("" after one that did).
  const std::string& GetLoadError() const { return m_strLoadError; }
  // After Initialise: "" when the file was read and holds a record for
  // every callback the register functions handed in; otherwise what is
  // wrong with it, for a program that cannot run its flow without them.
  std::string DescribeUnusableFile() const;
  XUID* GetIDTable(int32_t iType);
  uint32_t CountRecords() const;

  static uint16_t TypeToXIDType(int32_t iTypeMinusOne);
  static int32_t XIDTypeToType(uint16_t uXIDType);
  static const char* ListName(int32_t iType);
  static const char* TypeDisplayName(int32_t iType);
  static const char* PlatformDisplayName(int32_t iPlatform);
  static const char* CategoryDisplayName(int32_t iCategory);

 private:
  bool ListsReady() const { return m_Lists[1] != nullptr; }
  void DestroyRecords();

  bool m_bInitialised = false;
  std::string m_strLoadError;
  cVI2_CBRegistry m_Registry;
  std::unique_ptr<cVI2_CBRecord*[]> m_Lists[VI2_CBTYPE_MAX];
  XUID m_IDs[VI2_CBTYPE_MAX];
};
