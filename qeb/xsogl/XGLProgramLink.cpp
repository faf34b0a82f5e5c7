/*
 * Turns a vertex and a fragment shader into a linked program through the XGLWindows singleton;
 * both shader names are given up whether or not the link succeeds.
 */
#include "qeb/xsogl/XGLProgramLink.h"

#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"

uint32_t XGLProgramLink::Link(uint32_t uVertex, uint32_t uFragment, std::string* pLog) {
  XGLWindows* gl = XGLWindows::GetInstance();
  const uint32_t uProgram = gl->CreateProgram();
  gl->AttachShader(uProgram, uVertex);
  gl->AttachShader(uProgram, uFragment);
  gl->LinkProgram(uProgram);
  gl->DeleteShader(uVertex);
  gl->DeleteShader(uFragment);
  // Starts at 0 so that a status query which writes nothing counts as a failed link.
  int32_t iLinked = 0;
  gl->GetProgramiv(uProgram, XGL_LINK_STATUS, &iLinked);
  if (iLinked != 0) return uProgram;
  if (pLog) {
    char acLog[1024] = {0};
    int32_t iLength = 0;
    gl->GetProgramInfoLog(uProgram, static_cast<int32_t>(sizeof(acLog)), &iLength, acLog);
    acLog[sizeof(acLog) - 1] = 0;
    *pLog = acLog;
  }
  gl->DeleteProgram(uProgram);
  return 0;
}
