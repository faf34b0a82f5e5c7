/*
 * Hands the row's manager on to the QtProperty base.
 */
#include "editor/propertybrowser/QtButtonProperty.h"

#include "editor/propertybrowser/QtButtonPropertyManager.h"

QtButtonProperty::QtButtonProperty(QtButtonPropertyManager* pManager) : QtProperty(pManager) {}
