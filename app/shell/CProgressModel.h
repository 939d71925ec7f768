#pragma once
// What the working dialog shows, kept apart from the dialog's window so that
// progress can be reported from any thread: the reporting thread (a worker,
// thread 0 of a parallel loop) only changes this model; the UI thread shows
// the model's snapshot whenever the change counter moved.
//
// The state machine follows the dialog's life: no window until the first
// value report, then hidden, shown, hidden again, and gone after the end code
// (the next report makes it anew).

#include "Lumo_Basic/host/ProgressSink.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CProgressModel {
public:
    enum class EWindow { None, Hidden, Shown };

    struct SSnapshot {
        EWindow window = EWindow::None;
        std::string caption;
        std::string label1;
        std::string label2;
        int rangeLow = 0;
        int rangeHigh = 100;
        int position = 0;
        std::uint64_t generation = 0; // moves with every change
    };

    // Loads a string-table text (the phases' captions and descriptions).
    using TextLoader = std::function<std::string(unsigned id)>;

    explicit CProgressModel(TextLoader loader = {});

    // The value callback: answers whether the code was handled.
    bool OnValue(ProgressMsg code, int value);
    // The text callback: only while the dialog is shown.
    bool OnText(ProgressMsg code, const std::string& text);

    SSnapshot GetSnapshot() const;
    std::uint64_t GetGeneration() const;

private:
    bool OnValueLocked(ProgressMsg code, int value);
    void Changed() { ++m_state.generation; }

    mutable std::mutex m_lock;
    SSnapshot m_state;
    TextLoader m_loader;
};
