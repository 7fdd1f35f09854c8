#pragma once

#include <windows.h>

// A URL's movie, read through urlmon: CreateURLMoniker, then BindToStorage with a bind-status
// callback of the control's own that collects the bytes and hands them to the object when the
// bind stops, during the call or after it (an asynchronous bind needs the caller's messages).
namespace standin {

class FlashObject;

/// Starts reading `url` for `owner`; a failure that ends the load at once is returned.
HRESULT DownloadUrl(FlashObject* owner, const wchar_t* url);

}  // namespace standin
