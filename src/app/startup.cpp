#include "app/startup.h"

#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "app/config_file.h"
#include "app/flash_check.h"
#include "app/tfrmflashwarning.h"
#include "platform/desktop/browser.h"
#include "platform/flash/engine_manifest.h"

namespace app {

namespace {

void OpenAddress(const QString& address) { desktop::OpenInBrowser(address); }

void ShowFlashWarning(const ConfigFile& config) {
  // The link may be written as a Windows network path; browsers want forward slashes.
  QString link = config.Value(u"FlashLink");
  link.replace(u'\\', u'/');

  TfrmFlashWarning dialog;
  dialog.lbText->setText(config.Value(u"FlashWarning"));
  dialog.SetDownloadLink(link, OpenAddress);
  dialog.btnCancel->show();
  // An empty link opens nothing: there is no address to go to.
  if (dialog.exec() == QDialog::Accepted) OpenAddress(link);
}

}  // namespace

StartupOutcome RunStartup(const QStringList& arguments) {
  const ConfigFile config = ConfigFile::Load(ConfigFilePath());
  StartupOutcome outcome;
  outcome.values = ReadStartupValues(arguments, config);
  outcome.playerControl = std::make_unique<flashhost::TFlashPlayerControl>();

  QString reason;
  outcome.flashUsable = CheckFlash(flash::EngineFolder(), &reason);
  if (!outcome.flashUsable) {
    std::fprintf(stderr, "vorn: Flash engine not usable: %s\n", qPrintable(reason));
    std::fflush(stderr);
    ShowFlashWarning(config);
  }
  return outcome;
}

}  // namespace app
