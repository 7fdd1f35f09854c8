/*
 * Adapts a content provider's notifications to a COM IBindStatusCallback. OnDataAvailable copies
 * each block into a fresh memory stream, rewound to its start, and passes it in a storage medium,
 * releasing its own reference after the call. The wrapper keeps one reference on the COM callback
 * from construction to destruction.
 */
#include "flashhost/win32/com_bind_status_callback.h"

#include <algorithm>
#include <vector>

namespace flashhost::win32 {

namespace {

// The bytes of one notification in a stream of their own, at its start.
IStream* NewStreamOf(std::uint32_t size, ByteStream& bytes) {
  IStream* stream = nullptr;
  // TRUE frees the global memory block with the stream's last release.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
  ULARGE_INTEGER reserved;
  reserved.QuadPart = size;
  // The stream is sized to `size` up front, and a failure counts as a failed write.
  bool written = SUCCEEDED(stream->SetSize(reserved));
  if (const auto inPlace = bytes.InMemory()) {
    written = written && SUCCEEDED(stream->Write(inPlace->data(),
                                                 static_cast<ULONG>(inPlace->size()), nullptr));
  } else {
    // Copies in blocks of at most 1 MiB: a size of 4096 gives a 4096-byte block, and a size of 0
    // an empty block whose read returns 0 at once.
    std::vector<std::uint8_t> block(std::min<std::uint32_t>(size, 1u << 20));
    while (written) {
      // A failed read ends the copy like the end of data.
      const std::size_t count = bytes.Read(block).value_or(0);
      if (count == 0) break;
      written = SUCCEEDED(stream->Write(block.data(), static_cast<ULONG>(count), nullptr));
    }
  }
  LARGE_INTEGER start;
  start.QuadPart = 0;
  // The receiver reads from the start, not from where the writes left off.
  if (!written || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
    stream->Release();
    return nullptr;
  }
  return stream;
}

}  // namespace

ComBindStatusCallback::ComBindStatusCallback(IBindStatusCallback* callback) : m_callback(callback) {
  m_callback->AddRef();
}

ComBindStatusCallback::~ComBindStatusCallback() { m_callback->Release(); }

HResult ComBindStatusCallback::OnStartBinding() { return m_callback->OnStartBinding(0, nullptr); }

HResult ComBindStatusCallback::OnDataAvailable(std::uint32_t flags, std::uint32_t size,
                                               ByteStream& bytes) {
  IStream* stream = NewStreamOf(size, bytes);
  // Every failure in building the stream is reported as E_OUTOFMEMORY.
  if (!stream) return E_OUTOFMEMORY;
  FORMATETC format{0, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  STGMEDIUM medium{};
  medium.tymed = TYMED_ISTREAM;
  medium.pstm = stream;
  medium.pUnkForRelease = nullptr;
  const HRESULT result = m_callback->OnDataAvailable(flags, size, &format, &medium);
  // This drops the reference from creation, so a callee that keeps the stream must hold its own.
  stream->Release();
  return result;
}

HResult ComBindStatusCallback::OnStopBinding(HResult result) {
  return m_callback->OnStopBinding(result, nullptr);
}

std::shared_ptr<BindStatusCallback> WrapBindStatusCallback(IBindStatusCallback* callback) {
  // A null callback gives no wrapper, since the constructor would AddRef it.
  if (!callback) return nullptr;
  return std::make_shared<ComBindStatusCallback>(callback);
}

}  // namespace flashhost::win32
