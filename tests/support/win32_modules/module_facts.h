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
   environment variable of the process, and refuses attach (returns FALSE) while the second one
   is set. */
#define VORN_SAMPLE_EVENTS_VARIABLE "VORN_SAMPLE_MODULE_EVENTS"
#define VORN_SAMPLE_REFUSE_ATTACH_VARIABLE "VORN_SAMPLE_MODULE_REFUSE_ATTACH"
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

/* classobject.dll: a COM server of the Flash class in the least form, no entry point.
   DllGetClassObject gives a class factory for the Flash class alone; the factory makes plain
   objects that have IUnknown and nothing else. The export below counts the references held on
   the factory and its objects together. Its version, US English only, is 11.2.202.235. */
#define VORN_CLASSOBJECT_MODULE_NAME "classobject.dll"
#define VORN_CLASSOBJECT_REFERENCES_EXPORT "OutstandingReferences"
#define VORN_CLASSOBJECT_PRODUCT_VERSION 11, 2, 202, 235
#define VORN_CLASSOBJECT_PRODUCT_VERSION_TEXT "11.2.202.235"

#endif
