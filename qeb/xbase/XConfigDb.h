// Integer configuration values.
//
// Engine components read integer settings by name from the application's
// table of (name, value) text pairs, each keeping its own default when the
// table has no entry:
//
//   int iMaxTasks = 256;
//   QebConfigGetInt("Core.MaxTasks", &iMaxTasks);  // 128 with this program's table
//
// Names compare without regard to letter case.
#pragma once

#include "qeb/xbase/QebDefs.h"

// One entry of a configuration table; a table ends with a null name.
struct QebConfigEntry {
  const char* pszName;
  const char* pszValue;
};

// The value of the first entry named pszName (any letter case), converted as
// a decimal integer (text that is not a number gives 0). E_FAIL, *piValue
// untouched, when there is no table or no such entry.
HRESULT QebConfigGetInt(const char* pszName, int* piValue);

// The application's table (this program's table unless replaced), or null.
const QebConfigEntry* QebConfigGetTable();
// Replaces the table the application supplies (null: no table). Returns the
// previous one.
const QebConfigEntry* QebConfigSetTable(const QebConfigEntry* pTable);
// This program's table.
const QebConfigEntry* QebConfigGetDefaultTable();

// Stores a module name of at most 255 characters (a longer one is reported as
// "QebStrlen( pModuleName ) < 256" and cut); null stores "". Nothing reads it.
void QebConfigSetModuleName(const char* pszName);
const char* QebConfigGetModuleName();
