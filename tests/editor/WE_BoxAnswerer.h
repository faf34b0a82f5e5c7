// Answers the modal message boxes of an editor test: every box that opens
// is answered with the button of the role (else its first button), and its
// text is kept.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

namespace wetest {

// Answers every modal box that opens with the button of the role, and
// keeps each box's text.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(QMessageBox::StandardButton eAnswer = QMessageBox::Ok) : m_eAnswer(eAnswer) {
    m_Timer.setInterval(5);
    QObject::connect(&m_Timer, &QTimer::timeout, [this]() {
      auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!pBox) return;
      m_Texts.push_back(pBox->text().toStdString());
      QAbstractButton* pButton = pBox->button(m_eAnswer);
      if (!pButton) pButton = pBox->buttons().value(0);
      pButton->click();
    });
    m_Timer.start();
  }
  const std::vector<std::string>& Texts() const { return m_Texts; }
  bool Saw(const std::string& strText) const {
    for (const std::string& s : m_Texts)
      if (s.find(strText) != std::string::npos) return true;
    return false;
  }

 private:
  QMessageBox::StandardButton m_eAnswer;
  QTimer m_Timer;
  std::vector<std::string> m_Texts;
};

}  // namespace wetest
