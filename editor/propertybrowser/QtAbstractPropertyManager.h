// The maker and keeper of a kind of row: it creates the rows, holds their
// values and tells the sheets when a row changed, was put under another
// or went away. Clearing the manager deletes every row it made.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QtProperty;

class QtAbstractPropertyManager : public QObject {
  Q_OBJECT

 public:
  explicit QtAbstractPropertyManager(QObject* pParent = nullptr);
  ~QtAbstractPropertyManager() override;

  const QSet<QtProperty*>& properties() const { return m_Properties; }
  // Deletes every row (each leaves every sheet that shows it).
  void clear();
  // A new row of this manager's kind with the name.
  QtProperty* addProperty(const QString& name = QString());

  virtual QString valueText(const QtProperty* pProperty) const;

 signals:
  void propertyInserted(QtProperty* pProperty, QtProperty* pParent, QtProperty* pAfter);
  void propertyChanged(QtProperty* pProperty);
  void propertyRemoved(QtProperty* pProperty, QtProperty* pParent);
  void propertyDestroyed(QtProperty* pProperty);

 protected:
  virtual void initializeProperty(QtProperty* pProperty) = 0;
  // The manager's data of a row about to be deleted.
  virtual void uninitializeProperty(QtProperty* pProperty);
  virtual QtProperty* createProperty();

 private:
  friend class QtProperty;
  void NotifyInserted(QtProperty* pProperty, QtProperty* pParent, QtProperty* pAfter) {
    emit propertyInserted(pProperty, pParent, pAfter);
  }
  void NotifyChanged(QtProperty* pProperty) { emit propertyChanged(pProperty); }
  void NotifyRemoved(QtProperty* pProperty, QtProperty* pParent) { emit propertyRemoved(pProperty, pParent); }
  void NotifyDestroyed(QtProperty* pProperty);

  QSet<QtProperty*> m_Properties;
};
