// Writes the two crash texts to one save, one after the other, until it is killed.
//   storage_crash_writer SAVE_FOLDER FILE_NAME
// Writes one byte to stdout just before the first write, so the test can time its kill.
#include <unistd.h>

#include <QString>
#include <cstdio>

#include "crash_texts.h"
#include "storage/save_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: storage_crash_writer SAVE_FOLDER FILE_NAME\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  const QString texts[] = {CrashText(0), CrashText(1)};
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 2;
  for (int i = 0;; i ^= 1) {
    QString error;
    if (!storage::WriteSaveFile(folder, name, texts[i], &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
  }
}
