// flashhost-inspect FILE...: reads each module file as the component's loader does, without
// running any of it, and prints one line of JSON per file: its machine, image kind, export
// names, resources and product version, or the reason it cannot be read. A studio checks the
// module it ships with it. Exit status 0 only when every file was read.
#include <cstdio>
#include <memory>
#include <string>

#include "flashhost/byte_stream.h"
#include "flashhost/module_report.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: flashhost-inspect FILE...\n");
    return 2;
  }
  bool allRead = true;
  for (int i = 1; i < argc; ++i) {
    std::string json;
    flashhost::Error error;
    const std::unique_ptr<flashhost::FileByteStream> stream =
        flashhost::FileByteStream::Open(argv[i], &error);
    if (!stream) {
      json = "{\"file\": " + flashhost::JsonString(argv[i]) +
             ", \"error\": " + flashhost::JsonString(error.message()) + "}";
      allRead = false;
    } else if (!flashhost::InspectModule(argv[i], *stream, &json)) {
      allRead = false;
    }
    std::printf("%s\n", json.c_str());
  }
  return allRead ? 0 : 1;
}
