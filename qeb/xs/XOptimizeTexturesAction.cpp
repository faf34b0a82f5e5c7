/*
 * Describes the texture optimiser to the run-time class system and gives it a creation function,
 * so it can be made by class id like other actions. There is no method table here, unlike in the
 * attribute optimiser.
 */
#include "qeb/xs/XOptimizeTexturesAction.h"

#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XOptimizeTexturesActionInfo = {"XOptimizeTexturesAction",
                                                           0,
                                                           sizeof(XOptimizeTexturesAction),
                                                           &CLSID_XOptimizeTexturesAction,
                                                           &g_XSUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
// The info block above supplies the name, size and class id; the parent class named is XAction.
XActionClass XOptimizeTexturesAction::c_class(&s_XOptimizeTexturesActionInfo, &XAction::c_class,
                                              &XActionCreate<XOptimizeTexturesAction>, kCategoryAction,
                                              &XActionClass::RegisterActionClass);
