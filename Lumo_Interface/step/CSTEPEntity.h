#pragma once
// Base of the STEP entity handlers: one stateless prototype per entity name
// turns instances of that entity into evaluated values through four hooks
// that the evaluator calls.
//
// A handler class derives CSTEPEntityBase<Mask, Class, Parent>, which sets
// the entity name, the supertype names and the hook mask of its prototype;
// the last level (the class's own) decides all three.

#include "Lumo_Interface/step/SP21Value.h"
#include "Lumo_Interface/step/SSTEPValue.h"
#include "platform/RuntimeClass.h"

#include <cstdint>
#include <map>
#include <type_traits>
#include <string>
#include <span>
#include <vector>

class CSTEPInstanceTable;

// Parameters of the parts of a complex instance by part name.
using STEPComplexParts = std::map<std::string, std::vector<SSTEPValue>>;

// Hook mask bits. Only HookComplex is consulted (to choose the part that
// evaluates a complex instance); the other hooks are always called.
enum STEPHookMask : int {
    HookSimple = 1,
    HookComplex = 2,
    HookLink = 4,
    HookFinish = 8,
};

class CSTEPEntity : public CObject {
public:
    static const CRuntimeClass runtimeClass;
    static const CRuntimeClass* GetThisClass() { return &runtimeClass; }
    const CRuntimeClass* GetRuntimeClass() const override;

    CSTEPEntity() = default;
    CSTEPEntity(const CSTEPEntity&) = delete;
    CSTEPEntity& operator=(const CSTEPEntity&) = delete;
    ~CSTEPEntity() override;

    // A simple instance: the evaluated values of its parameters in file
    // order -> its value. Default: the empty value.
    virtual SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const;
    // A complex instance, on the one part chosen to evaluate it. The entry
    // under this handler's own name holds its supertypes' parameters first.
    // Default: the empty value.
    virtual SSTEPValue EvaluateComplex(STEPComplexParts& parts) const;
    // Link pass, before any evaluation: instance is the number of the
    // instance being linked (for a nested typed value, of the instance that
    // holds it); the hook may add dependents and merge pairs to any instance
    // of the table and set context instances. Default: nothing.
    virtual void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
                      CSTEPInstanceTable& instances) const;
    // Finish pass, after every evaluation and merge: references holds one
    // entry per parameter, the referenced instance's value or null. Default:
    // nothing.
    virtual void Finish(SSTEPValue& value, std::vector<SSTEPValue*>& references) const;
    // Whether the evaluator may run EvaluateSimple on several instances at
    // once, on other threads: the hook reads its parameters, and the
    // geometry they share with other instances, without changing them, and
    // writes nothing but new objects and log lines. Default: false.
    virtual bool EvaluatesConcurrently() const;
    // Whether one EvaluateSimple of a concurrent hook takes long enough that
    // a few of them are worth other threads (a face bounded and trimmed);
    // short ones run concurrently only in large numbers. Default: false.
    virtual bool EvaluatesAtLength() const;

    std::string name;                    // entity name as written in files ("ADVANCED_FACE")
    std::vector<std::string> supertypes; // direct supertypes in declaration order
    int hookMask = 0;
};

// Sets name, mask and supertypes of Derived's prototype. Derived declares
// `static constexpr const char* EntityName` and, when it has supertypes
// besides Parent, `static constexpr const char* FurtherSupertypes` (names
// separated by commas).
template <int N, class Derived, class Parent>
class CSTEPEntityBase : public Parent {
public:
    static const CRuntimeClass runtimeClass;
    static const CRuntimeClass* GetThisClass() { return &runtimeClass; }
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    CSTEPEntityBase()
    {
        this->name = Derived::EntityName;
        this->hookMask = N;
        this->supertypes.clear();
        if constexpr (!std::is_same_v<Parent, CSTEPEntity>)
            this->supertypes.emplace_back(Parent::EntityName);
        if constexpr (requires { Derived::FurtherSupertypes; }) {
            // Only the class's own list: a list inherited from the parent
            // belongs to the parent's supertypes, not to this class's.
            bool own = true;
            if constexpr (requires { Parent::FurtherSupertypes; })
                own = &Derived::FurtherSupertypes != &Parent::FurtherSupertypes;
            if (own)
                AppendNames(Derived::FurtherSupertypes);
        }
    }

private:
    void AppendNames(const char* list)
    {
        std::string current;
        for (const char* p = list;; ++p) {
            if (*p == ',' || *p == '\0') {
                if (!current.empty())
                    this->supertypes.push_back(current);
                current.clear();
                if (*p == '\0')
                    break;
            } else if (*p != ' ') {
                current += *p;
            }
        }
    }
};

template <int N, class Derived, class Parent>
const CRuntimeClass CSTEPEntityBase<N, Derived, Parent>::runtimeClass = {Derived::ClassName, &Parent::runtimeClass,
                                                                         nullptr};
