#pragma once
// What a CAD view offers the sketcher record: its 2D mapping and the
// dimension dialog. The view installs it whenever it hands a sketch tool to
// the record; it uninstalls itself when the view goes.

#include "app/document/ISketcherHost.h"

class CCADViewEx;

class CViewSketcherHost : public ISketcherHost {
public:
    explicit CViewSketcherHost(CCADViewEx& view) : m_view(view) {}
    ~CViewSketcherHost() override;
    CViewSketcherHost(const CViewSketcherHost&) = delete;
    CViewSketcherHost& operator=(const CViewSketcherHost&) = delete;

    void Install() { SetSketcherHost(this); }

    bool GetSketchMapping(SSketchMapping& mapping) override;
    bool ShowDimensionDialog(const SDimensionDialogRequest& request) override;

private:
    CCADViewEx& m_view;
};
