#include "editor/propertybrowser/QtVariantEditorFactory.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

QtVariantEditorFactory::QtVariantEditorFactory(QObject* pParent) : QtAbstractEditorFactory(pParent) {}

QtVariantEditorFactory::~QtVariantEditorFactory() = default;

void QtVariantEditorFactory::connectPropertyManager(QtVariantPropertyManager* pManager) {
  connect(pManager, &QtVariantPropertyManager::valueChanged, this,
          [this, pManager](QtProperty* pProperty, const QVariant&) { UpdateEditors(pManager, pProperty); });
  connect(pManager, &QtVariantPropertyManager::attributeChanged, this,
          [this, pManager](QtProperty* pProperty, const QString&, const QVariant&) { UpdateEditors(pManager, pProperty); });
  connect(pManager, &QtAbstractPropertyManager::propertyDestroyed, this,
          [this](QtProperty* pProperty) { m_Editors.RowDestroyed(pProperty); });
}

void QtVariantEditorFactory::disconnectPropertyManager(QtVariantPropertyManager* pManager) {
  disconnect(pManager, nullptr, this, nullptr);
}

QWidget* QtVariantEditorFactory::createEditor(QtVariantPropertyManager* pManager, QtProperty* pProperty,
                                              QWidget* pParent) {
  QWidget* pEditor = nullptr;
  switch (pManager->propertyType(pProperty)) {
    case QVariant::Bool: {
      auto* pBox = new QCheckBox(pParent);
      connect(pBox, &QCheckBox::toggled, this, [this, pBox](bool bOn) { EditorValueChanged(pBox, bOn); });
      pEditor = pBox;
      break;
    }
    case QVariant::Int: {
      if (pManager->attributeValue(pProperty, QStringLiteral("readOnly")).toBool()) return nullptr;
      auto* pBox = new QSpinBox(pParent);
      // A typed number is one edit, taken on Return or when the editor
      // loses the focus, not one per key.
      pBox->setKeyboardTracking(false);
      connect(pBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
              [this, pBox](int iValue) { EditorValueChanged(pBox, iValue); });
      pEditor = pBox;
      break;
    }
    case QVariant::Double: {
      auto* pBox = new QDoubleSpinBox(pParent);
      pBox->setKeyboardTracking(false);
      connect(pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
              [this, pBox](double dValue) { EditorValueChanged(pBox, dValue); });
      pEditor = pBox;
      break;
    }
    case QVariant::String: {
      if (pManager->attributeValue(pProperty, QStringLiteral("readOnly")).toBool()) return nullptr;
      auto* pEdit = new QLineEdit(pParent);
      // A typed text is one edit, as a typed number is: taken on Return or
      // when the editor loses the focus, and only when it differs from the
      // row's value (Return and the focus loss after it make one edit).
      connect(pEdit, &QLineEdit::editingFinished, this, [this, pEdit] {
        QtProperty* pRow = m_Editors.RowOf(pEdit);
        if (!pRow) return;
        auto* pRowManager = static_cast<QtVariantPropertyManager*>(pRow->propertyManager());
        if (pRowManager->value(pRow).toString() != pEdit->text()) EditorValueChanged(pEdit, pEdit->text());
      });
      pEditor = pEdit;
      break;
    }
    default:
      return nullptr;
  }
  m_Editors.Add(this, pProperty, pEditor);
  UpdateEditors(pManager, pProperty);
  return pEditor;
}

// The editors show the row's value and range without writing back.
// Rows are used only as keys here: a row deleted by an earlier listener of
// the same change has no editors and no value any more.
void QtVariantEditorFactory::UpdateEditors(QtVariantPropertyManager* pManager, QtProperty* pProperty) {
  const QVariant value = pManager->value(pProperty);
  for (QWidget* pEditor : m_Editors.EditorsOf(pProperty)) {
    const QSignalBlocker blocker(pEditor);
    if (auto* pCheck = qobject_cast<QCheckBox*>(pEditor)) {
      pCheck->setChecked(value.toBool());
    } else if (auto* pSpin = qobject_cast<QSpinBox*>(pEditor)) {
      pSpin->setRange(pManager->attributeValue(pProperty, QStringLiteral("minimum")).toInt(),
                      pManager->attributeValue(pProperty, QStringLiteral("maximum")).toInt());
      pSpin->setSingleStep(pManager->attributeValue(pProperty, QStringLiteral("singleStep")).toInt());
      // An equal value leaves the text being typed as it is.
      if (pSpin->value() != value.toInt()) pSpin->setValue(value.toInt());
    } else if (auto* pDouble = qobject_cast<QDoubleSpinBox*>(pEditor)) {
      pDouble->setDecimals(pManager->attributeValue(pProperty, QStringLiteral("decimals")).toInt());
      pDouble->setRange(pManager->attributeValue(pProperty, QStringLiteral("minimum")).toDouble(),
                        pManager->attributeValue(pProperty, QStringLiteral("maximum")).toDouble());
      pDouble->setSingleStep(pManager->attributeValue(pProperty, QStringLiteral("singleStep")).toDouble());
      if (pDouble->value() != value.toDouble()) pDouble->setValue(value.toDouble());
    } else if (auto* pEdit = qobject_cast<QLineEdit*>(pEditor)) {
      if (pEdit->text() != value.toString()) pEdit->setText(value.toString());
    }
  }
}

void QtVariantEditorFactory::EditorValueChanged(QObject* pEditor, const QVariant& value) {
  QtProperty* pProperty = m_Editors.RowOf(pEditor);
  if (!pProperty) return;
  static_cast<QtVariantPropertyManager*>(pProperty->propertyManager())->setValue(pProperty, value);
}
