#pragma once

// A player's IBindStatusCallback that records what it hears: "start", "data <flags> <size>
// <bytes>", "stop <result>". Each data notification must come with a stream in its storage
// medium, which it reads as the player does (all the bytes there are now); a content provider's
// come with no binding object and the content's format descriptor too.

#include <gtest/gtest.h>
#include <urlmon.h>

#include <atomic>
#include <string>
#include <vector>

namespace test {

class RecordingBindStatusCallback final : public IBindStatusCallback {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IBindStatusCallback)) {
      *object = static_cast<IBindStatusCallback*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack; the count only shows that every reference was given back.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD reserved, IBinding* binding) override {
    if (fromProvider) {
      EXPECT_EQ(reserved, 0u);
      EXPECT_EQ(binding, nullptr);
    }
    events.push_back("start");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT result, LPCWSTR) override {
    events.push_back("stop " + std::to_string(result));
    stopped = true;
    return S_OK;
  }
  // How a player that binds asynchronously asks.
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO* info) override {
    *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA;
    const DWORD size = info->cbSize;
    ZeroMemory(info, size);
    info->cbSize = size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format,
                                            STGMEDIUM* medium) override {
    EXPECT_NE(format, nullptr);
    EXPECT_NE(medium, nullptr);
    if (!format || !medium) return E_INVALIDARG;
    if (fromProvider) {
      EXPECT_EQ(format->cfFormat, 0);
      EXPECT_EQ(format->ptd, nullptr);
      EXPECT_EQ(format->dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
      EXPECT_EQ(format->lindex, -1);
      EXPECT_EQ(format->tymed, static_cast<DWORD>(TYMED_ISTREAM));
      EXPECT_EQ(medium->pUnkForRelease, nullptr);
    }
    EXPECT_EQ(medium->tymed, static_cast<DWORD>(TYMED_ISTREAM));
    EXPECT_NE(medium->pstm, nullptr);
    std::string bytes;
    char block[4096];
    ULONG read = 0;
    while (medium->pstm && medium->pstm->Read(block, sizeof block, &read) == S_OK && read != 0) {
      bytes.append(block, read);
    }
    if (read != 0) bytes.append(block, read);
    received += bytes;
    events.push_back("data " + std::to_string(flags) + " " + std::to_string(size) + " " + bytes);
    return dataResult;
  }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  // Off for urlmon's own binds, whose notifications carry what urlmon gives.
  bool fromProvider = true;
  HRESULT dataResult = S_OK;
  std::atomic<ULONG> references = 0;
  bool stopped = false;
  std::vector<std::string> events;
  std::string received;
};

}  // namespace test
