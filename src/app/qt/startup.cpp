#include "app/qt/startup.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "app/qt/flash_check.h"
#include "app/qt/tfrmflashwarning.h"
#include "platform/desktop/browser.h"
#include "platform/flash/engine_manifest.h"

namespace app {

namespace {

void OpenAddress(const QString& address) { desktop::OpenInBrowser(address); }

void ShowFlashWarning(const Config& config) {
  TfrmFlashWarning dialog;
  dialog.lbText->setText(config.flashWarning);
  dialog.SetDownloadLink(config.flashLink, OpenAddress);
  dialog.btnCancel->show();
  // An empty link opens nothing: there is no address to go to.
  if (dialog.exec() == QDialog::Accepted) OpenAddress(config.flashLink);
}

}  // namespace

StartupOutcome RunStartup(const QStringList& arguments) {
  StartupOutcome outcome;
  outcome.values = ReadStartupValues(arguments, LoadConfig(QCoreApplication::applicationDirPath()));
  outcome.playerControl = std::make_unique<flashhost::TFlashPlayerControl>();

  QString reason;
  outcome.flashUsable = CheckFlash(flash::EngineFolder(), &reason);
  if (!outcome.flashUsable) {
    std::fprintf(stderr, "vorn: Flash engine not usable: %s\n", qPrintable(reason));
    std::fflush(stderr);
    ShowFlashWarning(outcome.values.config);
  }
  return outcome;
}

}  // namespace app
