// A row that carries a push button: it shows its value text and a "..."
// button that asks the sheet's owner to act for the row.
#pragma once

#include <QString>

#include "editor/propertybrowser/QtProperty.h"

class QtButtonPropertyManager;

class QtButtonProperty : public QtProperty {
 public:
  QString m_valueText;

 private:
  friend class QtButtonPropertyManager;
  explicit QtButtonProperty(QtButtonPropertyManager* pManager);
};
