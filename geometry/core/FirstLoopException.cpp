#include "geometry/core/FirstLoopException.h"

void FirstLoopException::Keep(std::exception_ptr failure) noexcept
{
    // Several threads may fail at once; the first to get here is kept.
#pragma omp critical(FirstLoopExceptionKeep)
    if (!m_failure)
        m_failure = std::move(failure);
}
