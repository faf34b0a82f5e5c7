// Loads the editor's own script data files from the world resource
// manager's system folder ("<SYSTEM>" of "[SYSTEM]", "/system/" below its
// root). GUI thread only.
#pragma once

#include <QString>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace WE_MSFileHelpers {

// The tree read from "data_dir:/<fileName>", the alias "data_dir" standing
// for the system folder during the call only; null for an empty name and
// for a file that is missing or does not parse.
QebPtr<QebScript::Datum> LoadDataFile(const QString& fileName);

}  // namespace WE_MSFileHelpers
