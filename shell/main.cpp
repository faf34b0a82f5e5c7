#include <iostream>

#include "editor/WE_EditorWindow.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"

int main(int argc, char** argv) {
  QtShell_Logging::SetEchoStream(&std::cout);
  QtShell_App::SetEditorWindowFactory(&WE_EditorWindow::Create);
  const int iResult = QtShell_Main(argc, argv);
  QtShell_Logging::DestroyInstance();
  return iResult;
}
