// Answers the modal dialog a command opens, for the editor's session tests:
// the answer fills and closes the first modal dialog of its type, once.
// With a stuck handler, a modal dialog still open after about 30 seconds
// (another one, or one its answer did not close) is told to it and
// rejected, so that a session goes on instead of waiting for nobody.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace wetest {

template <typename Dialog>
bool AnswerDialog(const std::function<void()>& command, const std::function<void(Dialog&)>& answer,
                  const std::function<void(QWidget&)>& stuck = {}) {
  bool bAnswered = false;
  int iTicks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&]() {
    QWidget* pModal = QApplication::activeModalWidget();
    if (stuck && pModal && ++iTicks > 1500) {
      iTicks = 0;
      stuck(*pModal);
      if (auto* pStuck = qobject_cast<QDialog*>(pModal)) pStuck->reject();
      return;
    }
    auto* pDialog = dynamic_cast<Dialog*>(pModal);
    if (!pDialog || bAnswered) return;
    bAnswered = true;
    answer(*pDialog);
  });
  timer.start();
  command();
  return bAnswered;
}

}  // namespace wetest
