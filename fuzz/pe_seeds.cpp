// Writes the seed corpus of pe_loader_fuzz: the unit tests' sample module as PE32 and PE32+,
// with each form of import table, a bare image, and the test modules mingw-w64 built
// (tests/support/win32_modules) for each machine it had a compiler for.
//   pe_seeds FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pe_sample_module.h"
#include "win32_modules.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pe_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const auto write = [&](const std::string& name, const test::PeImage& image) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.bytes.data()),
               static_cast<std::streamsize>(image.bytes.size()));
  };
  using flashhost::PeKind;
  for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const std::string name = kind == PeKind::Pe32 ? "pe32" : "pe32plus";
    write(name + "_sample", test::MakeSampleModule(kind).writer.Build());
    write(name + "_bound", test::MakeSampleModule(kind, true).writer.Build());
    write(name + "_address_table_only", test::MakeSampleModule(kind, false, false).writer.Build());
    write(name + "_bare", test::PeImageWriter(kind).Build());
  }
  const struct {
    const char* name;
    const test::Win32Modules& modules;
  } machines[] = {{"x86_64", test::kWin32ModulesX86_64}, {"i686", test::kWin32ModulesI686}};
  for (const auto& machine : machines) {
    if (!machine.modules.built) continue;
    for (const char* module :
         {machine.modules.sample, machine.modules.ordinals, machine.modules.classObject}) {
      const std::filesystem::path path(module);
      std::filesystem::copy_file(path, folder + "/" + machine.name + "_" + path.filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  return 0;
}
