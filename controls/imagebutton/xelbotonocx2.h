#pragma once

#include "controls/imagebutton/export.h"

#include <stdint.h>

// The entry points of the control library, with the roles of an in-process
// component server's four exports. Class and interface identifiers are texts:
// a GUID in braces ("{...}", any case) or the registered name.

typedef int32_t XelHRESULT;

#define XEL_S_OK ((XelHRESULT)0)
#define XEL_S_FALSE ((XelHRESULT)1)
#define XEL_E_UNEXPECTED ((XelHRESULT)0x8000FFFFu)
#define XEL_E_NOINTERFACE ((XelHRESULT)0x80004002u)
#define XEL_E_POINTER ((XelHRESULT)0x80004003u)
#define XEL_CLASS_E_CLASSNOTAVAILABLE ((XelHRESULT)0x80040111u)
#define XEL_SELFREG_E_CLASS ((XelHRESULT)0x80040201u)

// Names and identifiers of the library.
#define XELBOTON_PROGID "xelBotonOCX2.XelBoton2"
#define XELBOTON_CLSID "{3904AAF5-0FC5-4D42-A8F9-BC5951AD3953}"
#define XELBOTON_LIBID "{0BFD0280-D9A8-4899-BF3A-F865797DFBEA}"
#define XELBOTON_IID_XELBOTON2 "{3E009C0B-E6BD-4039-B488-C7A2C82C88D7}"
#define XELBOTON_IID_EVENTS "{60C8223B-0B1D-4B10-AA4C-014BA9E9B0BB}"
#define XELBOTON_IID_ICLASSFACTORY "{00000001-0000-0000-C000-000000000046}"
#define XELBOTON_IID_IUNKNOWN "{00000000-0000-0000-C000-000000000046}"

// The class factory of XelBoton2, a static table of the library.
typedef struct XelClassFactory
{
    uint32_t cbSize; // sizeof(XelClassFactory)
    const char *progId;
    const char *classId;
    // Creates a button (an imagebutton::XelBoton2, returned as its QWidget)
    // with parent (a QWidget, or null). riid: null, "IUnknown", "IDispatch",
    // "_XelBoton2" or one of their GUIDs. Needs a QApplication (else
    // XEL_E_UNEXPECTED); the caller owns the widget.
    XelHRESULT (*CreateInstance)(void *parent, const char *riid, void **ppvObject);
    // Non-zero keeps the library loaded until the matching unlock.
    XelHRESULT (*LockServer)(int32_t fLock);
} XelClassFactory;

#ifdef __cplusplus
extern "C" {
#endif

// XEL_S_OK when no button of the library lives and no lock is held, else
// XEL_S_FALSE.
XELBOTON_EXPORT XelHRESULT DllCanUnloadNow(void);
// The class factory (riid "IClassFactory", "IUnknown" or their GUIDs) of the
// class rclsid (its GUID or XELBOTON_PROGID) into *ppv.
XELBOTON_EXPORT XelHRESULT DllGetClassObject(const char *rclsid, const char *riid, void **ppv);
// Writes the library's class, type-library and interface keys below
// HKEY_CLASSES_ROOT of the user's registry store, the library file being this
// shared library; XEL_SELFREG_E_CLASS when the store refuses a write.
XELBOTON_EXPORT XelHRESULT DllRegisterServer(void);
// Removes the keys that DllRegisterServer writes (missing ones are no error).
XELBOTON_EXPORT XelHRESULT DllUnregisterServer(void);

#ifdef __cplusplus
}
#endif

// Types for resolving the entry points by name.
typedef XelHRESULT (*XelDllCanUnloadNowFn)(void);
typedef XelHRESULT (*XelDllGetClassObjectFn)(const char *, const char *, void **);
typedef XelHRESULT (*XelDllRegisterServerFn)(void);
typedef XelHRESULT (*XelDllUnregisterServerFn)(void);
