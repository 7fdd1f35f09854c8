#include "platform/flash/engine_setup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWebEngineUrlScheme>

#include "platform/os/process.h"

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

  if (os::RunsAsSuperUser()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Without a GPU, Qt draws the web view through software OpenGL, which costs about three
  // times the idle CPU of the software scene graph.
  if (!QFileInfo::exists("/dev/dri") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
    qputenv("QT_QUICK_BACKEND", "software");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace flash
