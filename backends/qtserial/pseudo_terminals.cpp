/*
 * Finds the all-digit entries of a pseudo-terminal folder that are neither the caller's own
 * terminals nor paths listed in MV4700_COM_PORTS. All paths are compared in canonical form, so a
 * symlinked name matches its target. ownTerminals supplies the caller's terminals from the
 * standard streams.
 */
#include "backends/qtserial/pseudo_terminals.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "backends/qtserial/com_slots.h"
#include "link/path_order.h"

namespace mv4700 {

namespace {

bool allDigits(const QString& name) {
  return !name.isEmpty() &&
         std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
}

QString canonical(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  // A path that does not resolve, such as a missing file, is kept as given so it can still be
  // compared.
  return target.isEmpty() ? path : target;
}

}  // namespace

QStringList unsearchedPseudoTerminals(const QStringList& own, const QString& folder) {
  QStringList skipped;
  for (const QString& path : own) skipped << canonical(path);
  // Slots named in MV4700_COM_PORTS are searched, pseudo-terminals too.
  const std::optional<QString> listed = listedComPorts();
  // Without the variable, no slot is added and the loop ends at once.
  for (int slot = 1; listed && slot <= kComSlots; ++slot) {
    const QString path = comSlotPath(slot, listed, {});
    if (!path.isEmpty()) skipped << canonical(path);
  }

  QStringList found;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    const QString path = canonical(dir.filePath(name));
    // Entries whose names are not all digits are passed over.
    if (allDigits(name) && !skipped.contains(path)) found << path;
  }
  std::sort(found.begin(), found.end(), numberedPathLess);
  return found;
}

QStringList ownTerminals() {
  QStringList terminals;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // ttyname gives null for a stream that is not a terminal, so that stream is left out.
    if (const char* name = ::ttyname(fd)) terminals << QString::fromLocal8Bit(name);
  }
  return terminals;
}

}  // namespace mv4700
