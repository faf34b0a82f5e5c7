/*
 * Defines the factory base's destructor, which adds no cleanup itself.
 */
#include "editor/propertybrowser/QtAbstractEditorFactoryBase.h"

QtAbstractEditorFactoryBase::~QtAbstractEditorFactoryBase() = default;
