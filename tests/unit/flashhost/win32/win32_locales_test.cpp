/*
 * Checks that a resource lookup using the Win32 locale source prefers the calling thread's locale
 * over the user and system default languages. A PE image is built with the same TEXT resource in
 * German, the user's language and, if it differs, the system's language. The image is mapped by
 * the loader with inert services. The thread locale is then switched to German, and the lookup
 * must return the German bytes "de".
 */
#include "flashhost/win32/win32_locales.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "flashhost/inert_module_services.h"
#include "flashhost/tdllloader.h"
#include "pe_image_writer.h"

namespace flashhost {
namespace {

constexpr std::uint16_t kGerman = 0x0407;

// The thread's locale is the calling thread's own: a resource in its language comes first,
// before one in the user's default language.
TEST(Win32Locales, TheThreadsLocaleIsAskedFirst) {
  const std::uint16_t userLanguage = LANGIDFROMLCID(GetUserDefaultLCID());
  const std::uint16_t systemLanguage = LANGIDFROMLCID(GetSystemDefaultLCID());
  // German must differ from both defaults; otherwise two resources would share its language and
  // the result could not show which source was asked first.
  ASSERT_NE(userLanguage, kGerman);
  ASSERT_NE(systemLanguage, kGerman);
  test::PeImageWriter writer(PeKind::Pe32);
  writer.AddResource({u"TEXT", 1, kGerman, {'d', 'e'}});
  writer.AddResource({u"TEXT", 1, userLanguage, {'u', 's'}});
  if (systemLanguage != userLanguage) {
    writer.AddResource({u"TEXT", 1, systemLanguage, {'u', 's'}});
  }
  const test::PeImage image = writer.Build();
  InertModuleServices services;
  TDLLLoader loader(services);
  MemoryByteStream stream(image.bytes);
  ASSERT_TRUE(loader.Load(stream));

  const LCID before = GetThreadLocale();
  ASSERT_TRUE(SetThreadLocale(MAKELCID(kGerman, SORT_DEFAULT)));
  std::span<const std::uint8_t> data;
  const bool found =
      FindImageResourceAnyLanguage(loader.Image(), u"TEXT", 1, win32::Win32Locales(), &data);
  // The old locale is restored before any assertion, so a failing ASSERT cannot leave the thread
  // in German for later tests.
  SetThreadLocale(before);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(data.begin(), data.end()), "de");
}

}  // namespace
}  // namespace flashhost
