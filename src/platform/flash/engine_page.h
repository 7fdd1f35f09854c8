#pragma once

#include <QWebEnginePage>
#include <functional>

namespace flash {

/// The web page that hosts the engine. Its one job beyond a plain page: the page script
/// talks to us synchronously through window.prompt, which Qt hands to javaScriptPrompt while
/// the page waits. No dialog ever opens.
class EnginePage final : public QWebEnginePage {
  Q_OBJECT
 public:
  /// Answers one prompt of the page script: `kind` says what it carries, `payload` the JSON.
  using PromptHandler = std::function<QString(const QString& kind, const QString& payload)>;

  EnginePage(QWebEngineProfile* profile, QObject* parent);

  void setPromptHandler(PromptHandler handler) { m_promptHandler = std::move(handler); }

 protected:
  bool javaScriptPrompt(const QUrl& origin, const QString& kind, const QString& payload,
                        QString* result) override;
  void javaScriptAlert(const QUrl& origin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;

 private:
  PromptHandler m_promptHandler;
  bool m_logConsole = false;
};

}  // namespace flash
