/*
 * Builds the whole help window in its constructor: a picture label, a link label and a Close
 * button stacked in one vertical layout. The link's address comes from NotesUrl, which joins the
 * host and page constants. Closing runs from the button box's signals into the dialog's own accept
 * and reject, so nothing has to be read back afterwards.
 */
#include "editor/WE_HelpDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/QtShell_Resources.h"

namespace {
// The maker's web site. Reserved for examples until the notes page is
// published; only the host changes then.
constexpr const char* kNotesHost = "www.zarns.example";
constexpr const char* kNotesPage = "/games/zarns-pqx-world-editor-notes";
}  // namespace

QString WE_HelpDialog::NotesUrl() {
  return QStringLiteral("https://%1%2").arg(QLatin1String(kNotesHost), QLatin1String(kNotesPage));
}

WE_HelpDialog::WE_HelpDialog(QWidget* pParent) : QDialog(pParent) {
  // The picture below is named by its resource path, which resolves only once the resources are
  // registered.
  QtShell_Resources::EnsureRegistered();

  setObjectName(QStringLiteral("WE_HelpDialog"));
  resize(571, 381);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHorizontalStretch(0);
  policy.setVerticalStretch(0);
  setSizePolicy(policy);
  setMinimumSize(QSize(571, 100));
  setModal(true);

  auto* pLayout = new QVBoxLayout(this);
  pLayout->setObjectName(QStringLiteral("verticalLayout"));

  auto* pLabel = new QLabel(this);
  pLabel->setObjectName(QStringLiteral("label"));
  pLabel->setAlignment(Qt::AlignCenter);
  pLabel->setTextFormat(Qt::RichText);
  // The path is put in after tr, so the text looked up for translation stays constant and keeps
  // its %1.
  pLabel->setText(tr("<html><head/><body><p align=\"center\">Zarns P.Q.X Editor Help</p>"
                     "<p align=\"center\"><img src=\"%1\"/></p></body></html>")
                      .arg(QLatin1String(QtShell_Resources::kHelpImagePath)));
  pLayout->addWidget(pLabel);

  auto* pLink = new QLabel(this);
  pLink->setObjectName(QStringLiteral("label_2"));
  pLink->setSizePolicy(policy);
  pLink->setAlignment(Qt::AlignCenter);
  // With this set the label opens a clicked link itself; otherwise it would only emit
  // linkActivated, which is not connected here.
  pLink->setOpenExternalLinks(true);
  pLink->setTextFormat(Qt::RichText);
  // One arg call replaces both %1 marks, so the link's target and its visible text are the same
  // address.
  pLink->setText(tr("<html><head/><body><p><a href=\"%1\">%1</a></p></body></html>").arg(NotesUrl()));
  pLayout->addWidget(pLink);

  auto* pButtons = new QDialogButtonBox(this);
  pButtons->setObjectName(QStringLiteral("buttonBox"));
  pButtons->setOrientation(Qt::Horizontal);
  pButtons->setStandardButtons(QDialogButtonBox::Close);
  pLayout->addWidget(pButtons);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Close has the reject role, so pressing it arrives here as rejected.
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  setWindowTitle(tr("Help"));
  QMetaObject::connectSlotsByName(this);
  // No "?" button in the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}
