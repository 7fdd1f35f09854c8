#include "flashhost/tcontentmanager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <span>

namespace flashhost {

namespace {

// What the system's bind answered when it bound, which the player gets as it is: a bind that
// completed at once (S_OK) has put its object in the player's out argument, and the player must
// know to take it. MK_E_NOSTORAGE when it did not bind.
HResult Bound(HResult result) {
  return result == kSOk || result == kMkSAsynchronous ? result : kMkENoStorage;
}

// Writes `bytes` whole, in pieces a single write can take; nothing at all when there are none.
void WriteAll(TContentProviderStream& stream, std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kLargestWrite = std::numeric_limits<std::uint32_t>::max();
  while (!bytes.empty()) {
    const std::size_t count = std::min(bytes.size(), kLargestWrite);
    stream.Write(bytes.data(), static_cast<std::uint32_t>(count));
    bytes = bytes.subspan(count);
  }
}

}  // namespace

TContentManager::TContentManager(std::function<std::string()> currentDirectory)
    : m_currentDirectory(std::move(currentDirectory)) {}

std::string TContentManager::NewMemoryPath() {
  std::int32_t number;
  {
    std::lock_guard lock(m_lock);
    number = m_nextNumber++;
  }
  char path[128];
  std::snprintf(path, sizeof path, kMemoryPathFormat, std::string(kMemoryPathMarker).c_str(),
                static_cast<int>(number), std::string(kMemoryMovieFileName).c_str());
  return path;
}

bool TContentManager::ParseMemoryPath(std::string_view path, std::int32_t* number,
                                      std::string* rest) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  const std::size_t marker = text.find(kMemoryPathMarker);
  if (marker == std::string::npos) return false;
  // The character after the marker, normally "/", is skipped whatever it is.
  const std::size_t start = marker + kMemoryPathMarker.size() + 1;
  if (start >= text.size()) return false;
  const std::string_view tail = std::string_view(text).substr(start);
  const std::size_t slash = tail.find('/');
  if (slash == std::string_view::npos) return false;

  const std::string_view digits = tail.substr(0, slash);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  std::int32_t value = 0;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (failure != std::errc() || end != digits.data() + digits.size()) return false;

  if (number) *number = value;
  if (rest) *rest = tail.substr(slash + 1);
  return true;
}

bool TContentManager::IsSameContent(std::string_view a, std::string_view b) {
  std::int32_t numberA = 0, numberB = 0;
  std::string restA, restB;
  const bool fakeA = ParseMemoryPath(a, &numberA, &restA);
  const bool fakeB = ParseMemoryPath(b, &numberB, &restB);
  if (fakeA != fakeB) return false;
  if (fakeA) return numberA == numberB && restA == restB;
  return a == b;
}

std::shared_ptr<TContentProvider> TContentManager::TakeProvider(std::string_view url) {
  std::lock_guard lock(m_lock);
  const auto pending = std::find_if(
      m_pendingProviders.begin(), m_pendingProviders.end(),
      [url](const TURLContentProviderPair& pair) { return IsSameContent(pair.url, url); });
  if (pending == m_pendingProviders.end()) return nullptr;
  std::shared_ptr<TContentProvider> provider = std::move(pending->provider);
  m_pendingProviders.erase(pending);
  return provider;
}

void TContentManager::RegisterControl(std::int32_t number, IFlashPlayerControlBase* control) {
  std::lock_guard lock(m_lock);
  m_controls.push_back({number, control});
}

IFlashPlayerControlBase* TContentManager::FindControl(std::int32_t number) {
  std::lock_guard lock(m_lock);
  for (const TFlashPlayerControlIdPair& pair : m_controls) {
    if (pair.number == number) return pair.control;
  }
  return nullptr;
}

void TContentManager::UnregisterControl(IFlashPlayerControlBase* control) {
  std::lock_guard lock(m_lock);
  // A movie of the control that its player never asked for would wait here for ever, with all
  // its bytes: nobody will ask for it now.
  std::erase_if(m_pendingProviders, [this, control](const TURLContentProviderPair& pending) {
    std::int32_t number = 0;
    ParseMemoryPath(pending.url, &number, nullptr);
    return std::any_of(m_controls.begin(), m_controls.end(),
                       [control, number](const TFlashPlayerControlIdPair& pair) {
                         return pair.control == control && pair.number == number;
                       });
  });
  std::erase_if(m_controls, [control](const TFlashPlayerControlIdPair& pair) {
    return pair.control == control;
  });
}

std::unique_ptr<TContentProviderStream> TContentManager::CreateMovieStream(
    IFlashPlayerControlBase& control, bool useLayer, std::int32_t layer) {
  auto [provider, stream] = TContentProvider::Create();
  const std::string path = NewMemoryPath();
  std::int32_t number = 0;
  ParseMemoryPath(path, &number, nullptr);
  {
    std::lock_guard lock(m_lock);
    m_pendingProviders.push_back({path, std::move(provider)});
  }
  RegisterControl(number, &control);
  // The placeholder makes the player drop the movie it had; a request for it matches nothing
  // pending and goes where any other URL goes.
  if (useLayer) {
    control.LoadMovie(layer, std::string(kPlaceholderUrl));
    control.LoadMovie(layer, path);
  } else {
    control.PutMovie(std::string(kPlaceholderUrl));
    control.PutMovie(path);
  }
  return std::move(stream);
}

bool TContentManager::LoadMovieFromStream(IFlashPlayerControlBase& control, bool useLayer,
                                          std::int32_t layer, ByteStream& source, Error* error) {
  const std::optional<FileBuffer> movie =
      ReadWholeStream(source, std::numeric_limits<std::uint32_t>::max(), error);
  if (!movie) {
    Error::AddContext(error, "reading the movie");
    return false;
  }
  WriteAll(*CreateMovieStream(control, useLayer, layer), movie->View());
  return true;
}

HResult TContentManager::BindContent(SystemBinding& binding,
                                     std::shared_ptr<BindStatusCallback> callback,
                                     const std::string& url) {
  if (std::shared_ptr<TContentProvider> pending = TakeProvider(url)) {
    pending->SetCallback(std::move(callback));
    return kMkSAsynchronous;
  }

  std::int32_t number = 0;
  std::string rest;
  if (!ParseMemoryPath(url, &number, &rest)) {
    return Bound(binding.BindToStorage(url));
  }
  IFlashPlayerControlBase* control = FindControl(number);
  if (!control) return kEFail;

  // The callback is attached once the control has answered, so that it hears only a provider
  // that delivers: one nobody answered is released empty, and the base folder's bind may then
  // serve the same callback.
  auto [provider, stream] = TContentProvider::Create();
  const bool answered =
      RequestFromControl(*control, rest, std::move(stream)) || !provider->IsEmpty();
  if (answered) {
    provider->SetCallback(std::move(callback));
    return kMkSAsynchronous;
  }
  return Bound(binding.BindToStorage(GetControlBase(*control) + "/" + rest));
}

bool TContentManager::RequestFromControl(IFlashPlayerControlBase& control, std::string_view rest,
                                         std::unique_ptr<TContentProviderStream> stream) {
  if (rest.starts_with('/')) rest.remove_prefix(1);
  const std::string url(rest);
  bool handled = false;
  control.CallOnLoadExternalResourceEx(url, &stream, &handled);
  if (handled) return true;

  std::vector<std::uint8_t> bytes;
  control.CallOnLoadExternalResource(url, &bytes);
  if (bytes.empty()) return false;
  if (stream) WriteAll(*stream, bytes);
  return true;
}

std::string TContentManager::GetControlBase(IFlashPlayerControlBase& control) {
  std::string base;
  control.GetBase(&base);
  return base.empty() ? m_currentDirectory() : base;
}

FileHandle TContentManager::CreateFileHook(const std::string& fileName, SystemFileOpen& open) {
  FileHandle result = kInvalidFileHandle;
  std::int32_t number = 0;
  std::string rest;
  if (ParseMemoryPath(fileName, &number, &rest)) {
    if (IFlashPlayerControlBase* control = FindControl(number)) {
      std::string path = GetControlBase(*control) + "\\" + rest;
      std::replace(path.begin(), path.end(), '/', '\\');
      result = open.Open(path);
    }
  }
  if (result == kInvalidFileHandle) result = open.OpenAsPassed();
  return result;
}

}  // namespace flashhost
