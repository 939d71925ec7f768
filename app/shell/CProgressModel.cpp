/*
 * Turns progress reports into the state of the working dialog. OnValue creates that state on the
 * first report, moves it between hidden and shown, and sets its range and position; OnText changes
 * the texts. Both work under m_lock and count up the generation when something changes, so a
 * reader can compare GetGeneration with its last snapshot before fetching a new one.
 */
#include "app/shell/CProgressModel.h"

#include "Lumo_Basic/strings/StringTable.h"

namespace {

// The texts a fresh dialog shows until the operation names itself.
constexpr const char* kFreshCaption = "Main";
constexpr const char* kFreshLabel1 = "Desc";
constexpr const char* kFreshLabel2 = "Progress Label 2";

} // namespace

CProgressModel::CProgressModel(TextLoader loader) : m_loader(std::move(loader))
{
    // An empty loader is replaced, so OnValueLocked can call it without a test.
    if (!m_loader)
        m_loader = [](unsigned id) { return LoadResourceString(id); };
}

bool CProgressModel::OnValue(ProgressMsg code, int value)
{
    std::lock_guard guard(m_lock);
    return OnValueLocked(code, value);
}

// Expects m_lock to be held. It calls itself to pass on a phase's value; calling OnValue there
// would lock the same std::mutex twice on one thread.
bool CProgressModel::OnValueLocked(ProgressMsg code, int value)
{
    if (m_state.window == EWindow::None) {
        // Ending what never showed needs no window.
        if (code == PROGRESS_END)
            return true;
        m_state.window = EWindow::Hidden;
        m_state.caption = kFreshCaption;
        m_state.label1 = kFreshLabel1;
        m_state.label2 = kFreshLabel2;
        m_state.rangeLow = 0;
        m_state.rangeHigh = 100;
        m_state.position = 0;
        Changed();
    }

    switch (code) {
    case PROGRESS_END:
        // The old texts stay in m_state; the next report other than the end code overwrites them.
        m_state.window = EWindow::None;
        Changed();
        return true;
    case PROGRESS_SHOW:
        m_state.window = EWindow::Shown;
        Changed();
        return true;
    case PROGRESS_HIDE:
        m_state.window = EWindow::Hidden;
        Changed();
        return true;
    case PROGRESS_RANGE:
        m_state.rangeHigh = value;
        Changed();
        return true;
    case PROGRESS_POS:
        m_state.position = value;
        Changed();
        return true;
    case PROGRESS_FULL:
        m_state.position = m_state.rangeHigh;
        Changed();
        return true;
    default:
        break;
    }

    unsigned captionId = 0;
    unsigned descriptionId = 0;
    // Any other code may name a phase, which has two string ids; a code without them is not
    // handled.
    if (!GetProgressPhaseStrings(code, captionId, descriptionId))
        return false;
    // The loader runs under m_lock, so it must not call back into this model.
    m_state.caption = m_loader(captionId);
    m_state.label1 = m_loader(descriptionId);
    m_state.window = EWindow::Shown;
    Changed();
    // A phase sent with 250 gets rangeHigh 250, with 0 it gets position 0, and a negative value
    // leaves both as they were.
    if (value == 0)
        OnValueLocked(PROGRESS_POS, 0);
    else if (value > 0)
        OnValueLocked(PROGRESS_RANGE, value);
    return true;
}

bool CProgressModel::OnText(ProgressMsg code, const std::string& text)
{
    std::lock_guard guard(m_lock);
    if (m_state.window != EWindow::Shown)
        return false;
    switch (code) {
    case PROGRESS_CAPTION:
        m_state.caption = text;
        break;
    case PROGRESS_DESCRIPTION:
        m_state.label1 = text;
        break;
    case PROGRESS_TEXT3:
        m_state.label2 = text;
        break;
    default:
        return false;
    }
    Changed();
    return true;
}

CProgressModel::SSnapshot CProgressModel::GetSnapshot() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

std::uint64_t CProgressModel::GetGeneration() const
{
    std::lock_guard guard(m_lock);
    return m_state.generation;
}
