/*
 * Routes the OK button and a posted accept event through one accept(), which closes the dialog
 * only when Apply returns true.
 */
#include "editor/WE_BaseDialog.h"

#include <QCoreApplication>
#include <QEvent>

#include "shell/QtShell_EventTypes.h"

WE_BaseDialog::WE_BaseDialog(QWidget* pParent) : QDialog(pParent) {
  m_bAcceptScheduled = false;
  // No "?" button in the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void WE_BaseDialog::ScheduleAccept() {
  if (m_bAcceptScheduled) return;
  m_bAcceptScheduled = true;
  const auto type = static_cast<QEvent::Type>(QtShell_EventTypes::GetDialogAcceptEvent());
  // The event queue takes ownership of the event and deletes it.
  QCoreApplication::postEvent(this, new QEvent(type), Qt::NormalEventPriority);
}

void WE_BaseDialog::accept() {
  if (Apply()) QDialog::accept();
}

bool WE_BaseDialog::event(QEvent* pEvent) {
  if (static_cast<int>(pEvent->type()) == QtShell_EventTypes::GetDialogAcceptEvent()) {
    // Cleared first so that Apply may schedule another accept.
    m_bAcceptScheduled = false;
    accept();
  }
  return QDialog::event(pEvent);
}
