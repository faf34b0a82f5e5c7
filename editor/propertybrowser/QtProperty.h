// One row of a property sheet: a name, a tool tip, the rows below it and
// the manager that made it and knows its value. Rows are made and owned by
// their manager; deleting a row takes it out of every row and sheet that
// shows it.
#pragma once

#include <QList>
#include <QString>

class QtAbstractPropertyManager;

class QtProperty {
 public:
  virtual ~QtProperty();
  QtProperty(const QtProperty&) = delete;
  QtProperty& operator=(const QtProperty&) = delete;

  QtAbstractPropertyManager* propertyManager() const { return m_pManager; }
  const QString& propertyName() const { return m_Name; }
  void setPropertyName(const QString& name);
  const QString& toolTip() const { return m_ToolTip; }
  void setToolTip(const QString& text);
  // The value as the manager shows it.
  QString valueText() const;

  const QList<QtProperty*>& subProperties() const { return m_Children; }
  const QList<QtProperty*>& parentProperties() const { return m_Parents; }
  // Appends a row below this one (a row is below another at most once; a
  // row is never below itself or one of its own rows).
  void addSubProperty(QtProperty* pProperty);
  // Inserts after pAfter (null: first).
  void insertSubProperty(QtProperty* pProperty, QtProperty* pAfter);
  void removeSubProperty(QtProperty* pProperty);

 protected:
  explicit QtProperty(QtAbstractPropertyManager* pManager) : m_pManager(pManager) {}
  // Tells the manager's sheets that this row changed.
  void propertyChanged();

 private:
  friend class QtAbstractPropertyManager;
  bool IsBelow(const QtProperty* pOther) const;

  QtAbstractPropertyManager* m_pManager;
  QString m_Name;
  QString m_ToolTip;
  QList<QtProperty*> m_Children;
  QList<QtProperty*> m_Parents;
};
