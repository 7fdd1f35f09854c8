/* What the stand-in Flash control (standin_flash.dll, standin_flash6.dll) holds and answers, in
   one place for its sources, its resource script and the tests. Plain C macros: the resource
   compiler reads this file too. README.md says what the control does on each call. */
#ifndef VORN_TESTS_SUPPORT_WIN32_MODULES_STANDIN_FLASH_STANDIN_FACTS_H
#define VORN_TESTS_SUPPORT_WIN32_MODULES_STANDIN_FLASH_STANDIN_FACTS_H

/* The two builds of the same sources differ in their version alone: the build defines
   VORN_STANDIN_GENERATION as 6 for standin_flash6.dll. The packed version is the product
   version of the version resource one byte a part, as the code provider reads it; FlashVersion
   answers, as a Flash control does, the major version in bits 16 to 23 and the minor below. */
#define VORN_STANDIN_MODULE_NAME "standin_flash.dll"
#define VORN_STANDIN6_MODULE_NAME "standin_flash6.dll"
#define VORN_STANDIN_VERSION 10, 1, 53, 64
#define VORN_STANDIN_VERSION_TEXT "10.1.53.64"
#define VORN_STANDIN_PACKED_VERSION 0x0A013540
#define VORN_STANDIN_FLASH_VERSION 0x000A0001
#define VORN_STANDIN6_VERSION 6, 0, 0, 0
#define VORN_STANDIN6_VERSION_TEXT "6.0.0.0"
#define VORN_STANDIN6_PACKED_VERSION 0x06000000
#define VORN_STANDIN6_FLASH_VERSION 0x00060000

/* Resources, US English only: the cursor of its window class and the menu it loads with its
   window (a popup whose one item is VORN_STANDIN_MENU_ITEM_ID). */
#define VORN_STANDIN_CURSOR_GROUP_ID 7
#define VORN_STANDIN_MENU_NAME "STANDINMENU"
#define VORN_STANDIN_MENU_ITEM_ID 201

/* The window class it registers with RegisterClassExA under its own instance handle. */
#define VORN_STANDIN_WINDOW_CLASS "VornStandinFlashWindow"
/* Messages its window answers: the menu handle it loaded (0 when LoadMenuA failed), and how
   many times its menu was asked for (right-button releases and context-menu key presses that
   reached it). It does not open the menu: a modal menu would wait for a click no test makes. */
#define VORN_STANDIN_GET_MENU_MESSAGE 0x8001          /* WM_APP + 1 */
#define VORN_STANDIN_GET_MENU_REQUESTS_MESSAGE 0x8002 /* WM_APP + 2 */
/* Its window answers this with the number of SetExtent calls its object took. */
#define VORN_STANDIN_GET_SET_EXTENT_CALLS_MESSAGE 0x8003 /* WM_APP + 3 */
/* Its window answers these with a pointer to the last message record its object was offered as
   an accelerator (TranslateAccelerator) and as a mnemonic (OnMnemonic); all zero before any. */
#define VORN_STANDIN_GET_LAST_ACCELERATOR_MESSAGE 0x8004 /* WM_APP + 4 */
#define VORN_STANDIN_GET_LAST_MNEMONIC_MESSAGE 0x8005    /* WM_APP + 5 */
/* Its window answers this with the last mouse message it got since the last asking (0: none),
   and this with how many WM_QUERYNEWPALETTE it got (each answered TRUE: it realizes its
   palette). */
#define VORN_STANDIN_TAKE_LAST_MOUSE_MESSAGE 0x8006     /* WM_APP + 6 */
#define VORN_STANDIN_GET_PALETTE_QUERIES_MESSAGE 0x8007 /* WM_APP + 7 */
/* Its window answers this with how many times its object was asked for the activation call
   wParam names (below). */
#define VORN_STANDIN_GET_ACTIVATION_CALLS_MESSAGE 0x8008 /* WM_APP + 8 */
#define VORN_STANDIN_UI_ACTIVATE_VERB 0                  /* DoVerb(OLEIVERB_UIACTIVATE) */
#define VORN_STANDIN_UI_DEACTIVATE 1                     /* UIDeactivate */
#define VORN_STANDIN_DOC_WINDOW_ACTIVATED 2              /* OnDocWindowActivate(TRUE) */
#define VORN_STANDIN_DOC_WINDOW_DEACTIVATED 3            /* OnDocWindowActivate(FALSE) */
#define VORN_STANDIN_ACTIVATION_CALL_KINDS 4

/* Variables a host sets with SetVariable to steer the object (decimal numbers, or words):
   the virtual key its TranslateAccelerator takes (answers S_OK for a key press of it), the
   virtual key it lists as its one keyboard mnemonic in GetControlInfo, and how in-place
   activation goes: "refused" fails it before OnInPlaceActivate, "windowless" activates without
   making a window. */
#define VORN_STANDIN_ACCELERATOR_KEY_VARIABLE "standin.acceleratorKey"
#define VORN_STANDIN_MNEMONIC_KEY_VARIABLE "standin.mnemonicKey"
#define VORN_STANDIN_IN_PLACE_ACTIVATION_VARIABLE "standin.inPlaceActivation"

/* The movie format (README.md): a text file whose first line is this. */
#define VORN_STANDIN_MOVIE_MAGIC "standin-movie"
/* Variables the control sets itself, read with GetVariable. */
#define VORN_STANDIN_GENERATED_CODE_VARIABLE                                                 \
  "standin.generatedCode"                                        /* "42" or "not executable" \
                                                                  */
#define VORN_STANDIN_RETURN_VALUE_VARIABLE "standin.returnValue" /* the last SetReturnValue */
#define VORN_STANDIN_GENERATED_CODE_RESULT 42

#endif
