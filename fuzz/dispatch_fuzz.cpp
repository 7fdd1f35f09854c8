// The movie's calls into the host, fuzzed: arbitrary bytes become requests that the main window
// of the headless host gets the way the bridge hands it the movie's calls, as text, though here
// any text at all. The window reads and carries them out against a save folder in a sandbox of
// its own. libFuzzer and the sanitizers catch crashes, undefined behaviour and hangs; after
// every input this target also checks what a request must never do to the disk:
//   - nothing outside the save folder appears, disappears or changes (the sandbox around it is
//     compared with how it looked before any input);
//   - inside the save folder there are only folders and plain files: no link, and no temporary
//     file left over from a replacement;
//   - an address handed to the browser is a web page.
//
// Input: text as fuzz_input.h takes it (UTF-8, or UTF-16 after a byte-order mark). U+001E
// (record separator) splits the text into up to kMaxRequests requests, delivered with 150 ms of
// the window's clock between them. Each input starts from a fresh window and a fresh save
// folder, so a finding replays from its file alone.
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "headless_host.h"
#include "storage/save_name.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kRequestSeparator = u'\x1e';
constexpr int kMaxRequests = 16;
constexpr long long kBetweenRequestsMs = 150;
constexpr long long kAfterLastRequestMs = 6000;  // past the 5 s forced exit after a close

struct EntryFacts {
  mode_t type = 0;
  off_t size = 0;
  ino_t inode = 0;
  long long mtimeNs = 0;

  bool operator==(const EntryFacts&) const = default;
};

using Listing = std::map<std::string, EntryFacts>;

void RemoveSandbox();

// libFuzzer keeps the input; the sandbox goes, since the input alone replays the fault.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "dispatch_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  RemoveSandbox();
  std::abort();
}

// Every entry below `top`, without following links, except what lies inside `skip`. Folder
// times are left out: the save folder is removed and made again inside its parent every input.
Listing List(const fs::path& top, const fs::path& skip) {
  Listing listing;
  std::error_code error;
  fs::recursive_directory_iterator it(top, error), end;
  for (; !error && it != end; it.increment(error)) {
    struct stat facts {};
    if (::lstat(it->path().c_str(), &facts) != 0) Fail("cannot lstat " + it->path().string());
    EntryFacts entry{facts.st_mode & S_IFMT, 0, 0, 0};
    if (!S_ISDIR(facts.st_mode)) {
      entry.size = facts.st_size;
      entry.inode = facts.st_ino;
      entry.mtimeNs = facts.st_mtim.tv_sec * 1'000'000'000LL + facts.st_mtim.tv_nsec;
    }
    listing[fs::relative(it->path(), top).string()] = entry;
    if (it->path() == skip) it.disable_recursion_pending();
  }
  if (error) Fail("cannot list " + top.string() + ": " + error.message());
  return listing;
}

void CompareOutside(const Listing& before, const Listing& after) {
  for (const auto& [path, facts] : after) {
    const auto it = before.find(path);
    if (it == before.end()) Fail("appeared outside the save folder: " + path);
    if (!(it->second == facts)) Fail("changed outside the save folder: " + path);
  }
  for (const auto& [path, facts] : before) {
    if (!after.contains(path)) Fail("vanished outside the save folder: " + path);
  }
}

void CheckSaveFolder(const fs::path& saveFolder) {
  for (const auto& [path, facts] : List(saveFolder, fs::path())) {
    if (facts.type != S_IFDIR && facts.type != S_IFREG)
      Fail("neither a folder nor a plain file in the save folder: " + path);
    // Only files: the rule of save names leaves folder levels free to start like one.
    if (facts.type == S_IFREG &&
        fs::path(path).filename().string().starts_with(storage::kTemporaryFilePrefix))
      Fail("temporary file left in the save folder: " + path);
  }
}

void CheckOpened(const QStringList& addresses) {
  for (const QString& address : addresses) {
    const QString scheme = QUrl(address).scheme().toLower();
    if ((scheme != "http" && scheme != "https") ||
        !address.startsWith(scheme + "://", Qt::CaseInsensitive))
      Fail("handed to the browser: " + address.toStdString());
  }
}

// The sandbox: the executable's folder with its movie, and the data folder that holds the save
// folder, both in one private folder that nothing else writes to. On a memory file system when
// there is one, since every save syncs to disk and a disk would set the pace.
struct Sandbox {
  fs::path root;
  fs::path install;
  fs::path data;
  fs::path saveFolder;
  Listing outside;
};

Sandbox* g_sandbox = nullptr;

void RemoveSandbox() {
  if (!g_sandbox) return;
  std::error_code ignored;
  fs::remove_all(g_sandbox->root, ignored);
}

QString ToQString(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::error_code error;
  const fs::path base = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                            ? fs::path("/dev/shm")
                            : fs::temp_directory_path();
  std::string pattern = (base / "vorn-dispatch-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) Fail("cannot make a folder in " + base.string());
  static Sandbox sandbox;
  sandbox.root = pattern;
  sandbox.install = sandbox.root / "install";
  sandbox.data = sandbox.root / "data";
  sandbox.saveFolder = sandbox.data / "Oxtander" / "Game" / "SAVE";
  g_sandbox = &sandbox;
  std::atexit(RemoveSandbox);
  fs::create_directories(sandbox.install);
  fs::create_directories(sandbox.data / "Oxtander" / "Game" / "SAVE");
  if (std::FILE* movie = std::fopen((sandbox.install / "data").c_str(), "wb")) {
    std::fputs("movie", movie);
    std::fclose(movie);
  }
  sandbox.outside = List(sandbox.root, sandbox.saveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Sandbox& sandbox = *g_sandbox;
  fs::remove_all(sandbox.saveFolder);

  const QStringList requests = fuzz::InputText(data, size).split(kRequestSeparator);
  {
    test::HeadlessHost host(ToQString(sandbox.install), ToQString(sandbox.data));
    host.startup.config.saveDir = "Game";
    app::TfrmMain& form = host.Create();
    if (form.state().saveFolder != ToQString(sandbox.saveFolder) + '/')
      Fail("save folder elsewhere: " + form.state().saveFolder.toStdString());
    form.FormShow();

    for (qsizetype i = 0; i < requests.size() && i < kMaxRequests; ++i) {
      const int closeCalls = host.window.closeCalls;
      host.form().ShockwaveFlashEx1().OnFlashCall(requests[i]);
      // What the real window does with a close request: ask, and close when allowed. After
      // that, or after an exit, the process is gone and the movie says nothing more.
      if (host.window.closeCalls > closeCalls && form.FormCloseQuery()) {
        form.FormClose();
        break;
      }
      if (!host.shell.exitCodes.isEmpty()) break;
      host.clock.Advance(kBetweenRequestsMs);
    }
    host.clock.Advance(kAfterLastRequestMs);
    CheckOpened(host.shell.opened);
  }

  CompareOutside(sandbox.outside, List(sandbox.root, sandbox.saveFolder));
  CheckSaveFolder(sandbox.saveFolder);
  return 0;
}
