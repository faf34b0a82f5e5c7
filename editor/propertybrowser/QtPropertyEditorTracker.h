// The open editors of a factory, by row: a factory keeps them up to date
// when its manager changes a row, and forgets an editor when it is
// destroyed or its row goes away (an editor being let go later never
// writes into a row that is gone).
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QWidget>

class QtProperty;

class QtPropertyEditorTracker {
 public:
  // Records the editor of the row; pOwner is the factory, which outlives
  // the tracker's connections.
  void Add(QObject* pOwner, QtProperty* pProperty, QWidget* pEditor) {
    QObject* pObject = pEditor;
    m_Editors[pProperty].append({pObject, pEditor});
    m_Rows.insert(pObject, pProperty);
    QObject::connect(pEditor, &QObject::destroyed, pOwner, [this](QObject* pGone) { Forget(pGone); });
  }
  // The row of an editor, null when it has none (any more).
  QtProperty* RowOf(QObject* pEditor) const { return m_Rows.value(pEditor); }
  QList<QWidget*> EditorsOf(const QtProperty* pProperty) const {
    QList<QWidget*> editors;
    for (const auto& entry : m_Editors.value(const_cast<QtProperty*>(pProperty))) editors.append(entry.second);
    return editors;
  }
  void RowDestroyed(QtProperty* pProperty) {
    for (const auto& entry : m_Editors.take(pProperty)) m_Rows.remove(entry.first);
  }

 private:
  // Only the address of a destroyed editor is used.
  void Forget(QObject* pGone) {
    QtProperty* pProperty = m_Rows.take(pGone);
    auto it = m_Editors.find(pProperty);
    if (it == m_Editors.end()) return;
    for (int i = it->size() - 1; i >= 0; --i) {
      if (it->at(i).first == pGone) it->removeAt(i);
    }
    if (it->isEmpty()) m_Editors.erase(it);
  }

  QHash<QtProperty*, QList<QPair<QObject*, QWidget*>>> m_Editors;
  QHash<QObject*, QtProperty*> m_Rows;
};
