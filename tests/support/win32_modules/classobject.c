/* classobject.dll: the class-object export a Flash module has, in its least form, so that a
   code provider can be tested to the object it creates. Built without the C runtime, like the
   other test modules. */
#include <unknwn.h>
#include <windows.h>

#include "module_facts.h"

/* The interface ids it answers, written out: the module links no id library. */
static const GUID kFlashClassId = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
static const GUID kUnknownId = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const GUID kClassFactoryId = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

static volatile LONG references;

static BOOL SameGuid(const GUID* a, const GUID* b) {
  const BYTE* x = (const BYTE*)a;
  const BYTE* y = (const BYTE*)b;
  for (int i = 0; i < (int)sizeof(GUID); ++i) {
    if (x[i] != y[i]) return FALSE;
  }
  return TRUE;
}

__declspec(dllexport) LONG OutstandingReferences(void) { return references; }

/* The objects: IUnknown alone, freed with their last reference. */
typedef struct {
  IUnknown iface;
  LONG count;
} Object;

static ULONG STDMETHODCALLTYPE ObjectAddRef(IUnknown* self) {
  InterlockedIncrement(&references);
  return (ULONG)InterlockedIncrement(&((Object*)self)->count);
}

static ULONG STDMETHODCALLTYPE ObjectRelease(IUnknown* self) {
  InterlockedDecrement(&references);
  const LONG left = InterlockedDecrement(&((Object*)self)->count);
  if (left == 0) HeapFree(GetProcessHeap(), 0, self);
  return (ULONG)left;
}

static HRESULT STDMETHODCALLTYPE ObjectQueryInterface(IUnknown* self, REFIID id, void** object) {
  if (!SameGuid(id, &kUnknownId)) {
    *object = NULL;
    return E_NOINTERFACE;
  }
  ObjectAddRef(self);
  *object = self;
  return S_OK;
}

static IUnknownVtbl objectMethods = {ObjectQueryInterface, ObjectAddRef, ObjectRelease};

/* The factory: one, static; its references count in the total like an object's. */
static ULONG STDMETHODCALLTYPE FactoryAddRef(IClassFactory* self) {
  (void)self;
  return (ULONG)InterlockedIncrement(&references);
}

static ULONG STDMETHODCALLTYPE FactoryRelease(IClassFactory* self) {
  (void)self;
  return (ULONG)InterlockedDecrement(&references);
}

static HRESULT STDMETHODCALLTYPE FactoryQueryInterface(IClassFactory* self, REFIID id,
                                                       void** object) {
  if (!SameGuid(id, &kUnknownId) && !SameGuid(id, &kClassFactoryId)) {
    *object = NULL;
    return E_NOINTERFACE;
  }
  FactoryAddRef(self);
  *object = self;
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE FactoryCreateInstance(IClassFactory* self, IUnknown* outer,
                                                       REFIID id, void** object) {
  (void)self;
  *object = NULL;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!SameGuid(id, &kUnknownId)) return E_NOINTERFACE;
  Object* created = HeapAlloc(GetProcessHeap(), 0, sizeof(Object));
  if (!created) return E_OUTOFMEMORY;
  created->iface.lpVtbl = &objectMethods;
  created->count = 1;
  InterlockedIncrement(&references);
  *object = &created->iface;
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE FactoryLockServer(IClassFactory* self, BOOL lock) {
  (void)self;
  (void)lock;
  return S_OK;
}

static IClassFactoryVtbl factoryMethods = {FactoryQueryInterface, FactoryAddRef, FactoryRelease,
                                           FactoryCreateInstance, FactoryLockServer};
static IClassFactory factory = {&factoryMethods};

__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID id, void** object) {
  *object = NULL;
  if (!SameGuid(classId, &kFlashClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  return FactoryQueryInterface(&factory, id, object);
}
