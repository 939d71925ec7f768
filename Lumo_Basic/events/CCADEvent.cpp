/*
 * Defines the run-time class records behind the event classes, with CCADEvent as the common base
 * under CObject. The event manager matches handlers through these records, so the base named in a
 * line decides who receives the event.
 */
#include "Lumo_Basic/events/CCADEvent.h"

KS_IMPLEMENT_DYNAMIC(CCADEvent, CObject)
CCADEvent::~CCADEvent() = default;

// Each class here names CCADEvent directly as its base, so a handler registered for CCADEvent
// receives them all, while one for CGeoChangedEvent receives none of its siblings.
KS_IMPLEMENT_DYNAMIC(CGlobalSettingChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CMessageEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(COutputEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CProjectSettingsChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CColorSetupChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(C3DExportProfileChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CSelectionEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(C2DExportProfileChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CMassDisProfileChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CCADDocExChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CGeoChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CMDCurveChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CFinishedPartChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CRawMaterialChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CTemplateChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CPassPartChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(C3DWidgetChangedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CCADDocClosedEvent, CCADEvent)
KS_IMPLEMENT_DYNAMIC(CViewModeChangedEvent, CCADEvent)
