#include "editor/WE_MSFileHelpers.h"

#include "common/worldsystem/WSRM_String.h"
#include "common/worldsystem/WSRM_System.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace WE_MSFileHelpers {

QebPtr<QebScript::Datum> LoadDataFile(const QString& fileName) {
  if (fileName.isEmpty()) return QebPtr<QebScript::Datum>();
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (!pStorage) return QebPtr<QebScript::Datum>();
  pStorage->RemoveAlias("data_dir");
  // The system folder as the manager's own system files reach it: below the
  // root token's storage path, so that it is found wherever the data lies.
  const WSRM_String folder = WSRM_System::GetInstance()->SystemFilePath("", false);
  pStorage->AddAlias("data_dir", folder.c_str(), nullptr);
  const QByteArray path = QStringLiteral("data_dir:/%1").arg(fileName).toUtf8();
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(path.constData());
  pStorage->RemoveAlias("data_dir");
  return pTree;
}

}  // namespace WE_MSFileHelpers
