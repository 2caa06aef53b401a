#include "app/application.h"

#include <QApplication>

#include "seams/program_name.h"

namespace mv4700 {

void configureApplication() {
  // No display name: Qt would append it to every window caption.
  QApplication::setApplicationName(QString::fromUtf8(kProgramName.data(), kProgramName.size()));
  QApplication::setApplicationVersion(QStringLiteral("2.0"));
  // Lets the desktop match the window to its launcher entry and icon.
  QApplication::setDesktopFileName(QStringLiteral("com.mirevantis.Mv4700Tool"));
  QApplication::setQuitOnLastWindowClosed(true);
}

}  // namespace mv4700
