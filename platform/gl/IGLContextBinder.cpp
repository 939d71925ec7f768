/*
 * Keeps one flag per thread, false until a binder reports a context current there.
 */
#include "platform/gl/IGLContextBinder.h"

namespace {
thread_local bool t_contextCurrent = false;
}

void MarkGLContextCurrent(bool current)
{
    t_contextCurrent = current;
}

bool IsGLContextCurrentOnThisThread()
{
    return t_contextCurrent;
}
