/* sample.dll: a module with every part a module loader has to handle. Built without the C
   runtime so that its imports are only the ones written here and its entry point is ours. */
#include <windows.h>

#include "module_facts.h"

/* From ordinals.dll, which exports it by ordinal alone: this import is by ordinal. */
__declspec(dllimport) int UnnamedValue(void);

/* Two exports whose names differ only in letter case: a lookup must tell them apart. */
__declspec(dllexport) int GetValue(void) { return VORN_SAMPLE_UPPER_VALUE; }
__declspec(dllexport) int getvalue(void) { return VORN_SAMPLE_LOWER_VALUE; }

__declspec(dllexport) int ValueByOrdinalImport(void) { return UnnamedValue(); }

/* An import by name from kernel32. */
__declspec(dllexport) DWORD ProcessIdByNamedImport(void) { return GetCurrentProcessId(); }

/* Absolute addresses in data: each entry needs a base relocation when the module is not mapped
   at its preferred base. */
__declspec(dllexport) int (*const RelocatedFunctions[3])(void) = {GetValue, getvalue,
                                                                  ValueByOrdinalImport};

__declspec(dllexport) int SumThroughRelocatedFunctions(void) {
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += RelocatedFunctions[i]();
  return sum;
}

static void RecordEvent(const char* event) {
  char events[256];
  DWORD length = GetEnvironmentVariableA(VORN_SAMPLE_EVENTS_VARIABLE, events, sizeof events);
  if (length == 0 || length + 1 + lstrlenA(event) >= sizeof events) {
    events[0] = '\0';
  } else {
    lstrcatA(events, " ");
  }
  lstrcatA(events, event);
  SetEnvironmentVariableA(VORN_SAMPLE_EVENTS_VARIABLE, events);
}

/* The entry point, under the name the linker looks for in a DLL. Thread events are left out:
   the process may start threads of its own. */
BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    RecordEvent("attach");
    if (GetEnvironmentVariableA(VORN_SAMPLE_REFUSE_ATTACH_VARIABLE, NULL, 0) > 0) return FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) RecordEvent("detach");
  return TRUE;
}
