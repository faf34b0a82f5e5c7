/*
 * Lays out a label and a button for one row and passes a click through buttonClicked to
 * RequestEdit on the manager.
 */
#include "editor/propertybrowser/QtCustomButtonEditWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

#include "editor/propertybrowser/QtButtonPropertyManager.h"

QtCustomButtonEditWidget::QtCustomButtonEditWidget(QWidget* pParent, QtButtonPropertyManager* pManager)
    : QWidget(pParent), m_pLabel(new QLabel(this)), m_pButton(new QToolButton(this)), m_pManager(pManager) {
  auto* pLayout = new QHBoxLayout(this);
  pLayout->setSpacing(0);
  // The margin sits on the leading side only.
  if (QApplication::layoutDirection() == Qt::LeftToRight) {
    pLayout->setContentsMargins(4, 0, 0, 0);
  } else {
    pLayout->setContentsMargins(0, 0, 4, 0);
  }
  pLayout->addWidget(m_pLabel);
  // The expanding spacer takes the spare width and pushes the button to the far edge.
  pLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Ignored));
  pLayout->addWidget(m_pButton);
  // The ignored height lets the button follow the row instead of making it taller.
  m_pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  m_pButton->setFixedWidth(20);
  m_pButton->setText(tr("..."));
  connect(m_pButton, SIGNAL(clicked()), this, SLOT(buttonClicked()));
  // Focus given to the editor goes to the button, so the keyboard can press it.
  setFocusProxy(m_pButton);
  setFocusPolicy(m_pButton->focusPolicy());
}

void QtCustomButtonEditWidget::setValue(const QVariant& rValue) {
  const QString text = rValue.toString();
  // Setting only changed text avoids needless label updates.
  if (m_pLabel->text() != text) m_pLabel->setText(text);
}

void QtCustomButtonEditWidget::buttonClicked() {
  if (m_pManager) m_pManager->RequestEdit();
}

void QtCustomButtonEditWidget::paintEvent(QPaintEvent*) {
  // A plain QWidget subclass must draw PE_Widget itself for a style sheet background to appear.
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
