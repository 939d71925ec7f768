/*
 * Counts nested operations and holds back a close request until the count returns to zero.
 */
#include "app/shell/CBusyState.h"

bool CBusyState::EndOperation()
{
    // An unmatched end must not push the count below zero, or the next operation would not count
    // as busy.
    if (m_depth > 0)
        --m_depth;
    if (m_depth > 0 || !m_closePending)
        return false;
    // Cleared so that one request leads to one close.
    m_closePending = false;
    return true;
}

bool CBusyState::RequestClose()
{
    if (m_depth == 0)
        return true;
    m_closePending = true;
    return false;
}
