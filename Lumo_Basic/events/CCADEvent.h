#pragma once
// Events through which the subsystems announce changes to each other.
//
// Every event is a CObject with a run-time class, so handlers registered for
// a class also receive the events of its subclasses. The event kind is a
// fixed code per class, set by the class's constructor. Texts are UTF-8.

#include "Lumo_Basic/host/OutputSink.h"
#include "Lumo_Basic/host/SSelectionIdent.h"
#include "platform/RuntimeClass.h"

#include <cstdint>
#include <string>
#include <utility>

class CCADEvent : public CObject {
    KS_DECLARE_DYNAMIC(CCADEvent)
public:
    explicit CCADEvent(int objectKind = 0, int documentId = 0)
        : CCADEvent(objectKind, documentId, 0)
    {
    }
    ~CCADEvent() override;

    int GetObjectKind() const { return m_objectKind; }
    int GetDocumentId() const { return m_documentId; }
    std::uint8_t GetEventKind() const { return m_eventKind; }

    // What the event reports; the raising and receiving sides agree on the
    // codes per event class.
    int m_objectKind;
    // Document concerned; 0 when the event is not tied to a document.
    int m_documentId;
    // Kept for the event layout; every event raises it as 0.
    int m_reserved = 0;
    // Fixed per class.
    std::uint8_t m_eventKind;

protected:
    CCADEvent(int objectKind, int documentId, std::uint8_t eventKind)
        : m_objectKind(objectKind), m_documentId(documentId), m_eventKind(eventKind)
    {
    }
};

// An event class without fields of its own.
#define KS_PLAIN_EVENT(cls, kind)                                          \
    class cls : public CCADEvent {                                         \
        KS_DECLARE_DYNAMIC(cls)                                            \
    public:                                                                \
        static constexpr std::uint8_t EventKind = kind;                    \
        explicit cls(int objectKind = 0, int documentId = 0)               \
            : CCADEvent(objectKind, documentId, EventKind)                 \
        {                                                                  \
        }                                                                  \
    };

// An event class with one integer field after object kind and document id.
#define KS_INT_EVENT(cls, kind, type, field, defaultValue)                         \
    class cls : public CCADEvent {                                                 \
        KS_DECLARE_DYNAMIC(cls)                                                    \
    public:                                                                        \
        static constexpr std::uint8_t EventKind = kind;                            \
        explicit cls(int objectKind = 0, int documentId = 0, type value = defaultValue) \
            : CCADEvent(objectKind, documentId, EventKind), field(value)           \
        {                                                                          \
        }                                                                          \
        type field;                                                                \
    };

KS_PLAIN_EVENT(CGlobalSettingChangedEvent, 1)
KS_PLAIN_EVENT(CProjectSettingsChangedEvent, 4)
KS_PLAIN_EVENT(CCADDocExChangedEvent, 12)
KS_PLAIN_EVENT(CRawMaterialChangedEvent, 25)
// The document id names the drawing.
KS_PLAIN_EVENT(CTemplateChangedEvent, 26)
// The recompute worker has rebuilt the document's plan: values that follow
// from the products (billet lengths, stations) are current again.
KS_PLAIN_EVENT(CPlanRecomputedEvent, 38)

KS_INT_EVENT(CColorSetupChangedEvent, 5, int, m_setupId, 0)
KS_INT_EVENT(C3DExportProfileChangedEvent, 7, int, m_profileId, 0)
KS_INT_EVENT(C2DExportProfileChangedEvent, 10, int, m_profileId, 0)
KS_INT_EVENT(CMassDisProfileChangedEvent, 11, int, m_profileId, 0)
// The entity's UID.
KS_INT_EVENT(CGeoChangedEvent, 15, std::uint64_t, m_uid, 0)
// 0 when the whole curve list changed.
KS_INT_EVENT(CMDCurveChangedEvent, 17, int, m_curveId, 0)
// Station index; -1 for the whole product.
KS_INT_EVENT(CFinishedPartChangedEvent, 21, int, m_index, -1)

// Handlers exist for these, but nothing raises them.
KS_PLAIN_EVENT(C3DWidgetChangedEvent, 0)
KS_PLAIN_EVENT(CCADDocClosedEvent, 0)
KS_PLAIN_EVENT(CViewModeChangedEvent, 0)

#undef KS_PLAIN_EVENT
#undef KS_INT_EVENT

// A text for the user, such as the update notice (object kind 11).
class CMessageEvent : public CCADEvent {
    KS_DECLARE_DYNAMIC(CMessageEvent)
public:
    static constexpr std::uint8_t EventKind = 2;
    explicit CMessageEvent(int objectKind = 0, int documentId = 0, std::string text = {})
        : CCADEvent(objectKind, documentId, EventKind), m_text(std::move(text))
    {
    }
    std::string m_text;
};

// One line for an output channel, posted by the application's output callback.
class COutputEvent : public CCADEvent {
    KS_DECLARE_DYNAMIC(COutputEvent)
public:
    static constexpr std::uint8_t EventKind = 3;
    COutputEvent(std::string text, OutputChannel channel)
        : CCADEvent(0, 0, EventKind), m_text(std::move(text)), m_channel(channel)
    {
    }
    std::string m_text;
    OutputChannel m_channel;
};

// Asks that an object be selected; sent at once by the explorer and the views.
class CSelectionEvent : public CCADEvent {
    KS_DECLARE_DYNAMIC(CSelectionEvent)
public:
    static constexpr std::uint8_t EventKind = 8;
    explicit CSelectionEvent(const SSelectionIdent& ident = {})
        : CCADEvent(0, 0, EventKind), m_ident(ident)
    {
    }
    SSelectionIdent m_ident;
};

// A part of a pass or product changed; -1 for none.
class CPassPartChangedEvent : public CCADEvent {
    KS_DECLARE_DYNAMIC(CPassPartChangedEvent)
public:
    static constexpr std::uint8_t EventKind = 37;
    explicit CPassPartChangedEvent(int objectKind = 0, int documentId = 0, int productIndex = -1,
                                   int positionIndex = -1)
        : CCADEvent(objectKind, documentId, EventKind),
          m_productIndex(productIndex),
          m_positionIndex(positionIndex)
    {
    }
    int m_productIndex;
    int m_positionIndex;
};
