// Base of the world editor's modal dialogs. OK runs the dialog's own Apply
// and closes the dialog only when Apply succeeds; ScheduleAccept asks for
// that same accept path to run later from the event loop (once, however
// often it is asked before the event arrives).
//
// The class declares no signals or slots of its own, so a derived dialog's
// meta-object names QDialog as its base.
#pragma once

#include <QDialog>

class QEvent;

class WE_BaseDialog : public QDialog {
 public:
  explicit WE_BaseDialog(QWidget* pParent);

  // Posts one accept event to the dialog unless one is already on its way.
  void ScheduleAccept();
  bool IsAcceptScheduled() const { return m_bAcceptScheduled; }

  // Runs Apply; closes the dialog (Accepted) only when it returns true.
  void accept() override;

 protected:
  bool event(QEvent* pEvent) override;

  // Fills the controls from the editor's current state. The base never
  // calls it: each dialog calls its own at the end of its constructor.
  virtual void Populate() = 0;
  // Validates the input and performs the dialog's effect. True: the dialog
  // is done and may close; false: it stays open (the dialog says why).
  virtual bool Apply() = 0;

  bool m_bAcceptScheduled = false;
};
