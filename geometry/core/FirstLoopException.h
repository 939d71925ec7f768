#pragma once
// The first exception thrown in the body of a parallel loop, kept until the
// loop has ended: an exception that leaves an OpenMP loop body ends the
// program, so every body runs guarded and the caller sees the error after
// the loop.
//
//     FirstLoopException failure;
//     #pragma omp parallel for
//     for (long i = 0; i < n; ++i)
//         failure.Guard([&] { ... });
//     failure.Rethrow();

#include <exception>
#include <utility>

class FirstLoopException {
public:
    template <class Body>
    void Guard(Body&& body) noexcept
    {
        try {
            std::forward<Body>(body)();
        } catch (...) {
            Keep(std::current_exception());
        }
    }

    bool Caught() const { return static_cast<bool>(m_failure); }

    // Raises the kept exception, if any, on the calling thread.
    void Rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    void Keep(std::exception_ptr failure) noexcept;

    std::exception_ptr m_failure;
};
