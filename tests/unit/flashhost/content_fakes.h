#pragma once

// What the content provider and manager talk to, recorded: the player's bind-status callback,
// a player control with its two events, and the system's binds and file opens.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flashhost/bind_status_callback.h"
#include "flashhost/content_system.h"
#include "flashhost/iflashplayercontrolbase.h"

namespace test {

// Records each notification as a line: "start", "data <flags> <size> <bytes>", "stop <result>",
// "finished empty".
class RecordingCallback : public flashhost::BindStatusCallback {
 public:
  flashhost::HResult OnStartBinding() override {
    events.push_back("start");
    return flashhost::kSOk;
  }
  flashhost::HResult OnDataAvailable(std::uint32_t flags, std::uint32_t size,
                                     flashhost::ByteStream& stream) override {
    std::string bytes;
    char block[4096];
    while (const std::size_t count =
               stream.Read({reinterpret_cast<std::uint8_t*>(block), sizeof block}).value_or(0)) {
      bytes.append(block, count);
    }
    events.push_back("data " + std::to_string(flags) + " " + std::to_string(size) + " " + bytes);
    received += bytes;
    return dataResult;
  }
  flashhost::HResult OnStopBinding(flashhost::HResult result) override {
    events.push_back("stop " + std::to_string(result));
    return flashhost::kSOk;
  }
  void OnFinishedEmpty() override { events.push_back("finished empty"); }

  flashhost::HResult dataResult = flashhost::kSOk;
  std::vector<std::string> events;
  std::string received;
};

// A control whose events run the handlers a test gives it; records what it was asked.
class FakeControl : public flashhost::IFlashPlayerControlBase {
 public:
  using ExHandler = std::function<void(const std::string& url,
                                       std::unique_ptr<flashhost::TContentProviderStream>* stream,
                                       bool* handled)>;
  using Handler = std::function<void(const std::string& url, std::vector<std::uint8_t>* bytes)>;

  flashhost::HResult PutMovie(const std::string& url) override {
    calls.push_back("PutMovie " + url);
    return flashhost::kSOk;
  }
  flashhost::HResult LoadMovie(std::int32_t layer, const std::string& url) override {
    calls.push_back("LoadMovie " + std::to_string(layer) + " " + url);
    return flashhost::kSOk;
  }
  flashhost::HResult GetBase(std::string* into) override {
    *into = base;
    return flashhost::kSOk;
  }
  flashhost::HResult CallOnLoadExternalResource(const std::string& url,
                                                std::vector<std::uint8_t>* bytes) override {
    calls.push_back("OnLoadExternalResource " + url);
    if (!onLoad) return flashhost::kSFalse;
    onLoad(url, bytes);
    return flashhost::kSOk;
  }
  flashhost::HResult CallOnLoadExternalResourceEx(
      const std::string& url, std::unique_ptr<flashhost::TContentProviderStream>* stream,
      bool* handled) override {
    calls.push_back("OnLoadExternalResourceEx " + url);
    if (!onLoadEx) return flashhost::kSFalse;
    onLoadEx(url, stream, handled);
    return flashhost::kSOk;
  }

  std::string base;
  Handler onLoad;
  ExHandler onLoadEx;
  std::vector<std::string> calls;
};

// The system's bind: records each URL and answers with `result`.
class FakeBinding : public flashhost::SystemBinding {
 public:
  flashhost::HResult BindToStorage(const std::string& url) override {
    urls.push_back(url);
    return result;
  }

  flashhost::HResult result = flashhost::kMkSAsynchronous;
  std::vector<std::string> urls;
};

// The system's file open: the paths in `existing` open (as handle 7), others do not; the name as
// passed in is `passedName`.
class FakeFileOpen : public flashhost::SystemFileOpen {
 public:
  static constexpr flashhost::FileHandle kOpened = 7;

  flashhost::FileHandle Open(const std::string& path) override {
    opens.push_back(path);
    return existing.count(path) ? kOpened : flashhost::kInvalidFileHandle;
  }
  flashhost::FileHandle OpenAsPassed() override {
    opens.push_back("(as passed)");
    return existing.count(passedName) ? kOpened : flashhost::kInvalidFileHandle;
  }

  std::set<std::string> existing;
  std::string passedName;
  std::vector<std::string> opens;
};

inline void WriteText(flashhost::TContentProviderStream& stream, const std::string& text) {
  ASSERT_EQ(stream.Write(text.data(), static_cast<std::uint32_t>(text.size())), flashhost::kSOk);
}

}  // namespace test
