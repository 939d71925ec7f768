/*
 * Queues a copy of the message as a toolkit-owned event.
 */
#include "app/ui/CAppMessageEvent.h"

wxDEFINE_EVENT(EVT_APP_MESSAGE, CAppMessageEvent);

void PostAppMessage(wxEvtHandler& target, const SAppMessage& message)
{
    wxQueueEvent(&target, new CAppMessageEvent(message));
}
