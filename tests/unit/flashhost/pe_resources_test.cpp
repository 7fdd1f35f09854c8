/*
 * Tests resource lookup inside an image mapped by TDLLLoader. Each test builds a module with the
 * test writer and maps it through Loaded. It then queries the mapped span with FindImageResource,
 * FindImageResourceAnyLanguage, ReadImageVersion, ReadImageProductVersion and ListImageResources.
 * FixedLocales fixes the thread, system and user locales, so each step of the language fallback
 * can be pinned on its own. Every span handed back points into the loader's mapping and is valid
 * only while its Loaded lives.
 */
#include "flashhost/pe_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flashhost/pe_version.h"
#include "flashhost/tdllloader.h"
#include "pe_sample_module.h"

namespace flashhost {
namespace {

// Windows language identifiers, used in the cases below as thread, system and user locales.
constexpr std::uint16_t kGerman = 1031, kFrench = 1036, kRussian = 1049, kJapanese = 1041;

// Loads an image and keeps it for lookups.
struct Loaded {
  // services is declared before loader, so it is built first and already exists when the loader
  // takes it. A failed Load is only an expectation, so the test goes on with whatever Image() then
  // gives.
  explicit Loaded(const test::PeImage& image) : loader(services) {
    MemoryByteStream stream(image.bytes);
    Error error;
    EXPECT_TRUE(loader.Load(stream, &error)) << error.message();
  }
  std::span<const std::uint8_t> Image() const { return loader.Image(); }

  InertModuleServices services;
  TDLLLoader loader;
};

// Copies the bytes into a string so a resource compares against a literal and prints readably when
// it differs.
std::string Text(std::span<const std::uint8_t> data) {
  return std::string(data.begin(), data.end());
}

TEST(ImageResources, TheVersionInUsEnglishIsFoundWhateverTheLocales) {
  for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const Loaded loaded(test::MakeSampleModule(kind).writer.Build());
    // The locales make the fourth and fifth tries, neutral and US English, the only ones left.
    const FixedLocales locales(kGerman, kFrench, kRussian);
    Error error;
    EXPECT_EQ(ReadImageVersion(loaded.Image(), locales, &error), 0x0A013540u) << error.message();
    EXPECT_EQ(ReadImageProductVersion(loaded.Image(), locales),
              (FileVersion{test::kProductMs, test::kProductLs}));
    std::span<const std::uint8_t> data;
    // The version is not stored under German, so an exact-language lookup misses; the reads above
    // found it only through the fallback.
    EXPECT_FALSE(FindImageResource(loaded.Image(), kResourceTypeVersion, 1, kGerman, &data));
  }
}

// Each resource holds 'a' and its language's last decimal digit, so the bytes found tell which
// language won: German 1031 gives "a1", French 1036 "a6", Russian 1049 "a9".
TEST(ImageResources, AnyLanguageTriesThreadSystemUserNeutralThenUsEnglish) {
  test::PeImageWriter writer(PeKind::Pe32);
  for (std::uint16_t language :
       {kLanguageUsEnglish, kLanguageNeutral, kRussian, kFrench, kGerman}) {
    writer.AddResource(
        {u"TEXT", 7, language, {'a', static_cast<std::uint8_t>('0' + language % 10)}});
  }
  const Loaded loaded(writer.Build());
  struct Case {
    FixedLocales locales;
    const char* found;  // 'a' and the language's last digit
  };
  // Trace of the second case: Japanese 1041 has no resource, so the thread try misses and the
  // system locale, French, gives "a6".
  const Case cases[] = {
      {{kGerman, kFrench, kRussian}, "a1"},       // the thread's
      {{kJapanese, kFrench, kRussian}, "a6"},     // the system's
      {{kJapanese, kJapanese, kRussian}, "a9"},   // the user's
      {{kJapanese, kJapanese, kJapanese}, "a0"},  // neutral
      // Only the low 16 bits of a locale are its language; a sort order above them is not.
      {{0x10000 | kGerman, kJapanese, kJapanese}, "a1"},
  };
  for (const Case& c : cases) {
    std::span<const std::uint8_t> data;
    EXPECT_TRUE(FindImageResourceAnyLanguage(loaded.Image(), u"TEXT", 7, c.locales, &data));
    EXPECT_EQ(Text(data), c.found) << c.locales.ThreadLocale();
  }

  // The only resource here is US English, so the lookup ends on it whatever the default locales
  // are.
  test::PeImageWriter englishOnly(PeKind::Pe32);
  englishOnly.AddResource({u"TEXT", 7, kLanguageUsEnglish, {'e', 'n'}});
  const Loaded english(englishOnly.Build());
  std::span<const std::uint8_t> data;
  EXPECT_TRUE(FindImageResourceAnyLanguage(english.Image(), u"TEXT", 7, FixedLocales(), &data));
  EXPECT_EQ(Text(data), "en");
}

// The sample module holds a DATA resource named __GDF_XML under the neutral language, and a group
// cursor 101 and a menu 102 under US English. Each failing case changes one part of a match.
TEST(ImageResources, TypesAndNamesMatchByIdentifierOrExactText) {
  const Loaded loaded(test::MakeSampleModule(PeKind::Pe32Plus).writer.Build());
  struct Case {
    ResourceId type;
    ResourceId name;
    std::uint16_t language;
    bool found;
  };
  const Case cases[] = {
      {u"DATA", u"__GDF_XML", kLanguageNeutral, true},
      {u"data", u"__GDF_XML", kLanguageNeutral, false},  // letter case counts
      {u"DATA", u"__GDF_XM", kLanguageNeutral, false},   // a prefix is not the name
      {u"DATA", u"__GDF_XML", kLanguageUsEnglish, false},
      {kResourceTypeGroupCursor, 101, kLanguageUsEnglish, true},
      {kResourceTypeMenu, 102, kLanguageUsEnglish, true},
      {kResourceTypeMenu, 101, kLanguageUsEnglish, false},
      {u"4", 102, kLanguageUsEnglish, false},  // text never matches an identifier
  };
  for (const Case& c : cases) {
    std::span<const std::uint8_t> data;
    Error error;
    EXPECT_EQ(FindImageResource(loaded.Image(), c.type, c.name, c.language, &data, &error), c.found)
        << c.type.Text() << "/" << c.name.Text();
    // A miss returns false without setting the error.
    EXPECT_FALSE(error.isSet()) << "not found is no error: " << error.message();
  }
  std::span<const std::uint8_t> data;
  ASSERT_TRUE(FindImageResource(loaded.Image(), u"DATA", u"__GDF_XML", 0, &data));
  EXPECT_EQ(Text(data), "<x/>");
}

// ListImageResources is dereferenced here, so for an image with no resources it gives an empty
// list rather than nothing.
TEST(ImageResources, AnImageWithoutResourcesHasNoVersion) {
  const Loaded loaded(test::PeImageWriter(PeKind::Pe32).Build());
  Error error;
  EXPECT_EQ(ReadImageProductVersion(loaded.Image(), FixedLocales(), &error), std::nullopt);
  EXPECT_FALSE(error.isSet());
  EXPECT_EQ(ListImageResources(loaded.Image())->size(), 0u);
}

}  // namespace
}  // namespace flashhost
