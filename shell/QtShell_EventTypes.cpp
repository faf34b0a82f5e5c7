/*
 * Reserves three event ids from Qt and hands them out. A static initialiser calls Register before
 * main, and its test of the first id stops later calls; until then the getters return 0.
 */
#include "shell/QtShell_EventTypes.h"

#include <QEvent>

namespace QtShell_EventTypes {

namespace {
int g_DialogAccept = 0;
int g_TreeApply = 0;
int g_TreeDelete = 0;
}  // namespace

void Register() {
  if (g_DialogAccept != 0) return;
  g_DialogAccept = QEvent::registerEventType();
  g_TreeApply = QEvent::registerEventType();
  g_TreeDelete = QEvent::registerEventType();
}

int GetDialogAcceptEvent() { return g_DialogAccept; }
int GetTreeApplyEvent() { return g_TreeApply; }
int GetTreeDeleteEvent() { return g_TreeDelete; }

}  // namespace QtShell_EventTypes

namespace {
// Registered before the program's entry function runs.
const bool s_bRegistered = (QtShell_EventTypes::Register(), true);
}  // namespace
