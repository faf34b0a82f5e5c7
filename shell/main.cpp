#include <cstdio>
#include <iostream>

#include "editor/WE_EditorWindow.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"

int main(int argc, char** argv) {
  // The log is read as it is written (by a person at a terminal, by a pipe
  // into another program, by the tests that wait for a line): each line
  // leaves when it ends, not when a block of them has filled up.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QtShell_Logging::SetEchoStream(&std::cout);
  QtShell_App::SetEditorWindowFactory(&WE_EditorWindow::Create);
  QtShell_App::SetEditorWorldShutdown(&WE_EditorWindow::ShutdownWorld);
  const int iResult = QtShell_Main(argc, argv);
  QtShell_Logging::DestroyInstance();
  return iResult;
}
