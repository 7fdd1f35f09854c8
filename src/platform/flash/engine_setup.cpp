#include "platform/flash/engine_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineUrlScheme>

namespace flash {

void PrepareEngineProcess() {
  QWebEngineUrlScheme scheme(kContentScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);

  // The engine page reaches nothing but our scheme. WebRTC makes connections of its own, where
  // no request interceptor sees them, even from a frame a script makes and so before any
  // script of ours could take it away. Under this policy it sends no UDP at all (no STUN);
  // and no address resolves, by name or by number, so its TCP (TURN) reaches nothing and no
  // host name is ever looked up. Ours come last, so they win over any given before.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags +=
      " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
      " --host-resolver-rules=\"MAP * ~NOTFOUND\"";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());

  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Without a GPU, Qt draws the web view through software OpenGL, which costs about three
  // times the idle CPU of the software scene graph.
  if (!QFileInfo::exists("/dev/dri") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
    qputenv("QT_QUICK_BACKEND", "software");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString EngineFolder() {
  const QString overridden = qEnvironmentVariable("VORN_ENGINE_DIR");
  if (!overridden.isEmpty()) return QDir(overridden).absolutePath();
  return QDir(QCoreApplication::applicationDirPath()).filePath("engine");
}

std::optional<EngineManifest> ReadEngineManifest(const QString& folder, QString* error) {
  auto fail = [error](const QString& why) -> std::optional<EngineManifest> {
    if (error) *error = why;
    return std::nullopt;
  };
  const QDir dir(folder);
  QFile file(dir.filePath("manifest.json"));
  if (!file.open(QIODevice::ReadOnly)) return fail("no engine manifest in " + folder);
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
  if (!doc.isObject()) return fail("engine manifest unreadable: " + parse.errorString());
  const QJsonObject object = doc.object();
  EngineManifest manifest{object.value("engine").toString(),
                          object.value("engineVersion").toString(),
                          object.value("flashVersion").toString()};
  if (manifest.flashVersion.split('.').size() != 4)
    return fail("engine manifest has no four-part flashVersion");
  for (const char* needed : {"player.html", "bridge.js", "ruffle/ruffle.js"}) {
    if (!QFileInfo::exists(dir.filePath(needed)))
      return fail(QString("engine file missing: ") + dir.filePath(needed));
  }
  return manifest;
}

}  // namespace flash
