#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "flashhost/tflashocxcodeproviderbasedonstream.h"
#include "pe_sample_module.h"

namespace flashhost {
namespace {

// Records the class-object call the provider makes, and answers it as a module would.
class ClassObjectServices : public InertModuleServices {
 public:
  void* entry = nullptr;
  Guid classId;
  Guid interfaceId;
  HResult answer = kSOk;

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

  std::optional<std::uint64_t> Size(Error*) override { return 4096; }
  bool Rewind(Error*) override { return true; }
  std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error*) override {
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
    EXPECT_EQ(provider.CreateInstance(kOleObjectId, &object), kEFail);
  }
}

TEST(CodeProvider, WithoutAUsableModuleItStaysEmptyAndNothingLeavesTheConstructor) {
  const test::PeImage image = test::MakeSampleModule(PeKind::Pe32).writer.Build();
  test::PeImageWriter noEntry(PeKind::Pe32);
  noEntry.AddExport("DllCanUnloadNow", test::PeImageWriter::kCodeRva);
  const test::PeImage withoutClassObject = noEntry.Build();
  const std::vector<std::uint8_t> nothing;
  MemoryByteStream empty(nothing);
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
    EXPECT_FALSE(provider->IsReady()) << c.what;
    EXPECT_EQ(provider->LoadError().message().rfind(c.error, 0), 0u)
        << c.what << ": " << provider->LoadError().message();
    void* object = nullptr;
    EXPECT_EQ(provider->CreateInstance(kOleObjectId, &object), kEFail) << c.what;
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(provider->GetModuleVersion(), 0u) << c.what;
    EXPECT_EQ(services.imagesHeld, 0) << c.what;
  }
}

}  // namespace
}  // namespace flashhost
