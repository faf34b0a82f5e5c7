// The editor of a button row: the value text at the left, the "..." button
// at the right edge; a click emits editRequested() on the row's manager.
#pragma once

#include <QVariant>
#include <QWidget>

class QLabel;
class QToolButton;
class QtButtonPropertyManager;

class QtCustomButtonEditWidget : public QWidget {
  Q_OBJECT

 public:
  QtCustomButtonEditWidget(QWidget* pParent, QtButtonPropertyManager* pManager);

  QLabel* label() const { return m_pLabel; }
  QToolButton* button() const { return m_pButton; }

 public slots:
  void setValue(const QVariant& rValue);

 protected:
  // Style sheets set on the sheet paint this editor's background too.
  void paintEvent(QPaintEvent* pEvent) override;

 private slots:
  void buttonClicked();

 private:
  QLabel* m_pLabel;
  QToolButton* m_pButton;
  QtButtonPropertyManager* m_pManager;
};
