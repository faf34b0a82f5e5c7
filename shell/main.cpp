#include <iostream>

#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"

int main(int argc, char** argv) {
  QtShell_Logging::SetEchoStream(&std::cout);
  const int iResult = QtShell_Main(argc, argv);
  QtShell_Logging::DestroyInstance();
  return iResult;
}
