#include "editor/propertybrowser/QtCustomButtonEditorFactory.h"

#include "editor/propertybrowser/QtButtonProperty.h"
#include "editor/propertybrowser/QtCustomButtonEditWidget.h"

QWidget* QtCustomButtonEditorFactory::createEditor(QtButtonPropertyManager* pManager, QtProperty* pProperty,
                                                   QWidget* pParent) {
  auto* pEditor = new QtCustomButtonEditWidget(pParent, pManager);
  pEditor->setValue(QVariant(static_cast<QtButtonProperty*>(pProperty)->m_valueText));
  return pEditor;
}
