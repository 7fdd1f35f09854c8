/* What the test modules hold, in one place for their sources, their resource script and the
   tests that check them. Plain C macros: the resource compiler reads this file too. */
#ifndef VORN_TESTS_SUPPORT_WIN32_MODULES_MODULE_FACTS_H
#define VORN_TESTS_SUPPORT_WIN32_MODULES_MODULE_FACTS_H

/* ordinals.dll: no entry point; one export by name and one by ordinal alone. */
#define VORN_ORDINALS_MODULE_NAME "ordinals.dll"
#define VORN_ORDINALS_NAMED_EXPORT "NamedValue"
#define VORN_ORDINALS_NAMED_ORDINAL 3
#define VORN_ORDINALS_NAMED_VALUE 3003
#define VORN_ORDINALS_UNNAMED_ORDINAL 7
#define VORN_ORDINALS_UNNAMED_VALUE 7007

/* sample.dll: its entry point appends "attach" and "detach" (space separated) to this
   environment variable of the process. */
#define VORN_SAMPLE_EVENTS_VARIABLE "VORN_SAMPLE_MODULE_EVENTS"
#define VORN_SAMPLE_UPPER_VALUE 1 /* GetValue */
#define VORN_SAMPLE_LOWER_VALUE 2 /* getvalue */

/* The version resource, US English only. The file version differs from the product version so
   that reading the wrong field shows. */
#define VORN_SAMPLE_PRODUCT_VERSION 10, 1, 53, 64
#define VORN_SAMPLE_PRODUCT_VERSION_TEXT "10.1.53.64"
#define VORN_SAMPLE_FILE_VERSION 2, 0, 7, 1
#define VORN_SAMPLE_FILE_VERSION_TEXT "2.0.7.1"
#define VORN_SAMPLE_CURSOR_GROUP_ID 1
#define VORN_SAMPLE_MENU_NAME "MAINMENU"
#define VORN_SAMPLE_MENU_ITEM_ID 101

#endif
