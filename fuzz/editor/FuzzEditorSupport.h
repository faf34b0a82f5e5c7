// What the editor's fuzz harnesses share: a storage of aliases over the
// host's files as the program has, and a check that ends the run.
#pragma once

#include <QtGlobal>
#include <cstdlib>

#include "editor/WE_WorldToolsHost.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace editorfuzz {

inline void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

// Once per process: aliases work on the default storage, and the world
// tools and Qt's debug output log nowhere.
inline void SetUpOnce() {
  static const bool s_bDone = [] {
    IXStorage* pOld = QebGetDefaultFileSystem();
    XMultiStorage* pMulti = XMultiStorage::Create();
    pMulti->AddStorage(pOld);
    QebSetDefaultFileSystem(pMulti);
    WE_WorldToolsHost::SetLogSink([](int, const char*, const char*) {});
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
  }();
  Check(s_bDone);
}

}  // namespace editorfuzz
