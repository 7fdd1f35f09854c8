#pragma once

#include <windows.h>

#include "flashhost/error.h"

namespace flashhost::win32 {

/// What the player control needs of a GUI framework's windowed control, in plain Win32: a
/// child window of a parent, its bounds, its visibility and colour, the popup menu a right
/// click opens, and a window procedure of ours that may also run on a window someone else made
/// (the control adopts its Flash object's window). It stands for the framework's windowed
/// control: CreateHandle / DestroyHandle are its window creation and destruction hooks,
/// WndProc its window procedure and DefaultHandler its default handling. GUI thread only.
class WindowedControl {
 public:
  /// `parent`: the window the control's window is made a child of; may be null (no window can
  /// be made then, as with a control that was never parented).
  explicit WindowedControl(HWND parent);
  WindowedControl(const WindowedControl&) = delete;
  WindowedControl& operator=(const WindowedControl&) = delete;
  virtual ~WindowedControl();

  HWND Handle() const { return m_window; }
  HWND Parent() const { return m_parent; }
  bool HandleAllocated() const { return m_window != nullptr; }
  /// The control's rectangle in its parent's client coordinates.
  RECT Bounds() const { return m_bounds; }
  int Width() const { return m_bounds.right - m_bounds.left; }
  int Height() const { return m_bounds.bottom - m_bounds.top; }
  virtual void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return m_visible; }
  void SetVisible(bool visible);
  /// The control's background colour (a COLORREF or a system colour as 0x80000000 | index).
  COLORREF Color() const { return m_color; }
  void SetColor(COLORREF color) { m_color = color; }
  /// The framework's font and colour following its parent's; always true here, as the control
  /// has no font or colour of its own a caller could set.
  bool ParentFont() const { return true; }
  bool ParentColor() const { return true; }
  /// The framework's control style asking for the mouse to be captured while a button is down;
  /// always true here, as for the framework's controls by default.
  bool CapturesMouse() const { return true; }
  /// The popup menu a right-button release opens; not owned. Null: none.
  HMENU PopupMenu() const { return m_popupMenu; }
  void SetPopupMenu(HMENU menu) { m_popupMenu = menu; }

  /// Makes the control's window (a child of the parent); false with *error when it cannot be.
  bool CreateHandle(Error* error = nullptr);
  /// Destroys the control's window, if it has one.
  void DestroyHandle();

 protected:
  /// The window creation hook: makes a window of the control's own class.
  virtual bool CreateWnd(Error* error);
  /// The window destruction hook: destroys the window the control made.
  virtual void DestroyWnd();
  /// The control's window procedure; what it does not handle goes to DefaultHandler.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  /// The window's own procedure: the adopted window's, or the system default.
  virtual LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

  /// Takes `window`, made by someone else, as the control's window: its procedure becomes the
  /// control's default handling and the control's procedure runs on it.
  void AdoptWindow(HWND window);
  /// Gives an adopted window its own procedure back and forgets it, without destroying it.
  void ReleaseAdoptedWindow();
  /// The window's own procedure, when the window is adopted; null otherwise.
  WNDPROC AdoptedProcedure() const { return m_adoptedProcedure; }
  void ForgetWindow() { m_window = nullptr; }

 private:
  static LRESULT CALLBACK StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_parent;
  HWND m_window = nullptr;
  WNDPROC m_adoptedProcedure = nullptr;
  RECT m_bounds{0, 0, 0, 0};
  bool m_visible = true;
  COLORREF m_color = 0x80000000 | COLOR_WINDOW;
  HMENU m_popupMenu = nullptr;
};

/// The mouse buttons and the shift state of the framework's mouse events.
enum class MouseButton { Left, Right, Middle };
enum ShiftFlag : unsigned {
  kShiftKey = 1u << 0,
  kAltKey = 1u << 1,
  kCtrlKey = 1u << 2,
  kLeftButton = 1u << 3,
  kRightButton = 1u << 4,
  kMiddleButton = 1u << 5,
  kDoubleClick = 1u << 6,
};
using ShiftState = unsigned;  // ShiftFlag bits
/// The shift state of a mouse message's key flags (MK_...) and the Alt key's state now.
ShiftState KeysToShiftState(WPARAM keys);

/// A framework colour (a COLORREF, or 0x80000000 | a system colour index) as a COLORREF.
COLORREF ColorToRgb(COLORREF color);

}  // namespace flashhost::win32
