#include "game/registry/QebRegisterAllModules.h"

#include "game/app/GameClassRegistry.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebhelp/QebHelpUnit.h"
#include "qeb/stream/XXmlUnit.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/XBaseUnit.h"
#include "qeb/xctr/XCtrUnit.h"
#include "qeb/xinput/QebInputUnit.h"
#include "qeb/xmath/XMathUnit.h"
#include "qeb/xnet/XNetUnit.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "qeb/xsound/XSoundUnit.h"
#include "qeb/xutil/XUtilUnit.h"

namespace {

// The records of the game classes that live outside the game application
// library. Add a class's record here when its library joins the program; its
// place among the game's records comes from the game's own order.
QebClass* const kOtherGameRecords[] = {
    &ZarnMan::c_class,
    &BaseZarnPlacerLogic::c_class,
    &TeamLogic::c_class,
    &PadInteractionMan::c_class,
};

void RegisterGameClasses() { GameRegisterClasses(kOtherGameRecords); }

// In the program's order. Units whose library is not part of the program yet
// have no routine; they keep their place so that adding one is a one-line
// change.
constexpr QebModuleRegistration kRegistrations[] = {
    {"XApp", &QebAppRegisterClasses},
    {"XBase", &QebCoreRegisterClasses},
    {"XCtr", &QebContainerRegisterClasses},
    {"QebInput", &QebInputRegisterClasses},
    {"XUtil", &QebDevServerRegisterClasses},
    {"XMath", &QebMathRegisterClasses},
    {"QebHelp", &QebAppBaseRegisterClasses},
    {"XRender", &QebOglRenderManagerRegisterClasses},
    {"Xrm", &QebResourceRegisterClasses},
    {"XS", &QebSceneRegisterClasses},
    {"XSAnim", nullptr},
    {"XSAux", nullptr},
    {"XSound", &QebAudioRegisterClasses},
    {"XCrypt", nullptr},
    {"XXml", &QebXmlRegisterClasses},
    {"XZip", &QebZipRegisterClasses},
    {"XSOgl", &QebOglRegisterClasses},
    {"XNet", &QebNetRegisterClasses},
    {"Game", &RegisterGameClasses},
    {"XMovie", &QebMovieRegisterClasses},
    {"XAnalytics", &QebAnalyticsRegisterClasses},
    {"XSPx", nullptr},
    {"XWad", nullptr},
};

bool s_bRegistered = false;

}  // namespace

void QebRegisterAllModules() {
  if (s_bRegistered) return;
  s_bRegistered = true;
  for (const QebModuleRegistration& step : kRegistrations)
    if (step.pfnRegisterClasses != nullptr) step.pfnRegisterClasses();
}

std::span<const QebModuleRegistration> QebGetModuleRegistrations() { return kRegistrations; }
