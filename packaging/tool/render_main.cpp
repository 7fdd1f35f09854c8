// Makes one file from a template and the game definition, at build time:
//   game_definition_render GAME_DEFINITION TEMPLATE OUTPUT APP_ID
// A template named *.desktop.in becomes a desktop entry; any other, an XML file.
#include <QFile>
#include <cstdio>

#include "game_definition.h"

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives nothing, so main reports the
// definition and the template with one message.
std::optional<QByteArray> Read(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Prints to standard error under the tool's name and gives exit status 1, so main can return the
// result directly and the build step fails.
int Fail(const QString& message) {
  std::fprintf(stderr, "game_definition_render: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: GAME_DEFINITION TEMPLATE OUTPUT APP_ID");
  const auto definitionXml = Read(argv[1]);
  const auto templateText = Read(argv[2]);
  if (!definitionXml || !templateText) return Fail("cannot read the game definition or template");
  vorn::Error error;
  const auto definition = packaging::ReadGameDefinition(*definitionXml, &error);
  if (!definition) return Fail(QString::fromLocal8Bit(argv[1]) + ": " + error.message());
  // The template's file name picks the escaping. "x.desktop.in" gets desktop-entry escaping, while
  // "x.metainfo.xml.in" gets XML escaping.
  const auto escaping = QString::fromLocal8Bit(argv[2]).endsWith(".desktop.in")
                            ? packaging::Escaping::DesktopEntry
                            : packaging::Escaping::Xml;
  const auto out = packaging::RenderTemplate(QString::fromUtf8(*templateText), *definition,
                                             QString::fromLocal8Bit(argv[4]), escaping, &error);
  if (!out) return Fail(QString::fromLocal8Bit(argv[2]) + ": " + error.message());
  QFile file(QString::fromLocal8Bit(argv[3]));
  // Truncate keeps a shorter output from inheriting the tail of an older file. A failed open,
  // write or flush all end in the same error.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out->toUtf8()) < 0 ||
      !file.flush())
    return Fail("cannot write " + QString::fromLocal8Bit(argv[3]));
  return 0;
}
