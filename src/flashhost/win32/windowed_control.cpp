/*
 * Stands in for a GUI framework's windowed control on plain Win32. The control either makes its
 * own child window or adopts one made elsewhere by subclassing it. A window property leads from
 * any window back to its control, and StaticProcedure dispatches every message through it. When a
 * window gets WM_NCDESTROY, the control forgets it, so Handle() never names a dead window.
 */
#include "flashhost/win32/windowed_control.h"

#include <string>

namespace flashhost::win32 {

namespace {

// The window property that leads from a window to its control: a property, not the window's
// user data, since an adopted window's own procedure may use that.
constexpr wchar_t kControlProperty[] = L"VornWindowedControl";
constexpr wchar_t kWindowClass[] = L"VornWindowedControl";

// The class is registered once, by the first call's static initializer; later calls reuse that
// atom and ignore their argument. An atom of 0 means registration failed, and every later call
// then sees the same 0.
ATOM RegisterControlClass(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass);
  }();
  return atom;
}

}  // namespace

// A set high bit marks a system colour index in the low byte. For example, 0x80000005 gives
// GetSysColor(5), and 0x0000FF00 is returned as it is.
COLORREF ColorToRgb(COLORREF color) {
  return (color & 0x80000000) ? GetSysColor(static_cast<int>(color & 0xFF)) : color;
}

// For example, MK_SHIFT | MK_LBUTTON gives kShiftKey | kLeftButton, which is 9. Alt is not in the
// message flags: GetKeyState's sign bit tells whether Alt was down when the message was posted.
ShiftState KeysToShiftState(WPARAM keys) {
  ShiftState state = 0;
  if (keys & MK_SHIFT) state |= kShiftKey;
  if (keys & MK_CONTROL) state |= kCtrlKey;
  if (keys & MK_LBUTTON) state |= kLeftButton;
  if (keys & MK_RBUTTON) state |= kRightButton;
  if (keys & MK_MBUTTON) state |= kMiddleButton;
  if (GetKeyState(VK_MENU) < 0) state |= kAltKey;
  return state;
}

WindowedControl::WindowedControl(HWND parent) : m_parent(parent) {}

// Run from the base destructor, so DestroyWnd here is this class's own, not a derived override.
WindowedControl::~WindowedControl() { DestroyHandle(); }

// Bounds are kept without a window too, so CreateWnd later makes the window at them.
void WindowedControl::SetBounds(int left, int top, int width, int height) {
  m_bounds = RECT{left, top, left + width, top + height};
  if (m_window) MoveWindow(m_window, left, top, width, height, TRUE);
}

void WindowedControl::SetVisible(bool visible) {
  m_visible = visible;
  // SW_SHOWNA shows the window without activating it.
  if (m_window) ShowWindow(m_window, visible ? SW_SHOWNA : SW_HIDE);
}

bool WindowedControl::CreateHandle(Error* error) {
  if (m_window) return true;
  if (!m_parent) return Error::Set(error, "the control has no parent window");
  return CreateWnd(error);
}

void WindowedControl::DestroyHandle() {
  if (m_window) DestroyWnd();
}

bool WindowedControl::CreateWnd(Error* error) {
  if (!RegisterControlClass(&StaticProcedure)) {
    return Error::Set(error, "RegisterClassExW failed: " + std::to_string(GetLastError()));
  }
  // `this` rides in lpCreateParams. StaticProcedure picks it up on WM_NCCREATE and sets m_window,
  // so a success leaves the handle already stored.
  const HWND window = CreateWindowExW(0, kWindowClass, L"",
                                      WS_CHILD | WS_CLIPSIBLINGS | (m_visible ? WS_VISIBLE : 0),
                                      m_bounds.left, m_bounds.top, Width(), Height(), m_parent,
                                      nullptr, GetModuleHandleW(nullptr), this);
  if (!window)
    return Error::Set(error, "CreateWindowExW failed: " + std::to_string(GetLastError()));
  return true;
}

// DestroyWindow's WM_NCDESTROY already clears m_window through StaticProcedure. The assignment
// covers a window whose messages never reached it.
void WindowedControl::DestroyWnd() {
  const HWND window = m_window;
  DestroyWindow(window);
  m_window = nullptr;
}

LRESULT WindowedControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultHandler(message, wParam, lParam);
}

LRESULT WindowedControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_adoptedProcedure) {
    return CallWindowProcW(m_adoptedProcedure, m_window, message, wParam, lParam);
  }
  return DefWindowProcW(m_window, message, wParam, lParam);
}

void WindowedControl::AdoptWindow(HWND window) {
  m_window = window;
  // The property is set before the procedure is swapped, so the first message through
  // StaticProcedure already finds the control.
  SetPropW(window, kControlProperty, this);
  m_adoptedProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticProcedure)));
}

void WindowedControl::ReleaseAdoptedWindow() {
  if (!m_window || !m_adoptedProcedure) return;
  // A window destroyed meanwhile gets nothing back; only the fields are cleared.
  if (IsWindow(m_window)) {
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_adoptedProcedure));
    RemovePropW(m_window, kControlProperty);
  }
  m_adoptedProcedure = nullptr;
  m_window = nullptr;
}

LRESULT CALLBACK WindowedControl::StaticProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  auto* control = static_cast<WindowedControl*>(GetPropW(window, kControlProperty));
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no control yet and get
  // the default handling.
  if (!control && message == WM_NCCREATE) {
    control =
        static_cast<WindowedControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    control->m_window = window;
    SetPropW(window, kControlProperty, control);
  }
  if (!control) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The window goes: the control forgets it, whoever destroyed it.
    const WNDPROC adopted = control->m_adoptedProcedure;
    RemovePropW(window, kControlProperty);
    control->m_window = nullptr;
    control->m_adoptedProcedure = nullptr;
    if (adopted) return CallWindowProcW(adopted, window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return control->WndProc(message, wParam, lParam);
}

}  // namespace flashhost::win32
