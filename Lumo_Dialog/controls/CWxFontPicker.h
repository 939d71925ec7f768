#pragma once
// The font dialog behind the grid's font rows: screen fonts with their
// effects (underline, strike-through), no colour. Sizes go between the
// stored pixel heights (at 96 per inch) and the dialog's points.

#include "Lumo_Dialog/api/IFontPicker.h"

#include <wx/font.h>

class wxWindow;

class CWxFontPicker : public IFontPicker {
public:
    explicit CWxFontPicker(wxWindow* parent) : m_parent(parent) {}

    std::optional<SGridFont> PickFont(const SGridFont& current, const std::string& caption) override;

    static wxFont ToWxFont(const SGridFont& font);
    static SGridFont FromWxFont(const wxFont& font);

private:
    wxWindow* m_parent;
};
