// Shared set-up of the match-spec level data and metadata tests: the engine
// storage with "root" at a data folder, the world resource manager's path
// table, and captures of what the world tools log and mark.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "editor/WE_WorldToolsHost.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XString.h"
#include "tests/support/SourceData.h"

namespace wemstest {

// "root" at the folder (the source data folder when empty) while alive, in
// a storage of aliases over the host's files as the program has.
class DataRoot {
 public:
  explicit DataRoot(const std::string& strFolder = "") {
    EXPECT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false));
    m_pOld = QebGetDefaultFileSystem();
    m_pOld->AddRef();
    m_pMulti = XMultiStorage::Create();
    m_pMulti->AddRef();
    m_pMulti->AddStorage(m_pOld);
    QebSetDefaultFileSystem(m_pMulti);
    const std::string strRoot = strFolder.empty() ? test_support::SourceDataFolder() : strFolder;
    m_pMulti->AddAlias("root", (strRoot + "/").c_str(), nullptr);
  }
  ~DataRoot() {
    QebSetDefaultFileSystem(m_pOld);
    m_pOld->Release();
    m_pMulti->Release();
    WSRM_System::DestroyInstance();
  }
  DataRoot(const DataRoot&) = delete;
  DataRoot& operator=(const DataRoot&) = delete;

 private:
  IXStorage* m_pOld = nullptr;
  XMultiStorage* m_pMulti = nullptr;
};

// What the world tools logged and how often they marked the world, while
// alive.
class HostCapture {
 public:
  struct Record {
    int iLevel;
    std::string strSource, strMessage;
  };
  HostCapture() {
    Records().clear();
    Marks() = 0;
    WE_WorldToolsHost::SetLogSink(&Sink);
    WE_WorldToolsHost::SetWorldChangedMark(&Mark);
  }
  ~HostCapture() {
    WE_WorldToolsHost::SetLogSink(nullptr);
    WE_WorldToolsHost::SetWorldChangedMark(nullptr);
  }
  static std::vector<Record>& Records() {
    static std::vector<Record> s;
    return s;
  }
  static int& Marks() {
    static int s = 0;
    return s;
  }
  static bool Said(const std::string& strText) {
    for (const Record& r : Records())
      if (r.strMessage.find(strText) != std::string::npos) return true;
    return false;
  }

 private:
  static void Sink(int iLevel, const char* pszSource, const char* pszMessage) {
    Records().push_back(Record{iLevel, pszSource, pszMessage});
  }
  static bool Mark() {
    ++Marks();
    return true;
  }
};

inline std::string TextOf(const QebScript::Datum* pTree) {
  if (!pTree) return std::string();
  const XString text = pTree->ToText();
  return std::string(text.c_str(), text.GetLength());
}

// The value text at a dotted path; "<missing>" when there is no node.
inline std::string ValueAt(const QebScript::Datum* pTree, const std::string& strPath) {
  const QebScript::Datum* pNode = pTree ? pTree->Find(strPath.c_str()) : nullptr;
  if (!pNode) return "<missing>";
  return pNode->GetValueText() ? pNode->GetValueText() : "";
}

}  // namespace wemstest
