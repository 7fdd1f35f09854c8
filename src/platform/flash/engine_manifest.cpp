/*
 * Finds the engine folder and checks it before any page loads. ReadEngineManifest parses
 * manifest.json in that folder and requires a flashVersion of four dot-separated parts. It also
 * requires the three files the page loads. It stops at the first problem and gives it to the
 * optional error.
 */
#include "platform/flash/engine_manifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace flash {

QString EngineFolder() {
  const QString overridden = qEnvironmentVariable("VORN_ENGINE_DIR");
  // A relative override is resolved against the current working directory at the time of this
  // call.
  if (!overridden.isEmpty()) return QDir(overridden).absolutePath();
  return QDir(QCoreApplication::applicationDirPath()).filePath("engine");
}

std::optional<EngineManifest> ReadEngineManifest(const QString& folder, vorn::Error* error) {
  auto fail = [error](const QString& why) -> std::optional<EngineManifest> {
    vorn::Error::Set(error, why);
    return std::nullopt;
  };
  const QDir dir(folder);
  QFile file(dir.filePath("manifest.json"));
  if (!file.open(QIODevice::ReadOnly)) return fail("no engine manifest in " + folder);
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
  // A top-level array also lands here even though it parsed; errorString() then reports that no
  // error occurred.
  if (!doc.isObject()) return fail("engine manifest unreadable: " + parse.errorString());
  const QJsonObject object = doc.object();
  EngineManifest manifest{object.value("engine").toString(),
                          object.value("engineVersion").toString(),
                          object.value("flashVersion").toString()};
  // Only the number of parts is checked, not that they are numbers: "a.b.c.d" passes and "1.2.3"
  // fails.
  if (manifest.flashVersion.split('.').size() != 4)
    return fail("engine manifest has no four-part flashVersion");
  for (const char* needed : {"player.html", "bridge.js", "ruffle/ruffle.js"}) {
    if (!QFileInfo::exists(dir.filePath(needed)))
      return fail(QString("engine file missing: ") + dir.filePath(needed));
  }
  return manifest;
}

}  // namespace flash
