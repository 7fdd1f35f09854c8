// flashhost-inspect as a studio runs it. Linux only: the test starts the tool through a shell.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pe_sample_module.h"

namespace flashhost {
namespace {

// The tool itself: a line per file, and exit status 0 only when every file was read.
TEST(InspectTool, ReadsEachFileAndFailsWhenOneCannotBeRead) {
  // The process id in the folder name keeps runs in parallel from sharing files or removing each
  // other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("flashhost-inspect-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const test::PeImage image = test::MakeSampleModule(PeKind::Pe32Plus).writer.Build();
  const std::filesystem::path module = folder / "module.dll";
  // The temporary ofstream flushes and closes at the end of this statement, so the module is
  // complete on disk before the tool opens it.
  std::ofstream(module, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.bytes.data()),
             static_cast<std::streamsize>(image.bytes.size()));
  // Starts the tool through the shell with popen and collects all it writes to standard output. It
  // returns the exit code, or -1 when the tool did not exit normally, for example when a signal
  // ended it.
  const auto run = [](const std::string& arguments, std::string* output) {
    FILE* pipe = popen((std::string(VORN_FLASHHOST_INSPECT) + " " + arguments).c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string output;
  EXPECT_EQ(run(module.string(), &output), 0);
  EXPECT_EQ(output.find("{\"file\": \"" + module.string() + "\", \"machine\": \"x86-64\""), 0u)
      << output;
  // One file read gives exactly one newline-terminated line.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);

  output.clear();
  const std::filesystem::path missing = folder / "missing.dll";
  // The missing file sits between two readable ones. The status is 1, yet three lines come out, so
  // the tool goes on past the failure and reports every file.
  EXPECT_EQ(run(module.string() + " " + missing.string() + " " + module.string(), &output), 1);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 3) << output;
  EXPECT_NE(output.find("{\"file\": \"" + missing.string() + "\", \"error\": \"cannot open"),
            std::string::npos)
      << output;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace flashhost
