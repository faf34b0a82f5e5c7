#include <iostream>

#include "shell/ShellFirstRun.h"

int main(int argc, char** argv) { return shell::RunProgram(argc, argv, std::cout); }
