#include "shell/QtShell_Resources.h"

#include <QFile>
#include <QIcon>

// The bundle is compiled into the shell library by rcc. Its object file has
// a static registration of its own, but a static library only contributes
// objects that something refers to, so the reference below is what brings
// the bundle (and with it that registration) into every program.
// Q_INIT_RESOURCE must be used outside any namespace.
static void InitShellResourceBundle() { Q_INIT_RESOURCE(QtShell_Resources); }

namespace QtShell_Resources {

bool EnsureRegistered() {
  if (!QFile::exists(QString::fromLatin1(kWindowIconPath))) InitShellResourceBundle();
  return QFile::exists(QString::fromLatin1(kWindowIconPath)) &&
         QFile::exists(QString::fromLatin1(kHelpImagePath));
}

QIcon WindowIcon() {
  EnsureRegistered();
  QIcon icon;
  icon.addFile(QString::fromLatin1(kWindowIconPath), QSize(), QIcon::Normal, QIcon::Off);
  return icon;
}

}  // namespace QtShell_Resources
