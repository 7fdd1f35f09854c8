/*
 * The control's in-place window: it registers the window class once, creates a child window bound
 * to a FlashObject, and answers the tests' private messages from that object's counters.
 * CreateWindowExA passes the owner as the creation parameter. The procedure stores it in
 * GWLP_USERDATA at WM_NCCREATE and reads it back on every message, and WM_DESTROY clears it again.
 * While no owner is stored, each query answers 0 or null and nothing is counted.
 */
#include "player_window.h"

#include "flash_object.h"
#include "module.h"
#include "standin_facts.h"

namespace standin {
namespace {

LRESULT CALLBACK PlayerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // lpCreateParams is the owner that CreatePlayerWindow passed as the last argument of
    // CreateWindowExA.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* owner = reinterpret_cast<FlashObject*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case VORN_STANDIN_GET_MENU_MESSAGE:
      return reinterpret_cast<LRESULT>(owner ? owner->ContextMenu() : nullptr);
    case VORN_STANDIN_GET_MENU_REQUESTS_MESSAGE:
      return owner ? owner->MenuRequests() : 0;
    case VORN_STANDIN_GET_SET_EXTENT_CALLS_MESSAGE:
      return owner ? owner->SetExtentCalls() : 0;
    case VORN_STANDIN_GET_LAST_ACCELERATOR_MESSAGE:
      return reinterpret_cast<LRESULT>(owner ? owner->LastAccelerator() : nullptr);
    case VORN_STANDIN_GET_LAST_MNEMONIC_MESSAGE:
      return reinterpret_cast<LRESULT>(owner ? owner->LastMnemonic() : nullptr);
    case VORN_STANDIN_TAKE_LAST_MOUSE_MESSAGE:
      return owner ? owner->TakeLastMouseMessage() : 0;
    case VORN_STANDIN_GET_PALETTE_QUERIES_MESSAGE:
      return owner ? owner->PaletteQueries() : 0;
    case VORN_STANDIN_GET_ACTIVATION_CALLS_MESSAGE:
      // wParam picks which activation call is counted, one of the VORN_STANDIN_* kinds from 0 to
      // 3.
      return owner ? owner->ActivationCalls(wParam) : 0;
    case WM_QUERYNEWPALETTE:
      if (owner) owner->CountPaletteQuery();
      // TRUE is returned even without an owner, and DefWindowProcA is skipped.
      return TRUE;
    case WM_RBUTTONUP:
      if (owner) {
        owner->SeeMouseMessage(message);
        owner->CountMenuRequest();
      }
      // Returning here keeps DefWindowProcA from turning the release into WM_CONTEXTMENU. Because
      // this case comes before default, the mouse message is recorded here as well as counted.
      return 0;
    case WM_KEYDOWN:
      // The context-menu key is counted and then still goes on to DefWindowProcA.
      if (owner && wParam == VK_APPS) owner->CountMenuRequest();
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC context = BeginPaint(window, &paint);
      // A negative colour, or no owner, paints white. A colour of 0x0000FF paints red, since
      // COLORREF keeps red in its low byte.
      const long color = owner ? owner->BackgroundColor() : -1;
      const HBRUSH brush =
          CreateSolidBrush(color < 0 ? RGB(255, 255, 255) : static_cast<COLORREF>(color));
      FillRect(context, &paint.rcPaint, brush);
      // A brush is made for each paint and deleted straight after use, so repeated WM_PAINT
      // messages do not build up GDI objects.
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      // Messages after this see a null owner, so they no longer touch an object that may already
      // be gone.
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    default:
      // Mouse messages with no case of their own are recorded and still passed to DefWindowProcA.
      if (owner && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        owner->SeeMouseMessage(message);
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Once per module: a second registration of the same name would fail while the first stands.
bool RegisterPlayerClass() {
  // This flag stays false after a failed registration, so the next call tries to register again.
  static bool registered = false;
  if (registered) return true;
  const HINSTANCE instance = ModuleInstance();
  WNDCLASSEXA description{};
  description.cbSize = sizeof description;
  description.style = CS_DBLCLKS;
  description.lpfnWndProc = PlayerWindowProcedure;
  description.hInstance = instance;
  // The cursor comes from this module's resources, not from the system set.
  description.hCursor = LoadCursorA(instance, MAKEINTRESOURCEA(VORN_STANDIN_CURSOR_GROUP_ID));
  description.lpszClassName = VORN_STANDIN_WINDOW_CLASS;
  registered = RegisterClassExA(&description) != 0;
  return registered;
}

}  // namespace

HWND CreatePlayerWindow(FlashObject* owner, HWND parent, const RECT& position, HMENU* menu) {
  *menu = nullptr;
  // *menu is cleared first so that the caller finds null on every path that fails.
  if (!RegisterPlayerClass()) return nullptr;
  const HWND window =
      CreateWindowExA(0, VORN_STANDIN_WINDOW_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                      position.left, position.top, position.right - position.left,
                      position.bottom - position.top, parent, nullptr, ModuleInstance(), owner);
  // The menu is loaded only once the window exists. If LoadMenuA fails, *menu stays null.
  if (window) *menu = LoadMenuA(ModuleInstance(), VORN_STANDIN_MENU_NAME);
  return window;
}

}  // namespace standin
