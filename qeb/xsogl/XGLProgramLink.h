// Linking two compiled shaders into a program, for the back-end's own
// programs and the world system's. Main thread, with a current context.
#pragma once

#include <cstdint>
#include <string>

namespace XGLProgramLink {

// Attaches both shaders, links and deletes the shaders (the program keeps
// them). A failed link status fails whatever the log says: the program is
// deleted, its info log (at most 1024 characters) goes to pLog when given,
// and 0 is returned.
uint32_t Link(uint32_t uVertex, uint32_t uFragment, std::string* pLog);

}  // namespace XGLProgramLink
