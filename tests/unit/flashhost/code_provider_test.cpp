/*
 * Tests the Flash module code providers. One loads a module image from a ByteStream; the other
 * asks a RegisteredFlashModule for the installed file's path, reads that file and loads it the
 * same way. Both map the image through TDLLLoader over fake module services, which record the
 * class-object call, the images held, or whether the file was still open. Ready providers report
 * the module version and create objects through the image's DllGetClassObject export. Every
 * failing input must leave the provider empty with a prefixed LoadError, no exception out of the
 * constructor, no images held and the file closed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "flashhost/tflashocxcodeproviderbasedonstream.h"
#include "flashhost/tflashocxcodeproviderbasedonsysteminstalledocx.h"
#include "pe_sample_module.h"

namespace flashhost {
namespace {

// A provider that loaded nothing: not ready, the reason starting with `error`, no objects and
// no version.
void ExpectEmpty(TFlashOCXCodeProviderBasedOnStream& provider, const std::string& what,
                 const std::string& error) {
  EXPECT_FALSE(provider.IsReady()) << what;
  // rfind at position 0 can only match at the start, so this is a prefix test: the message must
  // begin with `error`, and any text after it is free.
  EXPECT_EQ(provider.LoadError().message().rfind(error, 0), 0u)
      << what << ": " << provider.LoadError().message();
  void* object = nullptr;
  EXPECT_EQ(provider.CreateInstance(kOleObjectId, &object), kEFail) << what;
  EXPECT_EQ(object, nullptr) << what;
  EXPECT_EQ(provider.GetModuleVersion(), 0u) << what;
}

// Records the class-object call the provider makes, and answers it as a module would.
class ClassObjectServices : public InertModuleServices {
 public:
  void* entry = nullptr;
  Guid classId;
  Guid interfaceId;
  // Returned from each call; the test switches it to kEFail to see that CreateInstance passes the
  // answer on.
  HResult answer = kSOk;

  // Records which entry, class and interface the provider used, and hands back this object so the
  // test can compare the created object with &services.
  HResult CreateFromClassObject(void* classObjectEntry, const Guid& cls, const Guid& iid,
                                void** object) override {
    entry = classObjectEntry;
    classId = cls;
    interfaceId = iid;
    *object = this;
    return answer;
  }
};

// A stream that says it holds 4096 bytes but gives only `gives` of them, then ends or throws.
class FailingStream : public ByteStream {
 public:
  FailingStream(std::size_t gives, bool throws) : m_left(gives), m_throws(throws) {}

  // Claims 4096 bytes whatever `gives` is, so the provider finds the stream ending early.
  std::optional<std::uint64_t> Size(Error*) override { return 4096; }
  bool Rewind(Error*) override { return true; }
  std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error*) override {
    // Throws only once the given bytes are used up. With gives 0 the first Read throws, and the
    // test expects the exception's text in LoadError rather than an exception out of the
    // constructor.
    if (m_left == 0 && m_throws) throw std::runtime_error("the disk went away");
    const std::size_t count = std::min(m_left, into.size());
    m_left -= count;
    return count;
  }

 private:
  std::size_t m_left;
  bool m_throws;
};

TEST(CodeProvider, AProviderOverAModuleCreatesThroughItsClassObjectEntry) {
  for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const test::SampleModule module = test::MakeSampleModule(kind);
    const test::PeImage image = module.writer.Build();
    ClassObjectServices services;
    MemoryByteStream stream(image.bytes);
    TFlashOCXCodeProviderBasedOnStream provider(&stream, std::make_unique<TDLLLoader>(services),
                                                FixedLocales(1031, 1036, 1049));
    ASSERT_TRUE(provider.IsReady()) << provider.LoadError().message();
    EXPECT_FALSE(provider.LoadError().isSet());
    EXPECT_EQ(provider.GetModuleVersion(), 0x0A013540u);

    void* object = nullptr;
    EXPECT_EQ(provider.CreateInstance(kOleObjectId, &object), kSOk);
    EXPECT_EQ(object, &services);
    ASSERT_NE(services.entry, nullptr);
    // The export's code in the image the provider's loader mapped.
    EXPECT_EQ(static_cast<const std::uint8_t*>(services.entry)[1], test::kClassObjectNumber);
    EXPECT_EQ(services.classId, kFlashClassId);
    EXPECT_EQ(services.interfaceId, kOleObjectId);
    services.answer = kEFail;
    // The provider returns the class object's answer as it is.
    EXPECT_EQ(provider.CreateInstance(kOleObjectId, &object), kEFail);
  }
}

TEST(CodeProvider, WithoutAUsableModuleItStaysEmptyAndNothingLeavesTheConstructor) {
  const test::PeImage image = test::MakeSampleModule(PeKind::Pe32).writer.Build();
  // An image whose only export is DllCanUnloadNow, so the lookup of DllGetClassObject fails.
  test::PeImageWriter noEntry(PeKind::Pe32);
  noEntry.AddExport("DllCanUnloadNow", test::PeImageWriter::kCodeRva);
  const test::PeImage withoutClassObject = noEntry.Build();
  const std::vector<std::uint8_t> nothing;
  MemoryByteStream empty(nothing);
  // Only the first 100 bytes of a good image: the header is there, but the offset it names, 0x80
  // by the expected message, lies past the end.
  MemoryByteStream broken(std::span(image.bytes).first(100));
  MemoryByteStream noClassObject(withoutClassObject.bytes);
  FailingStream shortStream(100, false);
  FailingStream throwing(0, true);
  struct Case {
    const char* what;
    ByteStream* stream;
    const char* error;
  };
  const Case cases[] = {
      {"no stream", nullptr, "no module stream"},
      {"an empty stream", &empty, "loading the Flash module: the 0 bytes are fewer than"},
      {"a broken module", &broken, "loading the Flash module: e_lfanew 0x80 is past the end"},
      {"no class object", &noClassObject,
       "the Flash module: no export is named \"DllGetClassObject\""},
      {"a stream shorter than its size", &shortStream,
       "loading the Flash module: the stream ended after 100 of its 4096 bytes"},
      {"a stream that throws", &throwing, "loading the Flash module: the disk went away"},
  };
  for (const Case& c : cases) {
    test::RecordingServices services;
    std::unique_ptr<TFlashOCXCodeProviderBasedOnStream> provider;
    ASSERT_NO_THROW(provider = std::make_unique<TFlashOCXCodeProviderBasedOnStream>(
                        c.stream, std::make_unique<TDLLLoader>(services), FixedLocales()))
        << c.what;
    ExpectEmpty(*provider, c.what, c.error);
    // No image may stay held by the services after a failed load.
    EXPECT_EQ(services.imagesHeld, 0) << c.what;
  }
}

// A file of the registered module: a stream that has to be read, and that says while it is open.
class RegisteredFile final : public ByteStream {
 public:
  // The flag is set here and cleared in the destructor, so it is true exactly while the stream
  // lives.
  RegisteredFile(std::span<const std::uint8_t> bytes, bool* open) : m_bytes(bytes), m_open(open) {
    *m_open = true;
  }
  ~RegisteredFile() override { *m_open = false; }

  std::optional<std::uint64_t> Size(Error* error) override { return m_bytes.Size(error); }
  bool Rewind(Error* error) override { return m_bytes.Rewind(error); }
  std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error* error) override {
    return m_bytes.Read(into, error);
  }

 private:
  MemoryByteStream m_bytes;
  bool* m_open;
};

// A registration that names `path` (none when empty) and holds `bytes` there.
class FakeRegistration final : public RegisteredFlashModule {
 public:
  std::string path;
  std::span<const std::uint8_t> bytes;
  mutable bool fileOpen = false;

  // An empty path stands for no registration: Path sets the error and returns nothing.
  std::optional<std::string> Path(Error* error) const override {
    if (path.empty()) {
      Error::Set(error, "no module is registered");
      return std::nullopt;
    }
    return path;
  }
  std::unique_ptr<ByteStream> Open(const std::string& file, Error* error) const override {
    // Only the registered path opens, and only when it holds bytes; the "no file there" case has a
    // path but no bytes.
    if (file != path || bytes.empty()) {
      Error::Set(error, "cannot open \"" + file + "\"");
      return nullptr;
    }
    // fileOpen is mutable because Open is const yet must let the stream it returns flip the flag.
    return std::make_unique<RegisteredFile>(bytes, &fileOpen);
  }
};

// Notes whether the registered module's file was still open when the module was mapped.
class MappingServices final : public InertModuleServices {
 public:
  explicit MappingServices(const FakeRegistration& registration) : m_registration(registration) {}
  std::optional<bool> fileOpenWhileMapping;

  std::uint8_t* AllocateImage(std::size_t size, Error* error) override {
    // Notes the file's state at the moment the loader asks for image memory, then allocates as the
    // inert services do.
    fileOpenWhileMapping = m_registration.fileOpen;
    return InertModuleServices::AllocateImage(size, error);
  }

 private:
  const FakeRegistration& m_registration;
};

TEST(CodeProvider, TheSystemInstalledProviderLoadsTheRegisteredFileFromMemory) {
  const test::PeImage image = test::MakeSampleModule(PeKind::Pe32).writer.Build();
  FakeRegistration registration;
  registration.path = "/opt/flash/module.ocx";
  registration.bytes = image.bytes;
  MappingServices services(registration);
  TFlashOCXCodeProviderBasedOnSystemInstalledOCX provider(
      registration, std::make_unique<TDLLLoader>(services), FixedLocales(1031, 1036, 1049));
  ASSERT_TRUE(provider.IsReady()) << provider.LoadError().message();
  EXPECT_EQ(provider.GetModuleVersion(), 0x0A013540u);
  // false rather than nullopt also shows that AllocateImage was called.
  EXPECT_EQ(services.fileOpenWhileMapping, false) << "the file is read whole and closed first";
  EXPECT_FALSE(registration.fileOpen);
}

TEST(CodeProvider, TheSystemInstalledProviderStaysEmptyWithoutARegisteredModuleItCanLoad) {
  const test::PeImage image = test::MakeSampleModule(PeKind::Pe32).writer.Build();
  struct Case {
    const char* what;
    std::string path;
    std::span<const std::uint8_t> bytes;
    const char* error;
  };
  // The prefixes show which step failed: finding the registration, reading the named file, or
  // loading its bytes.
  const Case cases[] = {
      {"nothing registered", "", {}, "finding the installed Flash module: no module is registered"},
      {"no file there",
       "/gone.ocx",
       {},
       "reading the installed Flash module \"/gone.ocx\": cannot open"},
      {"a broken file", "/broken.ocx", std::span(image.bytes).first(100),
       "loading the Flash module: e_lfanew 0x80 is past the end"},
  };
  for (const Case& c : cases) {
    FakeRegistration registration;
    registration.path = c.path;
    registration.bytes = c.bytes;
    test::RecordingServices services;
    std::unique_ptr<TFlashOCXCodeProviderBasedOnSystemInstalledOCX> provider;
    ASSERT_NO_THROW(provider = std::make_unique<TFlashOCXCodeProviderBasedOnSystemInstalledOCX>(
                        registration, std::make_unique<TDLLLoader>(services), FixedLocales()))
        << c.what;
    ExpectEmpty(*provider, c.what, c.error);
    // The file is closed again even when loading fails.
    EXPECT_FALSE(registration.fileOpen) << c.what;
    EXPECT_EQ(services.imagesHeld, 0) << c.what;
  }
}

}  // namespace
}  // namespace flashhost
