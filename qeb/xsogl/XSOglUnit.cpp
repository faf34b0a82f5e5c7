/*
 * Defines the two engine units and hands the class descriptors of the OpenGL layer to
 * QebClassManager. QebOglRegisterClasses takes the OpenGL objects and then the draw methods. The
 * render manager has a function of its own, so a caller can register either set without the other,
 * and needs both calls to have both.
 */
#include "qeb/xsogl/XSOglUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglRenderSurface.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XOglWindow.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XSOglUnit, "XSOgl", UNITID_XSOgl, 1);
QEB_DEFINE_AUTOINIT_UNIT(g_XRenderUnit, "XRender", UNITID_XRender, 1);

// XOglApiResource is made only by the resource manager, never by class id.
void QebOglRegisterClasses() {
  QebClassManager::RegisterClass(&XOglApiResourceManager::c_class);
  QebClassManager::RegisterClass(&XOglScreen::c_class);
  QebClassManager::RegisterClass(&XOglRenderSurface::c_class);
  QebClassManager::RegisterClass(&XOglWindow::c_class);
  QebClassManager::RegisterClass(&XOglContext::c_class);
  QebClassManager::RegisterClass(&XOglDrawAction::c_class);
  XOgl_RegisterDrawMethods();
}
void QebOglRenderManagerRegisterClasses() { QebClassManager::RegisterClass(&XOpenGLRenderManager::c_class); }
