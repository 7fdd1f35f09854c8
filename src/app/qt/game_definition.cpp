/*
 * Copies the game definition XML, embedded as a Qt resource, byte for byte to standard output, and
 * returns 1 when the resource is missing or the write or flush falls short.
 */
#include "app/qt/game_definition.h"

#include <QFile>
#include <cstdio>

namespace app {

int PrintGameDefinition() {
  QFile definition(QStringLiteral(":/__GDF_XML"));
  if (!definition.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "vorn: the program carries no game definition\n");
    return 1;
  }
  const QByteArray xml = definition.readAll();
  const bool written =
      std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout) == size_t(xml.size()) &&
      std::fflush(stdout) == 0;
  return written ? 0 : 1;
}

}  // namespace app
