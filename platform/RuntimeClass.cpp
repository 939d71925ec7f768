/*
 * Answers type tests by walking a record's base pointers from the one the virtual GetRuntimeClass
 * returns, and creates objects by name through one mutex-guarded map. Registrar objects fill the
 * map while their source files are initialised; lookups then hand out the registered pointer,
 * whose factory makes the object.
 */
#include "platform/RuntimeClass.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    // The transparent std::less<> lets find take a string_view without building a string.
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

// Function-local so registrars in any translation unit find it constructed.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const
{
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass)
        if (cls == pBase)
            return true;
    return false;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.byName.find(name);
    return it == reg.byName.end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject(std::string_view name)
{
    // FromName drops its lock on return, so the factory runs unlocked and a constructor may look
    // up classes itself.
    const CRuntimeClass* cls = FromName(name);
    return cls ? cls->CreateObject() : nullptr;
}

std::vector<std::string> CRuntimeClass::RegisteredNames()
{
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    std::vector<std::string> names;
    for (const auto& [name, cls] : reg.byName)
        names.push_back(name);
    return names;
}

CRuntimeClassRegistrar::CRuntimeClassRegistrar(const CRuntimeClass* cls)
{
    Registry& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    // emplace keeps the first record when a name comes twice.
    reg.byName.emplace(cls->m_lpszClassName, cls);
}
