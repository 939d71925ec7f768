/*
 * Copies the text into a new event, which the process-wide manager then owns.
 */
#include "Lumo_Basic/events/PostOutputEvent.h"

#include "Lumo_Basic/events/CEventManager.h"

void PostOutputEvent(OutputChannel channel, const std::string& text)
{
    CEventManager::GetInstance().PostEvent(new COutputEvent(text, channel));
}
