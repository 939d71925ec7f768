#pragma once
// Run-time class records: type tests by class record and creation by class name.
//
// A class that takes part declares itself with KS_DECLARE_DYNAMIC (type tests
// only) or KS_DECLARE_DYNCREATE (also creatable by name) in its body, and
// implements the record with the matching KS_IMPLEMENT_* macro in its source.
// Creatable classes enter a process-wide registry by name when their source
// file is loaded; layers are linked whole so no record is dropped.

#include <string>
#include <string_view>
#include <vector>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();

    // True when this class is pBase or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* pBase) const;
    // A new object of this class, or null when the class is not creatable.
    CObject* CreateObject() const;

    // The registered creatable class of that name, or null.
    static const CRuntimeClass* FromName(std::string_view name);
    // Creates an object by class name; null when no creatable class has the name.
    static CObject* CreateObject(std::string_view name);
    // Names of every registered class, sorted.
    static std::vector<std::string> RegisteredNames();
};

// Enters a record into the registry; used by KS_IMPLEMENT_DYNCREATE.
struct CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(const CRuntimeClass* cls);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define KS_RUNTIME_CLASS(cls) (&cls::class##cls)

#define KS_DECLARE_DYNAMIC(cls)                         \
public:                                                 \
    static const CRuntimeClass class##cls;              \
    static const CRuntimeClass* GetThisClass() { return &class##cls; } \
    const CRuntimeClass* GetRuntimeClass() const override;

#define KS_DECLARE_DYNCREATE(cls) \
    KS_DECLARE_DYNAMIC(cls)       \
    static CObject* CreateObject();

#define KS_IMPLEMENT_DYNAMIC(cls, base)                                                  \
    const CRuntimeClass cls::class##cls = {#cls, KS_RUNTIME_CLASS(base), nullptr};      \
    const CRuntimeClass* cls::GetRuntimeClass() const { return KS_RUNTIME_CLASS(cls); }

#define KS_IMPLEMENT_DYNCREATE(cls, base)                                                   \
    CObject* cls::CreateObject() { return new cls; }                                       \
    const CRuntimeClass cls::class##cls = {#cls, KS_RUNTIME_CLASS(base), cls::CreateObject}; \
    const CRuntimeClass* cls::GetRuntimeClass() const { return KS_RUNTIME_CLASS(cls); }    \
    static const CRuntimeClassRegistrar ks_registrar_##cls(KS_RUNTIME_CLASS(cls));

// Dynamic cast by run-time class record; null when obj is not of that kind.
template <class T>
T* KsDynamicDowncast(CObject* obj)
{
    return obj && obj->IsKindOf(T::GetThisClass()) ? static_cast<T*>(obj) : nullptr;
}
template <class T>
const T* KsDynamicDowncast(const CObject* obj)
{
    return obj && obj->IsKindOf(T::GetThisClass()) ? static_cast<const T*>(obj) : nullptr;
}
