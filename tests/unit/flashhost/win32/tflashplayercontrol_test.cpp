// The Flash player control for Windows hosting the stand-in Flash control, which the process's
// component loads at start-up and its code provider creates: events, menus, keys, sizing, and a
// control whose provider gave no object.
#include "flashhost/win32/tflashplayercontrol.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../content_fakes.h"
#include "flashhost/flash_host_component.h"
#include "flashhost/tcontentmanager.h"
#include "flashhost/tdllloader.h"
#include "flashhost/tflashocxcodeprovider.h"
#include "flashhost/tflashocxcodeproviderbasedonstream.h"
#include "flashhost/win32/win32_locales.h"
#include "flashhost/win32/win32_module_services.h"
#include "standin_component.h"
#include "standin_host.h"
#include "test_modules.h"

namespace {

using flashhost::FlashHostComponent;
using flashhost::win32::TFlashPlayerControl;

// A code provider that makes nothing, as one over a Flash module that failed to load.
class NoObjectProvider final : public flashhost::TFlashOCXCodeProvider {
 public:
  // Returns E_FAIL with a null object, so the control has to work without a Flash object.
  flashhost::HResult CreateInstance(const flashhost::Guid&, void** object) override {
    *object = nullptr;
    return static_cast<flashhost::HResult>(E_FAIL);
  }
};

// Each test gets OLE initialised on its thread and a visible top-level window of its own to parent
// the controls.
class PlayerControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::OwnMachineModules().built);
    // OLE is needed because the controls use OLE menu descriptors and in-place activation.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // A plain STATIC window is enough as a parent. It has to be top-level and visible so that
    // menus and capture work on it.
    m_parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                               300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(m_parent, nullptr) << "no window can be made without a display: "
                                    "tools/test-windows.sh runs the tests on one";
  }
  // The window is destroyed, taking any remaining child windows with it, before OLE is shut down
  // on this thread.
  void TearDown() override {
    if (m_parent) DestroyWindow(m_parent);
    OleUninitialize();
  }

  // A control of the component's provider under the test's window, its window made.
  std::unique_ptr<TFlashPlayerControl> MakeControl(flashhost::TFlashOCXCodeProvider* provider,
                                                   HWND parent = nullptr) {
    // A failure from Create is reported through `error` and causes a null return, so each test
    // asserts on the result instead of crashing.
    flashhost::Error error;
    auto control =
        TFlashPlayerControl::Create(parent ? parent : m_parent, provider,
                                    *FlashHostComponent::Process().ContentManager(), &error);
    EXPECT_NE(control, nullptr) << error.message();
    if (!control) return nullptr;
    // Only CreateHandle gives the control its window; before this call Handle() is null.
    EXPECT_TRUE(control->CreateHandle(&error)) << error.message();
    return control;
  }
  std::unique_ptr<TFlashPlayerControl> MakeStandinControl(HWND parent = nullptr) {
    auto control = MakeControl(FlashHostComponent::Process().CodeProvider(), parent);
    if (control) {
      // The process's provider must produce an object, otherwise the tests that use it would only
      // be exercising the no-object path.
      EXPECT_NE(control->FlashObject(), nullptr);
    }
    return control;
  }
  static int MenuRequests(const TFlashPlayerControl& control) {
    return static_cast<int>(
        SendMessageA(control.Handle(), VORN_STANDIN_GET_MENU_REQUESTS_MESSAGE, 0, 0));
  }
  // How often the control's object was asked `kind`, one of the stand-in's activation calls.
  static int ActivationCalls(const TFlashPlayerControl& control, WPARAM kind) {
    return static_cast<int>(
        SendMessageA(control.Handle(), VORN_STANDIN_GET_ACTIVATION_CALLS_MESSAGE, kind, 0));
  }
  static int SetExtentCalls(const TFlashPlayerControl& control) {
    return static_cast<int>(
        SendMessageA(control.Handle(), VORN_STANDIN_GET_SET_EXTENT_CALLS_MESSAGE, 0, 0));
  }

  HWND m_parent = nullptr;
};

// Creating the window adopts the object's own window as the control's, and destroying it closes
// the object.
TEST_F(PlayerControlTest, AdoptsTheObjectsWindowAndDestructionClosesIt) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->EventsConnected());
  const HWND window = control->Handle();
  ASSERT_NE(window, nullptr);
  // The control's window is the object's own: it answers the object's private messages.
  EXPECT_NE(SendMessageA(window, VORN_STANDIN_GET_MENU_MESSAGE, 0, 0), 0);
  EXPECT_EQ(GetParent(window), m_parent);

  // A window destroyed closes the object; a new one activates it again.
  control->DestroyHandle();
  EXPECT_FALSE(IsWindow(window));
  flashhost::Error error;
  // Creating the handle again must activate the object again and give it a new window.
  ASSERT_TRUE(control->CreateHandle(&error)) << error.message();
  const HWND again = control->Handle();
  EXPECT_NE(SendMessageA(again, VORN_STANDIN_GET_MENU_MESSAGE, 0, 0), 0);
  // Destroying the control itself also has to destroy the window it holds.
  control.reset();
  EXPECT_FALSE(IsWindow(again));
}

// The parent window records its UI-active control, so activating a second control has to take the
// state from the first.
TEST_F(PlayerControlTest, OneControlOfAWindowIsUIActiveAtATime) {
  auto first = MakeStandinControl();
  auto second = MakeStandinControl();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // DoVerb is sent directly to the object with the control as its client site, so the control has
  // to learn of the activation from the object's callbacks.
  const auto uiActivate = [this](TFlashPlayerControl& control) {
    RECT bounds = control.Bounds();
    EXPECT_EQ(
        control.FlashObject()->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &control, 0, m_parent, &bounds),
        S_OK);
  };
  uiActivate(*first);
  EXPECT_TRUE(first->IsActiveOleControl());
  uiActivate(*second);
  EXPECT_TRUE(second->IsActiveOleControl());
  EXPECT_FALSE(first->IsActiveOleControl());
  // A control that goes stops being the window's active one.
  second.reset();
  EXPECT_FALSE(first->IsActiveOleControl());
  // The window property named here is where the active control is recorded, and it has to be
  // cleared when that control is destroyed.
  EXPECT_EQ(GetPropW(m_parent, L"VornActiveOleControl"), nullptr);
}

// The control keeps track of the window's active control, so repeated or irrelevant requests never
// reach the object.
TEST_F(PlayerControlTest, UIRequestsReachTheObjectOnlyWhenTheyChangeTheActiveControl) {
  auto first = MakeStandinControl();
  auto second = MakeStandinControl();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const auto verbs = [](const TFlashPlayerControl& control) {
    return ActivationCalls(control, VORN_STANDIN_UI_ACTIVATE_VERB);
  };
  const auto deactivations = [](const TFlashPlayerControl& control) {
    return ActivationCalls(control, VORN_STANDIN_UI_DEACTIVATE);
  };

  first->RequestUIActivation();
  EXPECT_EQ(verbs(*first), 1);
  EXPECT_TRUE(first->IsActiveOleControl());
  // A second activation request is dropped because the control is already active, so the object's
  // verb count stays at 1.
  first->RequestUIActivation();  // already the active one
  EXPECT_EQ(verbs(*first), 1);

  // Deactivating a control that is not the active one is ignored, so `first` keeps the window.
  second->RequestUIDeactivation();  // not the active one: the window's active control stays
  EXPECT_EQ(deactivations(*second), 0);
  EXPECT_TRUE(first->IsActiveOleControl());

  // Activating `second` has to take UI activation from `first`, and that counts as one
  // deactivation of `first`.
  second->RequestUIActivation();
  EXPECT_EQ(verbs(*second), 1);
  EXPECT_TRUE(second->IsActiveOleControl());
  EXPECT_EQ(deactivations(*first), 1);  // told by the new active control's activation

  second->RequestUIDeactivation();
  EXPECT_EQ(deactivations(*second), 1);
  EXPECT_FALSE(second->IsActiveOleControl());
  EXPECT_EQ(GetPropW(m_parent, L"VornActiveOleControl"), nullptr);
}

// DocWindowActivated is only passed on when the control sits in an MDI child. Outside such a child
// the shared menus also stay put.
TEST_F(PlayerControlTest, DocumentWindowActivationReachesTheObjectOnlyInAMultipleDocumentChild) {
  // The test's window as the frame of a multiple-document interface with one child.
  WNDCLASSEXA childClass{};
  childClass.cbSize = sizeof childClass;
  childClass.lpfnWndProc = DefMDIChildProcA;
  childClass.hInstance = GetModuleHandleA(nullptr);
  childClass.lpszClassName = "VornTestDocument";
  RegisterClassExA(&childClass);
  // No window menu is given, and 0xFF00 is the ID given to the first child window.
  CLIENTCREATESTRUCT clientCreation{nullptr, 0xFF00};
  const HWND client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400,
                                      300, m_parent, nullptr, nullptr, &clientCreation);
  ASSERT_NE(client, nullptr);
  // WS_EX_MDICHILD makes CreateWindowExA create the child through the MDI client, so its procedure
  // has to be DefMDIChildProcA.
  const HWND document = CreateWindowExA(WS_EX_MDICHILD, "VornTestDocument", "document", WS_VISIBLE,
                                        0, 0, 300, 200, client, nullptr, nullptr, nullptr);
  ASSERT_NE(document, nullptr);
  // The frame's own menu, which the control has to restore after it is deactivated or destroyed.
  const HMENU own = CreateMenu();
  AppendMenuA(own, MF_STRING, 1, "File");
  ASSERT_TRUE(::SetMenu(m_parent, own));

  struct Case {
    const char* name;
    bool inDocument;
    int activated;
    int deactivated;
  };
  // Outside: the control is parented to the frame, and neither notification reaches the object.
  // Inside: the control is in the document, and each notification reaches the object once.
  for (const Case& c : {Case{"outside", false, 0, 0}, Case{"inside", true, 1, 1}}) {
    SCOPED_TRACE(c.name);
    auto control = MakeStandinControl(c.inDocument ? document : nullptr);
    ASSERT_NE(control, nullptr);
    control->RequestUIActivation();
    const HMENU shared = CreateMenu();
    OLEMENUGROUPWIDTHS widths{};
    const HOLEMENU descriptor = OleCreateMenuDescriptor(shared, &widths);
    // Sharing its menus puts the shared menu on the top-level frame even when the control's parent
    // is the document.
    ASSERT_EQ(control->SetMenu(shared, descriptor, control->Handle()), S_OK);
    ASSERT_EQ(GetMenu(m_parent), shared);

    // Activation followed by deactivation, so the last state is deactivated, and that decides
    // which menu the frame shows.
    control->DocWindowActivated(true);
    control->DocWindowActivated(false);
    EXPECT_EQ(ActivationCalls(*control, VORN_STANDIN_DOC_WINDOW_ACTIVATED), c.activated);
    EXPECT_EQ(ActivationCalls(*control, VORN_STANDIN_DOC_WINDOW_DEACTIVATED), c.deactivated);
    // A deactivated document takes the object's menus away; elsewhere they stay.
    EXPECT_EQ(GetMenu(m_parent), c.inDocument ? own : shared);

    // Destroying the control has to restore the frame's own menu in both cases.
    control.reset();  // a control that goes gives the window its own menu back
    EXPECT_EQ(GetMenu(m_parent), own);
    OleDestroyMenuDescriptor(descriptor);
    DestroyMenu(shared);
  }
}

// InsertMenus takes from the top-level window's own menu bar, and SetMenu places the shared menu
// on that window with the OLE descriptor.
TEST_F(PlayerControlTest, TheObjectsMenusShareTheTopLevelMenuWhenThereIsOne) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  IOleInPlaceFrame& frame = *control;
  const auto itemNames = [](HMENU menu) {
    std::string names;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char name[32] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
      names += names.empty() ? name : std::string(" ") + name;
    }
    return names;
  };

  // Without a menu bar there is nothing to share.
  const HMENU shared = CreateMenu();
  // Every width starts at 7, so any slot the control leaves alone can be spotted as unchanged.
  OLEMENUGROUPWIDTHS widths{{7, 7, 7, 7, 7, 7}};
  EXPECT_EQ(frame.InsertMenus(shared, &widths), S_OK);
  // Without a menu bar nothing is added to the shared menu and no width changes; SetMenu still
  // succeeds without putting a menu on the window.
  EXPECT_EQ(GetMenuItemCount(shared), 0);
  EXPECT_EQ(widths.width[0], 7);
  EXPECT_EQ(frame.SetMenu(shared, nullptr, nullptr), S_OK);
  EXPECT_EQ(GetMenu(m_parent), nullptr);

  // With one: its items go in by group (the item data), the container's groups 0, 2 and 4 only.
  const HMENU own = CreateMenu();
  // The item data gives each item's group. Groups 1 and 5 belong to the object, so Edit and Help
  // must not be copied.
  const std::pair<const char*, ULONG_PTR> items[] = {{"Window", 4}, {"File", 0},  {"Edit", 1},
                                                     {"View", 2},   {"Tools", 4}, {"Help", 5}};
  for (const auto& [name, group] : items) {
    const HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "item");
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_DATA;
    item.dwTypeData = const_cast<char*>(name);
    item.hSubMenu = popup;
    item.dwItemData = group;
    InsertMenuItemA(own, static_cast<UINT>(GetMenuItemCount(own)), TRUE, &item);
  }
  ASSERT_TRUE(::SetMenu(m_parent, own));
  EXPECT_EQ(frame.InsertMenus(shared, &widths), S_OK);
  // Items go in by group, 0, then 2, then 4. Within group 4 the original order is kept, so Window
  // comes before Tools even though Window is first in `own`.
  EXPECT_EQ(itemNames(shared), "File View Window Tools");
  // File's popup is shared with the window's menu rather than copied, so the same HMENU appears in
  // both.
  EXPECT_EQ(GetSubMenu(shared, 0), GetSubMenu(own, 1));
  // Container slots count what was copied: group 0 has one item (File), group 2 has one (View),
  // group 4 has two (Window, Tools). Odd slots stay at 7.
  const LONG expected[] = {1, 7, 1, 7, 2, 7};  // the object's groups stay its own
  for (int group = 0; group < 6; ++group) EXPECT_EQ(widths.width[group], expected[group]) << group;

  // The shared menu is shown with the descriptor that sends its commands to the object, until
  // a call without one.
  const HOLEMENU descriptor = OleCreateMenuDescriptor(shared, &widths);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(frame.SetMenu(shared, descriptor, control->Handle()), S_OK);
  EXPECT_EQ(GetMenu(m_parent), shared);
  // The frame window has to carry the descriptor under this property while the shared menu is
  // shown.
  EXPECT_EQ(GetPropA(m_parent, "PROP_OLEMenuDescriptor"), descriptor);
  // Merging again takes the window's own menu, not the shared one it shows.
  const HMENU again = CreateMenu();
  // Merging again has to read from `own`, even though GetMenu now returns `shared`; copying from
  // `shared` would duplicate items.
  EXPECT_EQ(frame.InsertMenus(again, &widths), S_OK);
  EXPECT_EQ(itemNames(again), "File View Window Tools");
  // A call with a null menu restores the window's own menu bar.
  EXPECT_EQ(frame.SetMenu(nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(GetMenu(m_parent), own);

  // The merged menus are removed before they are destroyed, so that destroying them does not also
  // destroy the window's popups.
  frame.RemoveMenus(again);
  frame.RemoveMenus(shared);
  DestroyMenu(again);
  DestroyMenu(shared);
  OleDestroyMenuDescriptor(descriptor);
}

TEST_F(PlayerControlTest, FlashEventsReachTheHandlersWithFSCommandsArgumentsInDeclaredOrder) {
  char folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string path = std::string(folder) + "vorn-player-control-" +
                           std::to_string(GetCurrentProcessId()) + ".movie";
  std::ofstream(path, std::ios::binary) << VORN_STANDIN_MOVIE_MAGIC
      "\n"
      "fscommand quit now please\n"
      "flashcall <invoke name=\"hello\"/>\n";
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  std::vector<std::wstring> events;
  control->OnReadyStateChange = [&](TFlashPlayerControl& sender, long state) {
    EXPECT_EQ(&sender, control.get());
    events.push_back(L"ready " + std::to_wstring(state));
  };
  control->OnFSCommand = [&](TFlashPlayerControl&, const std::wstring& command,
                             const std::wstring& args) {
    events.push_back(L"fscommand " + command + L"|" + args);
  };
  control->OnFlashCall = [&](TFlashPlayerControl&, const std::wstring& request) {
    events.push_back(L"flashcall " + request);
  };

  // SetMovie runs the whole movie synchronously, so every event has arrived by the time it
  // returns.
  control->SetMovie(path);
  // Both ready states come first. The FSCommand arguments arrive in declared order, and "now
  // please" keeps its space, so everything after the command word is the argument.
  EXPECT_EQ(events, (std::vector<std::wstring>{L"ready 0", L"ready 4", L"fscommand quit|now please",
                                               L"flashcall <invoke name=\"hello\"/>"}));
  EXPECT_EQ(control->Movie(), path);
  DeleteFileA(path.c_str());
}

// A stream movie must play whether it arrives from a writer or from a source stream, and whether
// it goes to the main movie or to layer 0. That makes four combinations, each on a fresh control.
TEST_F(PlayerControlTest, MoviesFromStreamsPlayThroughTheContentManager) {
  const std::string movie = VORN_STANDIN_MOVIE_MAGIC "\nfscommand streamed yes\n";
  const auto play = [&movie](TFlashPlayerControl& control, bool fromWriter, bool onLayer) {
    if (fromWriter) {
      auto stream = onLayer ? control.OpenLayerStream(0) : control.OpenMovieStream();
      ASSERT_NE(stream, nullptr);
      test::WriteText(*stream, movie);
      // Releasing the writer at the end of this scope is what ends the movie; the command is
      // expected only after that.
      return;  // released: the movie is complete
    }
    flashhost::MemoryByteStream source(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(movie.data()), movie.size()));
    flashhost::Error error;
    ASSERT_TRUE(onLayer ? control.PlayLayerStream(0, source, &error)
                        : control.PlayStream(source, &error))
        << error.message();
  };
  // Every combination gets its own control, so commands from an earlier combination cannot be
  // counted.
  for (const bool fromWriter : {false, true}) {
    for (const bool onLayer : {false, true}) {
      auto control = MakeStandinControl();
      ASSERT_NE(control, nullptr);
      std::vector<std::wstring> commands;
      control->OnFSCommand = [&](TFlashPlayerControl&, const std::wstring& command,
                                 const std::wstring& args) {
        commands.push_back(command + L"|" + args);
      };
      play(*control, fromWriter, onLayer);
      EXPECT_EQ(commands, std::vector<std::wstring>{L"streamed|yes"})
          << "from a writer " << fromWriter << ", on a layer " << onLayer;
    }
  }
}

// Closes the popup menu that a right click opened, from inside the menu's own message loop.
std::vector<HMENU> g_openedMenus;
// A call-window hook sees WM_INITMENUPOPUP for each popup menu opened on this thread, which shows
// which menu TrackPopupMenu displayed.
LRESULT CALLBACK RecordMenuOpening(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_INITMENUPOPUP) {
    g_openedMenus.push_back(reinterpret_cast<HMENU>(message->wParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
// A one-millisecond timer fires inside the menu's modal loop and closes the menu, so the blocking
// SendMessage can return.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

TEST_F(PlayerControlTest, ARightClickOpensThePopupMenuAndTheObjectNeverSeesTheRelease) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  // A point inside the control's 100 by 100 area.
  const LPARAM point = MAKELPARAM(10, 10);
  // Without a popup menu the release is the object's: it asks for its own menu.
  const int before = MenuRequests(*control);
  // With no popup menu, the release goes to the object, which asks for its own menu once.
  SendMessageA(control->Handle(), WM_RBUTTONUP, 0, point);
  EXPECT_EQ(MenuRequests(*control), before + 1);

  const HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 1, "item");
  control->SetPopupMenu(popup);
  g_openedMenus.clear();
  const HHOOK hook =
      SetWindowsHookExA(WH_CALLWNDPROC, &RecordMenuOpening, nullptr, GetCurrentThreadId());
  // A thread timer with no window runs its callback from the menu's message loop.
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, &CloseMenu);
  SendMessageA(control->Handle(), WM_RBUTTONUP, 0, point);
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(hook);
  // Exactly the control's popup menu was opened, and the object's menu request count has not
  // changed, so the release was not passed on.
  EXPECT_EQ(g_openedMenus, std::vector<HMENU>{popup});
  EXPECT_EQ(MenuRequests(*control), before + 1);
  DestroyMenu(popup);
}

// VK_APPS reaches the object only when StandartMenu is set; otherwise the request count must stay
// the same.
TEST_F(PlayerControlTest, TheContextMenuKeyReachesTheObjectOnlyWithTheStandardMenu) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  for (const bool standardMenu : {false, true}) {
    control->StandartMenu = standardMenu;
    const int before = MenuRequests(*control);
    SendMessageA(control->Handle(), WM_KEYDOWN, VK_APPS, 0);
    EXPECT_EQ(MenuRequests(*control), before + (standardMenu ? 1 : 0)) << standardMenu;
  }
}

// A resize sends SetExtent only when the size changes and the old size was not zero.
TEST_F(PlayerControlTest, ResizingSendsTheObjectItsExtentOnlyForANewSizeFromANonZeroOne) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(control->Width(), 100);
  ASSERT_EQ(control->Height(), 100);
  const int before = SetExtentCalls(*control);
  // The same size as before sends no extent.
  control->SetBounds(5, 5, 100, 100);
  EXPECT_EQ(SetExtentCalls(*control), before);

  control->SetBounds(5, 5, 200, 100);
  EXPECT_EQ(SetExtentCalls(*control), before + 1);
  SIZEL extent{};
  ASSERT_EQ(control->FlashObject()->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  const HDC screen = GetDC(nullptr);
  // The extent is in HIMETRIC units, 2540 per inch. At 96 DPI, 200 pixels give 200 * 2540 / 96 =
  // 5291 after integer division.
  EXPECT_EQ(extent.cx, 200 * 2540 / GetDeviceCaps(screen, LOGPIXELSX));
  EXPECT_EQ(extent.cy, 100 * 2540 / GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);

  // Once the size is zero, the next resize, even to 50 by 50, sends no extent. The control still
  // records the new size.
  control->SetBounds(5, 5, 0, 0);
  const int atZero = SetExtentCalls(*control);
  control->SetBounds(5, 5, 50, 50);
  EXPECT_EQ(SetExtentCalls(*control), atZero);
  EXPECT_EQ(control->Width(), 50);
}

// The control answers the ambient property gets listed here. It answers only when there is a
// VARIANT to write the result into.
TEST_F(PlayerControlTest, AmbientPropertiesAnswerPropertyGetsWithAResultPlaceOnly) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  struct Case {
    DISPID id;
    VARTYPE type;
    long value;
  };
  const Case cases[] = {
      {-701, VT_I4, static_cast<long>(GetSysColor(COLOR_WINDOW))},
      {-706, VT_BOOL, VARIANT_TRUE},
      {-709, VT_BOOL, VARIANT_TRUE},
      {-710, VT_BOOL, VARIANT_FALSE},
      {-711, VT_BOOL, VARIANT_FALSE},
      {-715, VT_BOOL, VARIANT_TRUE},
  };
  // Property gets take no arguments, so an empty DISPPARAMS does.
  DISPPARAMS none{};
  for (const Case& c : cases) {
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(
        control->Invoke(c.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
        S_OK)
        << c.id;
    EXPECT_EQ(result.vt, c.type) << c.id;
    EXPECT_EQ(c.type == VT_BOOL ? result.boolVal : result.lVal, c.value) << c.id;
    // Without a result VARIANT, even a known ambient property is refused with
    // DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(
        control->Invoke(c.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND)
        << c.id;
  }
  VARIANT result;
  VariantInit(&result);
  // An ID that is not in the table is refused even with a result VARIANT.
  EXPECT_EQ(
      control->Invoke(-713, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
      DISP_E_MEMBERNOTFOUND);
  VARIANT font;
  VariantInit(&font);
  // This ambient property is answered with a dispatch object, which VariantClear releases.
  ASSERT_EQ(
      control->Invoke(-703, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &font, nullptr, nullptr),
      S_OK);
  EXPECT_EQ(font.vt, VT_DISPATCH);
  VariantClear(&font);
}

// A provider that fails and a null provider both give a control without an object that still
// paints, holds its values, and can be resized.
TEST_F(PlayerControlTest, WithoutAnObjectItPaintsTheWindowColourAndKeepsItsValues) {
  NoObjectProvider provider;
  for (flashhost::TFlashOCXCodeProvider* given :
       {static_cast<flashhost::TFlashOCXCodeProvider*>(&provider),
        static_cast<flashhost::TFlashOCXCodeProvider*>(nullptr)}) {
    auto control = MakeControl(given);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->FlashObject(), nullptr);
    ASSERT_NE(control->Handle(), nullptr);

    // Painted into a context of the test's, black at first.
    const HDC screen = GetDC(nullptr);
    const HDC context = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(context, bitmap);
    const RECT all{0, 0, 100, 100};
    // The bitmap is filled with black first, so finding the window colour at its centre proves the
    // control painted.
    FillRect(context, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The DC goes in wParam, so the control paints into the test's bitmap and not through
    // BeginPaint.
    SendMessageA(control->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(context), 0);
    EXPECT_EQ(GetPixel(context, 50, 50), GetSysColor(COLOR_WINDOW));
    SelectObject(context, old);
    DeleteObject(bitmap);
    DeleteDC(context);

    control->SetMovie("C:\\movies\\first.swf");
    control->SetBase("C:\\movies");
    // LoadMovie reports success without an object, but it does not change the stored movie.
    EXPECT_EQ(control->LoadMovie(1, "second.swf"), flashhost::kSOk);
    EXPECT_EQ(control->Movie(), "C:\\movies\\first.swf");
    std::string base;
    EXPECT_EQ(control->GetBase(&base), flashhost::kSOk);
    EXPECT_EQ(base, "C:\\movies");
    control->SetBounds(0, 0, 30, 40);
    EXPECT_EQ(control->Width(), 30);
  }
}

// The last message record the stand-in was offered through `query` (an accelerator or a
// mnemonic).
MSG LastOffered(const TFlashPlayerControl& control, UINT query) {
  const auto* record = reinterpret_cast<const MSG*>(SendMessageA(control.Handle(), query, 0, 0));
  return record ? *record : MSG{};
}

// Key notifications are passed to the object as accelerators, carrying the window, message, key
// and key data, and the object's answer becomes the notification's result.
TEST_F(PlayerControlTest, KeyNotificationsAreOfferedToTheObjectAsAccelerators) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  control->SetVariable(VORN_STANDIN_ACCELERATOR_KEY_VARIABLE, "65");  // 'A'
  struct Case {
    UINT notification;  // the framework's copy of a key message
    WPARAM key;
    UINT offered;
    LRESULT result;
  };
  const Case cases[] = {
      {0xBD00, 'A', WM_KEYDOWN, 1},  // the object takes it
      {0xBD00, 'B', WM_KEYDOWN, 0},  // not its key: handling goes on
      {0xBD02, 'A', WM_CHAR, 0},
      {0xBD04, VK_F10, WM_SYSKEYDOWN, 0},
  };
  // Each row adds one to the key data, so a record whose lParam matches must come from this row's
  // notification.
  LPARAM keyData = 0x10000;
  for (const Case& c : cases) {
    keyData += 1;
    EXPECT_EQ(SendMessageA(control->Handle(), c.notification, c.key, keyData), c.result)
        << std::hex << c.notification << " " << c.key;
    const MSG offered = LastOffered(*control, VORN_STANDIN_GET_LAST_ACCELERATOR_MESSAGE);
    EXPECT_EQ(offered.hwnd, control->Handle());
    EXPECT_EQ(offered.message, c.offered);
    EXPECT_EQ(offered.wParam, c.key);
    EXPECT_EQ(offered.lParam, keyData);
    EXPECT_EQ(offered.pt.x, 0x115DE1F1);
    EXPECT_EQ(offered.pt.y, 0x115DE1F1);
  }
}

// A dialog key is offered as a mnemonic only when the control is visible. The object takes it only
// if the key matches its one mnemonic.
TEST_F(PlayerControlTest, ADialogKeyGoesToTheObjectOnlyWhenItIsOneOfItsMnemonics) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  struct Case {
    const char* mnemonic;  // the stand-in's one mnemonic key, "" for none
    bool visible;
    WPARAM key;
    bool taken;
  };
  const Case cases[] = {
      {"", true, 'M', false},
      {"77", true, 'M', true},  // 'M'
      {"77", true, 'N', false},
      {"77", false, 'M', false},  // a hidden control cannot take the focus
  };
  LPARAM keyData = 0x10000;
  for (const Case& c : cases) {
    keyData += 1;
    control->SetVariable(VORN_STANDIN_MNEMONIC_KEY_VARIABLE, c.mnemonic);
    control->SetVisible(c.visible);
    EXPECT_EQ(
        SendMessageA(control->Handle(), TFlashPlayerControl::kDialogKeyMessage, c.key, keyData),
        c.taken ? 1 : 0)
        << c.mnemonic << " " << c.visible << " " << c.key;
    const MSG mnemonic = LastOffered(*control, VORN_STANDIN_GET_LAST_MNEMONIC_MESSAGE);
    // Because the key data is unique per row, a record left over from an earlier row cannot match.
    // The record matches only when this key was passed to the object.
    EXPECT_EQ(mnemonic.lParam == keyData, c.taken);
    if (c.taken) {
      EXPECT_EQ(mnemonic.hwnd, control->Handle());
      EXPECT_EQ(mnemonic.message, static_cast<UINT>(WM_KEYDOWN));
      EXPECT_EQ(mnemonic.wParam, c.key);
    }
  }
}

// The object is told through a variable how to fail in-place activation, and each failure has to
// give its own error without leaving a window behind.
TEST_F(PlayerControlTest, AnObjectThatGivesNoInPlaceObjectOrNoWindowFailsTheWindowCreation) {
  struct Case {
    const char* activation;
    const char* error;
  };
  const Case cases[] = {
      {"refused", "OLE control activation failed"},
      {"windowless", "Could not obtain OLE control window handle"},
  };
  for (const Case& c : cases) {
    flashhost::Error error;
    auto control =
        TFlashPlayerControl::Create(m_parent, FlashHostComponent::Process().CodeProvider(),
                                    *FlashHostComponent::Process().ContentManager(), &error);
    ASSERT_NE(control, nullptr) << error.message();
    control->SetVariable(VORN_STANDIN_IN_PLACE_ACTIVATION_VARIABLE, c.activation);
    EXPECT_FALSE(control->CreateHandle(&error)) << c.activation;
    EXPECT_NE(error.message().find(c.error), std::string::npos) << error.message();
    EXPECT_EQ(control->Handle(), nullptr);
    // Asked again, it fails the same way.
    flashhost::Error again;
    // A second attempt fails with the same message, so the failure does not leave state that lets
    // a retry get through.
    EXPECT_FALSE(control->CreateHandle(&again));
    EXPECT_NE(again.message().find(c.error), std::string::npos) << again.message();
  }
}

// Joins the set flags with "+" in the fixed order listed, giving "none" when no flag is set. For
// example, shift together with the left button gives "shift+left".
std::string ShiftText(flashhost::win32::ShiftState shift) {
  std::string text;
  const std::pair<unsigned, const char*> names[] = {
      {flashhost::win32::kShiftKey, "shift"},     {flashhost::win32::kAltKey, "alt"},
      {flashhost::win32::kCtrlKey, "ctrl"},       {flashhost::win32::kLeftButton, "left"},
      {flashhost::win32::kRightButton, "right"},  {flashhost::win32::kMiddleButton, "middle"},
      {flashhost::win32::kDoubleClick, "double"},
  };
  for (const auto& [flag, name] : names) {
    if (shift & flag) text += std::string(text.empty() ? "" : "+") + name;
  }
  return text.empty() ? "none" : text;
}

// Any button other than Left or Right is reported as "middle".
const char* ButtonText(flashhost::win32::MouseButton button) {
  switch (button) {
    case flashhost::win32::MouseButton::Left:
      return "left";
    case flashhost::win32::MouseButton::Right:
      return "right";
    default:
      return "middle";
  }
}

// Each mouse message fires the control's events and is either passed on to the object or not, and
// it leaves the mouse captured or released, as each row expects.
TEST_F(PlayerControlTest, MouseMessagesFireTheMouseEventsAndReachTheObjectAsTheFrameworkDoes) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  std::vector<std::string> events;
  const auto point = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
  control->OnMouseDown = [&](TFlashPlayerControl& sender, flashhost::win32::MouseButton button,
                             flashhost::win32::ShiftState shift, int x, int y) {
    EXPECT_EQ(&sender, control.get());
    events.push_back(std::string("down ") + ButtonText(button) + " " + ShiftText(shift) + " " +
                     point(x, y));
  };
  control->OnMouseUp = [&](TFlashPlayerControl&, flashhost::win32::MouseButton button,
                           flashhost::win32::ShiftState shift, int x, int y) {
    events.push_back(std::string("up ") + ButtonText(button) + " " + ShiftText(shift) + " " +
                     point(x, y));
  };
  control->OnMouseMove = [&](TFlashPlayerControl&, flashhost::win32::ShiftState shift, int x,
                             int y) {
    events.push_back("move " + ShiftText(shift) + " " + point(x, y));
  };
  control->OnClick = [&](TFlashPlayerControl&) { events.push_back("click"); };
  control->OnDblClick = [&](TFlashPlayerControl&) { events.push_back("dblclick"); };

  struct Case {
    UINT message;
    WPARAM keys;
    int x, y;
    bool standardMenu;
    std::vector<std::string> events;
    bool objectSees;
    bool captured;  // the control holds the mouse afterwards
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN,
       MK_LBUTTON | MK_SHIFT,
       10,
       20,
       false,
       {"down left shift+left 10,20"},
       true,
       true},
      {WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 30, 40, false, {"move ctrl+left 30,40"}, true, true},
      {WM_LBUTTONUP, 0, 30, 40, false, {"click", "up left none 30,40"}, true, false},
      // Released outside the control: no click.
      {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20, false, {"down left left 10,20"}, true, true},
      {WM_LBUTTONUP, 0, 500, 40, false, {"up left none 500,40"}, true, false},
      {WM_LBUTTONDBLCLK,
       MK_LBUTTON,
       5,
       6,
       false,
       {"dblclick", "down left left+double 5,6"},
       true,
       true},
      {WM_LBUTTONUP, 0, 5, 6, false, {"click", "up left none 5,6"}, true, false},
      // Without the standard menu the object never sees the right press.
      {WM_RBUTTONDOWN, MK_RBUTTON, 7, 8, false, {"down right right 7,8"}, false, false},
      {WM_RBUTTONDOWN, MK_RBUTTON, 7, 8, true, {"down right right 7,8"}, true, false},
      {WM_RBUTTONUP, 0, 7, 8, false, {"up right none 7,8"}, true, false},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, 7, 8, false, {"down right right+double 7,8"}, true, false},
      {WM_MBUTTONDOWN, MK_MBUTTON, 1, 2, false, {"down middle middle 1,2"}, true, false},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, 1, 2, false, {"down middle middle+double 1,2"}, true, false},
      {WM_MBUTTONUP, 0, 1, 2, false, {"up middle none 1,2"}, true, false},
  };
  for (const Case& c : cases) {
    events.clear();
    control->StandartMenu = c.standardMenu;
    SendMessageA(control->Handle(), VORN_STANDIN_TAKE_LAST_MOUSE_MESSAGE, 0, 0);
    SendMessageA(control->Handle(), c.message, c.keys, MAKELPARAM(c.x, c.y));
    // The row index is the row's distance from the start of the array, for failure messages.
    const std::string row = std::to_string(&c - cases);
    EXPECT_EQ(events, c.events) << "row " << row;
    const auto seen = static_cast<UINT>(
        SendMessageA(control->Handle(), VORN_STANDIN_TAKE_LAST_MOUSE_MESSAGE, 0, 0));
    EXPECT_EQ(seen, c.objectSees ? c.message : 0u) << "row " << row;
    // Only a left press or double click keeps the capture, and any release frees it.
    EXPECT_EQ(GetCapture() == control->Handle(), c.captured) << "row " << row;
  }
}

// The object is asked to realise its palette only when the change is in the foreground. Without an
// object PaletteChanged does nothing.
TEST_F(PlayerControlTest, APaletteChangeInTheForegroundLetsTheObjectRealizeItsPalette) {
  auto control = MakeStandinControl();
  ASSERT_NE(control, nullptr);
  const auto queries = [&control] {
    return SendMessageA(control->Handle(), VORN_STANDIN_GET_PALETTE_QUERIES_MESSAGE, 0, 0);
  };
  const LRESULT before = queries();
  EXPECT_FALSE(control->PaletteChanged(false));
  EXPECT_EQ(queries(), before);
  EXPECT_TRUE(control->PaletteChanged(true));
  EXPECT_EQ(queries(), before + 1);

  NoObjectProvider provider;
  auto empty = MakeControl(&provider);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->PaletteChanged(true));
}

// The text the object itself holds for `get`, asked past the control.
std::string ObjectText(const TFlashPlayerControl& control,
                       HRESULT (STDMETHODCALLTYPE flashhost::win32::IShockwaveFlash::*get)(BSTR*)) {
  flashhost::win32::IShockwaveFlash* flash = nullptr;
  EXPECT_EQ(control.FlashObject()->QueryInterface(flashhost::win32::kShockwaveFlashId,
                                                  reinterpret_cast<void**>(&flash)),
            S_OK);
  if (!flash) return "(no interface)";
  test::Bstr value;
  EXPECT_EQ((flash->*get)(value.out()), S_OK);
  flash->Release();
  const std::wstring text = value.text();
  return std::string(text.begin(), text.end());
}
std::string ObjectVariable(const TFlashPlayerControl& control, const wchar_t* name) {
  flashhost::win32::IShockwaveFlash* flash = nullptr;
  control.FlashObject()->QueryInterface(flashhost::win32::kShockwaveFlashId,
                                        reinterpret_cast<void**>(&flash));
  if (!flash) return "(no interface)";
  test::Bstr value;
  // Reading through GetVariable without going through the control shows what reached the object.
  flash->GetVariable(test::Bstr(name), value.out());
  flash->Release();
  const std::wstring text = value.text();
  return std::string(text.begin(), text.end());
}

// With the version 6 module, the control keeps SWRemote, Stacking and FlashVars to itself but
// passes SetVariable on to the object.
TEST_F(PlayerControlTest, Flash6GetsNeitherSWRemoteNorStackingNorFlashVarsButGetsSetVariable) {
  // The 6.0.0.0 build through a code provider of its own over the module's bytes.
  const std::vector<std::uint8_t> bytes = test::FileBytes(test::OwnMachineModules().standinFlash6);
  flashhost::MemoryByteStream stream(bytes);
  flashhost::win32::Win32ModuleServices services;
  flashhost::TFlashOCXCodeProviderBasedOnStream provider(
      &stream, std::make_unique<flashhost::TDLLLoader>(services), flashhost::win32::Win32Locales());
  ASSERT_TRUE(provider.IsReady()) << provider.LoadError().message();
  flashhost::Error error;
  auto control = TFlashPlayerControl::Create(
      m_parent, &provider, *FlashHostComponent::Process().ContentManager(), &error);
  ASSERT_NE(control, nullptr) << error.message();
  ASSERT_NE(control->FlashObject(), nullptr);
  // The major version reported by the version 6 module decides which calls the control will make.
  EXPECT_EQ(control->GetMajorVersion(), 6);

  control->SetSWRemote("remote");
  control->SetStacking("below");
  control->SetFlashVars("a=1");
  control->SetVariable("name", "value");
  // The values stay the control's own...
  EXPECT_EQ(control->SWRemote(), "remote");
  EXPECT_EQ(control->Stacking(), "below");
  EXPECT_EQ(control->FlashVars(), "a=1");
  // ... and never reached the object, which has them at slots a Flash 6 does not.
  EXPECT_EQ(ObjectText(*control, &flashhost::win32::IShockwaveFlash::get_SWRemote), "");
  EXPECT_EQ(ObjectText(*control, &flashhost::win32::IShockwaveFlash::get_FlashVars), "");
  EXPECT_EQ(ObjectVariable(*control, L"name"), "value");
}

// A version 10 object is treated as version 8, which is enough for FlashVars and CallFunction to
// be passed on.
TEST_F(PlayerControlTest, Flash10IsTreatedAs8AndGetsCallFunctionAndFlashVars) {
  char folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string path = std::string(folder) + "vorn-player-control-call-" +
                           std::to_string(GetCurrentProcessId()) + ".movie";
  std::ofstream(path, std::ios::binary) << VORN_STANDIN_MOVIE_MAGIC
      "\n"
      "callback hello <string>hi</string>\n";
  flashhost::Error error;
  auto control =
      TFlashPlayerControl::Create(m_parent, FlashHostComponent::Process().CodeProvider(),
                                  *FlashHostComponent::Process().ContentManager(), &error);
  ASSERT_NE(control, nullptr) << error.message();
  // The real major version and the effective version are reported separately.
  EXPECT_EQ(control->GetMajorVersion(), 10);
  EXPECT_EQ(control->GetEffectiveVersion(), 8);

  control->SetFlashVars("a=1&b=2");
  EXPECT_EQ(ObjectText(*control, &flashhost::win32::IShockwaveFlash::get_FlashVars), "a=1&b=2");
  control->SetMovie(path);
  // The movie's callback line gives the answer the object returns for "hello".
  EXPECT_EQ(control->CallFunction("<invoke name=\"hello\" returntype=\"xml\"/>"),
            "<string>hi</string>");
  // The object's failure comes back as an error.
  EXPECT_THROW(control->CallFunction("<invoke name=\"unknown\" returntype=\"xml\"/>"),
               flashhost::Error);
  DeleteFileA(path.c_str());
}

}  // namespace
