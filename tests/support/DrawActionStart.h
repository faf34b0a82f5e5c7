// Starts the scene library together with the OpenGL draw action's and the
// cull-and-sort action's classes and method lists, once per process: what tests and benchmarks that draw need.
#pragma once

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/support/SceneLibraryStart.h"

// The game registers them before it starts; a test program may have
// started the scene library already, so the action's tables are built anew.
inline void StartDrawActionOnce() {
  static const bool s_bStarted = [] {
    StartSceneLibraryOnce();
    QebClassManager::RegisterClass(&XOglDrawAction::c_class);
    XOgl_RegisterDrawMethods();
    QebClassManager::Start();
    QebClassManager::InitialiseAllClasses();
    ComponentRegistry::Distribute();
    XActionClass::OnContainerClassesChanged();
    XActionClass::BuildDispatchTables(&XOglDrawAction::c_class);
    XActionClass::BuildDispatchTables(&XCullSortAction::c_class);
    return true;
  }();
  (void)s_bStarted;
}
