#include "app/qt/startup.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "app/qt/flash_check.h"
#include "app/qt/main_window_widget.h"
#include "app/qt/tfrmflashwarning.h"
#include "common/log.h"
#include "platform/desktop/browser.h"
#include "platform/flash/engine_manifest.h"

namespace app {

namespace {

constexpr vorn::LogChannel kLog{"startup"};

void OpenAddress(const QString& address) { desktop::OpenInBrowser(address); }

void ShowFlashWarning(const Config& config) {
  LogDialog(config.flashWarning);
  TfrmFlashWarning dialog;
  dialog.lbText->setText(config.flashWarning);
  dialog.SetDownloadLink(config.flashLink, OpenAddress);
  dialog.btnCancel->show();
  // An empty link opens nothing: there is no address to go to.
  if (dialog.exec() == QDialog::Accepted) OpenAddress(config.flashLink);
}

}  // namespace

StartupOutcome RunStartup(const QStringList& arguments, flashhost::TContentManager& contentManager,
                          flashhost::TFlashOCXCodeProvider* codeProvider) {
  StartupOutcome outcome;
  outcome.values = ReadStartupValues(arguments, LoadConfig(QCoreApplication::applicationDirPath()));
  // As the component's start-up control always was: given its Flash object, but no parent, so
  // it never shows, and no movie; the engine's page loads only when a movie or a call needs it.
  outcome.playerControl =
      codeProvider
          ? std::make_unique<flashhost::TFlashPlayerControl>(nullptr, *codeProvider, contentManager)
          : std::make_unique<flashhost::TFlashPlayerControl>(nullptr, contentManager);

  vorn::Error error;
  outcome.flashUsable = CheckFlash(flash::EngineFolder(), &error);
  if (!outcome.flashUsable) {
    kLog.Error("the Flash engine is not usable: " + error.message());
    ShowFlashWarning(outcome.values.config);
  }
  return outcome;
}

}  // namespace app
