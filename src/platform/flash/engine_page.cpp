#include "platform/flash/engine_page.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "common/log.h"
#include "platform/flash/engine_setup.h"

namespace flash {
namespace {

// The page's console: the engine's own errors always, the rest with VORN_ENGINE_LOG=1.
constexpr vorn::LogChannel kLog{"engine"};

}  // namespace

EnginePage::EnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent),
      m_logConsole(!qEnvironmentVariableIsEmpty("VORN_ENGINE_LOG")) {
  QWebEngineSettings* s = settings();
  // Set explicitly: the default reads false, yet Chromium's autoplay policy still blocks the
  // engine's audio until it is written.
  s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);

  // The engine never needs WebRTC, which reaches the network where no request interceptor
  // sees it: it is gone before the page's first script runs. A frame a script makes comes
  // with its own, which the engine process's switches keep from the network (engine_setup).
  QWebEngineScript noPeers;
  noPeers.setName("no-peer-connections");
  noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
  noPeers.setWorldId(QWebEngineScript::MainWorld);
  noPeers.setRunsOnSubFrames(true);
  noPeers.setSourceCode("delete window.RTCPeerConnection; delete window.webkitRTCPeerConnection;");
  scripts().insert(noPeers);
}

bool EnginePage::javaScriptPrompt(const QUrl& origin, const QString& kind, const QString& payload,
                                  QString* result) {
  if (origin.scheme() != kContentScheme || !m_promptHandler) {
    *result = QString();
    return true;
  }
  *result = m_promptHandler(kind, payload);
  return true;
}

void EnginePage::javaScriptAlert(const QUrl&, const QString&) {}

bool EnginePage::javaScriptConfirm(const QUrl&, const QString&) { return false; }

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                          const QString& message, int line, const QString& source) {
  if (!m_logConsole && level != ErrorMessageLevel) return;
  const QString text = QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
  if (level == ErrorMessageLevel)
    kLog.Error(text);
  else
    kLog.Warning(text);
}

}  // namespace flash
