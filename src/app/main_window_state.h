#pragma once

#include <QString>
#include <cstdint>

namespace app {

/// Everything the main window knows, in one place. Every part of the window uses these names.
struct MainWindowState {
  QString saveFolder;          // ends with "/"
  bool closeAllowed = false;   // the window may close without asking the movie
  bool exitRequested = false;  // the movie has been asked to exit
  bool closing = false;        // nothing is sent to the movie any more
  bool shown = false;          // the first-show work is done
  bool engineStopped = false;  // the movie failed and has not been started again
  bool fullScreenPreference = false;
  bool fullScreenState = false;
  bool windowDoesNotFit = false;
  std::uint16_t savedDesktopWidth = 0;
  std::uint16_t savedDesktopHeight = 0;
  int windowedWidth = 1366;
  int windowedHeight = 768;
  int fullScreenWidth = 1366;
  int fullScreenHeight = 768;
  int savedWindowLeft = 0;
  int savedWindowTop = 0;
  int screenDotsPerInch = 96;
  bool escapeArmed = true;
  bool minimisePauseLatch = false;
  QString surveyAddress;  // set by the movie; opened at exit
};

}  // namespace app
