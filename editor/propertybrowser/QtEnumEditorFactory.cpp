#include "editor/propertybrowser/QtEnumEditorFactory.h"

#include <QComboBox>
#include <QSignalBlocker>

QtEnumEditorFactory::QtEnumEditorFactory(QObject* pParent) : QtAbstractEditorFactory(pParent) {}

QtEnumEditorFactory::~QtEnumEditorFactory() = default;

void QtEnumEditorFactory::connectPropertyManager(QtEnumPropertyManager* pManager) {
  connect(pManager, &QtEnumPropertyManager::valueChanged, this,
          [this, pManager](QtProperty* pProperty, int) { UpdateEditors(pManager, pProperty); });
  connect(pManager, &QtEnumPropertyManager::enumNamesChanged, this,
          [this, pManager](QtProperty* pProperty, const QStringList&) { UpdateEditors(pManager, pProperty); });
  connect(pManager, &QtAbstractPropertyManager::propertyDestroyed, this,
          [this](QtProperty* pProperty) { m_Editors.RowDestroyed(pProperty); });
}

void QtEnumEditorFactory::disconnectPropertyManager(QtEnumPropertyManager* pManager) {
  disconnect(pManager, nullptr, this, nullptr);
}

QWidget* QtEnumEditorFactory::createEditor(QtEnumPropertyManager* pManager, QtProperty* pProperty, QWidget* pParent) {
  auto* pBox = new QComboBox(pParent);
  m_Editors.Add(this, pProperty, pBox);
  UpdateEditors(pManager, pProperty);
  connect(pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, pBox](int iIndex) {
    if (QtProperty* pRow = m_Editors.RowOf(pBox)) {
      static_cast<QtEnumPropertyManager*>(pRow->propertyManager())->setValue(pRow, iIndex);
    }
  });
  return pBox;
}

// Rows are used only as keys here: a row deleted by an earlier listener of
// the same change has no editors and no value any more.
void QtEnumEditorFactory::UpdateEditors(QtEnumPropertyManager* pManager, QtProperty* pProperty) {
  const QStringList names = pManager->enumNames(pProperty);
  for (QWidget* pEditor : m_Editors.EditorsOf(pProperty)) {
    auto* pBox = static_cast<QComboBox*>(pEditor);
    const QSignalBlocker blocker(pBox);
    QStringList shown;
    for (int i = 0; i < pBox->count(); ++i) shown.append(pBox->itemText(i));
    if (shown != names) {
      pBox->clear();
      pBox->addItems(names);
    }
    pBox->setCurrentIndex(pManager->value(pProperty));
  }
}
