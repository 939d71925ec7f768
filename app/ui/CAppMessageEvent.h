#pragma once
// The program's own messages as one event type of the toolkit, posted to
// the main frame (from any thread: wxQueueEvent is safe).

#include "app/shell/AppMessages.h"

#include <wx/event.h>

class CAppMessageEvent;
wxDECLARE_EVENT(EVT_APP_MESSAGE, CAppMessageEvent);

class CAppMessageEvent : public wxEvent {
public:
    explicit CAppMessageEvent(const SAppMessage& message = {AppMsg::RefreshDropDowns})
        : wxEvent(0, EVT_APP_MESSAGE), m_message(message)
    {
    }
    wxEvent* Clone() const override { return new CAppMessageEvent(*this); }
    const SAppMessage& GetMessage() const { return m_message; }

private:
    SAppMessage m_message;
};

// Posts the message to the window's handler.
void PostAppMessage(wxEvtHandler& target, const SAppMessage& message);
