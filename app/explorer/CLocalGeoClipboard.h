#pragma once
// The geometry ids of the last copy or cut, kept in the process: the
// clipboard of a pane without the system clipboard (tests, tools).

#include "app/explorer/IGeoClipboard.h"

class CLocalGeoClipboard : public IGeoClipboard {
public:
    void PutGeoIds(const SGeoClipboardContent& content) override { m_content = content; }
    std::optional<SGeoClipboardContent> GetGeoIds() override { return m_content; }

private:
    std::optional<SGeoClipboardContent> m_content;
};
