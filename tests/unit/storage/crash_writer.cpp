// The process the crash tests kill while it replaces a save.
//   storage_crash_writer SAVE_FOLDER FILE_NAME
// Writes the two crash texts to the save, one after the other, until it is killed. Writes one
// byte to stdout just before the first write, so the test can time its kill.
//   storage_crash_writer SAVE_FOLDER FILE_NAME STEP
// Writes the second text once, and kills itself once the replacement has done step number STEP
// (os::ReplaceStep); ends with 3 when it never got there.
#include <signal.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>

#include "crash_texts.h"
#include "platform/os/folder_handle.h"
#include "storage/save_file.h"

namespace {

os::ReplaceStep g_stopAt = os::ReplaceStep::TemporaryCreated;

void StopAt(os::ReplaceStep step) {
  if (step == g_stopAt) ::raise(SIGKILL);
}

bool Write(const QString& folder, const QString& name, const QString& text) {
  vorn::Error error;
  if (storage::WriteSaveFile(folder, name, text, &error)) return true;
  std::fprintf(stderr, "%s\n", qPrintable(error.message()));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: storage_crash_writer SAVE_FOLDER FILE_NAME [STEP]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  if (argc == 4) {
    g_stopAt = static_cast<os::ReplaceStep>(std::atoi(argv[3]));
    os::SetReplaceStepObserver(&StopAt);
    return Write(folder, name, CrashText(1)) ? 3 : 1;
  }
  const QString texts[] = {CrashText(0), CrashText(1)};
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 2;
  for (int i = 0;; i ^= 1) {
    if (!Write(folder, name, texts[i])) return 1;
  }
}
