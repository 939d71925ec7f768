#pragma once
// The kernel's exception for inconsistent geometry data (thrown, for
// example, by the patch-surface builders). Carries the offending entity,
// not owned; source line -1 and source file "???".

#include "Lumo_Basic/exception/CExceptionBase.h"

#include <string>

class CGeo;

class CGeoException : public CExceptionBase {
public:
    CGeoException(CGeo* entity, const std::string& message);

    CGeo* GetGeo() const { return m_pGeo; }

private:
    CGeo* m_pGeo;
};
