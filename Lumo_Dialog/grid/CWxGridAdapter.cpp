/*
 * Presents a property grid to its callers as a tree of IGridRow objects. AddRow has Build turn a
 * RowDesc into a property, inserts it in the grid and wraps it in a CRow, kept in m_rows under the
 * property's pointer. RowOf and PropertyOf translate between the two sides, and OnChanged uses
 * this to pass the grid's change events on as rows. A CRow holds a bare pointer to its property,
 * so rows have to leave m_rows before the grid deletes their properties.
 */
#include "Lumo_Dialog/grid/CWxGridAdapter.h"

#include "Lumo_Dialog/api/NumberRowRules.h"
#include "Lumo_Dialog/grid/CButtonProperties.h"
#include "Lumo_Dialog/grid/CCheckboxProperty.h"
#include "Lumo_Dialog/grid/CColourRowProperty.h"
#include "Lumo_Dialog/grid/CDoublePairButtonProp.h"
#include "Lumo_Dialog/grid/CChoiceProperties.h"
#include "Lumo_Dialog/grid/CCrossSectionProperty.h"
#include "Lumo_Dialog/grid/CFileProperty.h"
#include "Lumo_Dialog/grid/CFontProperty.h"
#include "Lumo_Dialog/controls/CWxFontPicker.h"
#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/CNumberWithUnitProp.h"
#include "Lumo_Dialog/grid/CRadioButtonProperty.h"
#include "Lumo_Dialog/grid/CSliderProp.h"
#include "Lumo_Dialog/grid/CVertexProperty.h"

#include <fmt/format.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

namespace {

wxString W(const std::string& s)
{
    return wxString::FromUTF8(s);
}

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
wxColour ToColour(uint32_t rgb)
{
    return wxColour(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The inverse of ToColour, without alpha: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t FromColour(const wxColour& c)
{
    return c.Red() | (c.Green() << 8) | (c.Blue() << 16);
}

// A header: a bold caption and nothing to edit.
class CHeaderProperty : public wxPGProperty {
public:
    CHeaderProperty(const wxString& caption, const wxString& name) : wxPGProperty(caption, name)
    {
        SetValue(wxString());
    }
    const wxPGEditor* DoGetEditorClass() const override { return NoEditor(); }
    wxString ValueToString(wxVariant&, int = 0) const override { return {}; }
};

// Rows chosen from a drop-down list. The toolkit's list takes no typed text
// anyway, so a page's "not editable" (no free text) must not make the row
// read-only: a read-only row opens no list and could never be changed.
bool IsListRow(RowKind kind)
{
    return kind == RowKind::ComboBoxEx || kind == RowKind::CrossSection || kind == RowKind::IconList;
}

} // namespace

// One toolkit property seen as a grid row.
class CWxGridAdapter::CRow : public IGridRow {
public:
    // Keeps the parts of the description that are later answered from the row itself, such as the
    // choices and whether the value began as a double.
    CRow(CWxGridAdapter& owner, wxPGProperty* p, const RowDesc& desc)
        : m_owner(owner), m_p(p), m_kind(desc.kind), m_label(desc.label), m_choices(desc.choices),
          m_valueIsNumber(std::holds_alternative<double>(desc.value)), m_editable(desc.editable)
    {
    }

    RowKind Kind() const override { return m_kind; }
    uint64_t DataId() const override { return reinterpret_cast<uintptr_t>(m_p->GetClientData()); }
    std::string Caption() const override { return m_p->GetLabel().utf8_string(); }
    std::string Description() const override { return m_p->GetHelpString().utf8_string(); }
    std::string Label() const override { return m_label; }
    void SetCaption(const std::string& caption, const std::string& description) override
    {
        m_p->SetLabel(wxString::FromUTF8(caption));
        m_p->SetHelpString(wxString::FromUTF8(description));
        if (wxPropertyGrid* grid = m_p->GetGrid())
            grid->RefreshProperty(m_p);
    }

    // The special property classes are asked first, because their stored variant need not be the
    // row's value: a vertex row, for one, stores only a text. What is left is told apart by kind,
    // then by the variant's type, and text comes last. The alternative returned depends on the
    // class: a checkbox gives an int32_t, a radio button a bool.
    RowValue Value() const override
    {
        if (auto* n = dynamic_cast<CNumberWithUnitProp*>(m_p))
            return n->Number();
        if (auto* c = dynamic_cast<CCheckboxProperty*>(m_p))
            return static_cast<int32_t>(c->Checked());
        if (auto* r = dynamic_cast<CRadioButtonProperty*>(m_p))
            return r->Ticked();
        if (auto* s = dynamic_cast<CSliderProp*>(m_p))
            return static_cast<int32_t>(s->Position());
        if (auto* v = dynamic_cast<CVertexProperty*>(m_p))
            return v->Point();
        if (auto* i = dynamic_cast<CIconListProp*>(m_p))
            return static_cast<int32_t>(i->GetValue().GetLong());
        if (auto* c = dynamic_cast<CComboBoxExProp*>(m_p))
            return c->Text().utf8_string();
        if (auto* f = dynamic_cast<CFontProperty*>(m_p))
            return f->Font();
        const wxVariant v = m_p->GetValue();
        if (m_kind == RowKind::Colour) {
            wxColour colour;
            // Despite the arrow's direction, this reads the colour out of the variant.
            colour << v;
            return SGridColour{FromColour(colour)};
        }
        if (v.GetType() == "bool")
            return v.GetBool();
        if (v.GetType() == "long")
            return static_cast<int32_t>(v.GetLong());
        // A plain double row is a string property, so its number is read back from the text; a
        // text that is no number gives 0.0.
        if (m_valueIsNumber)
            return ReadNumberText(m_p->GetValueAsString().utf8_string()).value_or(0.0);
        // Number rows have returned above, so they never answer monostate.
        if (v.IsNull())
            return std::monostate{};
        return m_p->GetValueAsString().utf8_string();
    }

    // Follows the same order of classes as Value. The slider is set through SetValue and not
    // MoveTo, since MoveTo would report the row as changed. Where no special class matches, the
    // type held in the value decides, and a double is stored as text to match the string property
    // that Build makes for it.
    void SetValue(const RowValue& value) override
    {
        if (auto* n = dynamic_cast<CNumberWithUnitProp*>(m_p))
            n->SetValue(RowValueAsDouble(value));
        else if (auto* c = dynamic_cast<CCheckboxProperty*>(m_p))
            c->SetValue(static_cast<long>(RowValueAsInt(value)));
        else if (auto* r = dynamic_cast<CRadioButtonProperty*>(m_p)) {
            // Anything other than a bool true clears the tick, even an int32_t 1. The other
            // members of the group are not touched, as SetTicked changes this button alone.
            const bool* b = std::get_if<bool>(&value);
            r->SetTicked(b && *b);
        } else if (auto* s = dynamic_cast<CSliderProp*>(m_p))
            s->SetValue(static_cast<long>(RowValueAsInt(value)));
        else if (auto* v = dynamic_cast<CVertexProperty*>(m_p)) {
            // A value that holds no point leaves the row as it was; the font branch below does the
            // same.
            if (const SGridPoint* p = std::get_if<SGridPoint>(&value))
                v->SetPoint(*p);
        } else if (auto* i = dynamic_cast<CIconListProp*>(m_p))
            i->SetValue(static_cast<long>(RowValueAsInt(value)));
        else if (auto* c = dynamic_cast<CComboBoxExProp*>(m_p))
            c->SetText(W(RowValueAsText(value)));
        else if (auto* f = dynamic_cast<CFontProperty*>(m_p)) {
            if (const SGridFont* font = std::get_if<SGridFont>(&value))
                f->SetFont(*font);
        } else if (const SGridColour* colour = std::get_if<SGridColour>(&value)) {
            wxVariant v;
            v << ToColour(colour->rgb);
            m_p->SetValue(v);
        } else if (const double* d = std::get_if<double>(&value))
            m_p->SetValue(W(DoubleToText(*d)));
        else if (const int32_t* i = std::get_if<int32_t>(&value))
            m_p->SetValue(static_cast<long>(*i));
        else if (const bool* b = std::get_if<bool>(&value))
            m_p->SetValue(*b);
        else
            m_p->SetValue(W(RowValueAsText(value)));
        // Reached from each branch, also when the value was ignored.
        m_owner.m_grid.RedrawRow(m_p);
    }

    std::string ValueText() const override { return m_p->GetValueAsString().utf8_string(); }

    bool IsEnabled() const override { return m_p->IsEnabled(); }
    void Enable(bool enable) override { m_owner.m_grid.EnableProperty(m_p, enable); }
    // A list row never gets the read-only flag from this class, so its answer comes from
    // m_editable: after SetEditable(false) it answers false, yet its list still opens.
    bool IsEditable() const override { return IsListRow(m_kind) ? m_editable : !m_p->HasFlag(wxPG_PROP_READONLY); }
    void SetEditable(bool editable) override
    {
        // Stored for each kind of row, though only list rows read it back.
        m_editable = editable;
        // The flags value 0 leaves out recursion, so child rows keep their own read-only state.
        if (!IsListRow(m_kind))
            m_owner.m_grid.SetPropertyReadOnly(m_p, !editable, 0);
    }

    SNumberSettings Number() const override
    {
        // Other kinds of row answer default settings here and ignore SetNumber.
        if (auto* n = dynamic_cast<CNumberWithUnitProp*>(m_p))
            return n->Settings();
        return {};
    }
    void SetNumber(const SNumberSettings& settings) override
    {
        if (auto* n = dynamic_cast<CNumberWithUnitProp*>(m_p))
            n->SetSettings(settings);
    }

    std::vector<SRowChoice> Choices() const override { return m_choices; }

    std::vector<IGridRow*> RadioGroup() const override
    {
        // A button joins its group in its constructor, before AddRow has stored a row for it, so
        // RowOf can answer null for a member; such members are left out.
        std::vector<IGridRow*> members;
        if (auto* r = dynamic_cast<CRadioButtonProperty*>(m_p))
            for (CRadioButtonProperty* member : r->Group())
                if (IGridRow* row = m_owner.RowOf(member))
                    members.push_back(row);
        return members;
    }

    IGridRow* Parent() const override
    {
        wxPGProperty* parent = m_p->GetParent();
        // The root is the grid's own hidden property and has no CRow, so a top-level row answers
        // null.
        return parent && !parent->IsRoot() ? m_owner.RowOf(parent) : nullptr;
    }
    size_t ChildCount() const override { return m_p->GetChildCount(); }
    IGridRow* Child(size_t index) const override
    {
        // The range check comes before the cast to unsigned, so a large index can't wrap round to
        // an existing child.
        return index < m_p->GetChildCount() ? m_owner.RowOf(m_p->Item(static_cast<unsigned>(index))) : nullptr;
    }
    bool IsExpanded() const override { return m_p->IsExpanded(); }
    void Expand(bool expand) override
    {
        if (expand)
            m_owner.m_grid.Expand(m_p);
        else
            m_owner.m_grid.Collapse(m_p);
    }

    wxPGProperty* Property() const { return m_p; }

private:
    // Writes the shortest text that reads back as the same double, without the locale: 0.1 gives
    // "0.1".
    static std::string DoubleToText(double d) { return fmt::format("{}", d); }

    CWxGridAdapter& m_owner;
    // Owned by the grid, not by this row.
    wxPGProperty* m_p;
    RowKind m_kind;
    std::string m_label;
    std::vector<SRowChoice> m_choices;
    // Fixed when the row is made; a later SetValue with another type doesn't change how Value
    // reads the text.
    bool m_valueIsNumber;
    bool m_editable; // list rows: whether free text is wanted (it never is taken)
};

// The one font picker is shared by the font rows that Build makes.
CWxGridAdapter::CWxGridAdapter(CPropertiesPropGrid& grid)
    : m_grid(grid), m_fontPicker(std::make_shared<CWxFontPicker>(&grid))
{
    m_grid.Bind(wxEVT_PG_CHANGED, &CWxGridAdapter::OnChanged, this);
}

CWxGridAdapter::~CWxGridAdapter()
{
    // The handler is bound to this object, so it has to go before the adapter does. The arguments
    // must match those of Bind, or nothing is unbound.
    m_grid.Unbind(wxEVT_PG_CHANGED, &CWxGridAdapter::OnChanged, this);
}

// Makes the property but neither inserts nor registers it; AddRow does both. A description whose
// value has the wrong type still gives a row: a colour becomes black, a vertex or font a default
// one.
wxPGProperty* CWxGridAdapter::Build(const RowDesc& desc)
{
    const wxString caption = W(desc.caption);
    // The grid finds properties by name, so each gets its own: row1, row2 and so on. Clear doesn't
    // reset the counter, so names are not used twice.
    const wxString name = wxString::Format("row%zu", ++m_names);
    switch (desc.kind) {
    case RowKind::Group:
        return new wxPropertyCategory(caption, name);
    case RowKind::Colour: {
        const SGridColour* c = std::get_if<SGridColour>(&desc.value);
        return new CColourRowProperty(caption, name, ToColour(c ? c->rgb : 0));
    }
    case RowKind::NumberWithUnit:
        return new CNumberWithUnitProp(caption, name, RowValueAsDouble(desc.value), desc.number);
    case RowKind::Checkbox:
        return new CCheckboxProperty(caption, name, W(desc.label), RowValueAsInt(desc.value));
    case RowKind::Header:
        return new CHeaderProperty(caption, name);
    case RowKind::ComboBoxEx:
        return new CComboBoxExProp(caption, name, desc.choices, W(RowValueAsText(desc.value)), desc.pictureId);
    case RowKind::CrossSection:
        return new CCrossSectionProperty(caption, name, desc.choices, W(RowValueAsText(desc.value)), desc.pictureId);
    case RowKind::IconList:
        return new CIconListProp(caption, name, desc.choices, RowValueAsInt(desc.value), desc.pictureId);
    case RowKind::RadioGroup:
        return new CRadioButtonExProp(caption, name);
    case RowKind::RadioButton: {
        // If there is no previous row, or it is no radio button, the pointer is null and the new
        // button starts a group of its own.
        auto* previous = desc.radioPrevious ? dynamic_cast<CRadioButtonProperty*>(PropertyOf(*desc.radioPrevious)) : nullptr;
        return new CRadioButtonProperty(W(desc.label), caption, name, previous);
    }
    case RowKind::Vertex: {
        const SGridPoint* p = std::get_if<SGridPoint>(&desc.value);
        return new CVertexProperty(caption, name, p ? *p : SGridPoint{});
    }
    case RowKind::FullButton:
        // The first button text is used; a description without any gives an empty one.
        return new CFullButtonProperty(caption, name, desc.buttonTexts.empty() ? wxString() : W(desc.buttonTexts[0]));
    case RowKind::SingleButton:
        return new CSingleButtonProperty(caption, name, W(RowValueAsText(desc.value)),
                                         desc.buttonTexts.empty() ? wxString() : W(desc.buttonTexts[0]), desc.onClick);
    case RowKind::MultiButton: {
        std::vector<wxString> texts;
        for (const std::string& t : desc.buttonTexts)
            texts.push_back(W(t));
        return new CMultiButtonProperty(caption, name, std::move(texts), desc.onClick);
    }
    case RowKind::Slider:
        return new CSliderProp(caption, name, RowValueAsInt(desc.value));
    case RowKind::File:
        return new CFileProperty(caption, name, W(RowValueAsText(desc.value)), desc.fileFilter, desc.fileExtension);
    case RowKind::Font: {
        const SGridFont* f = std::get_if<SGridFont>(&desc.value);
        return new CFontProperty(caption, name, f ? *f : SGridFont{}, m_fontPicker);
    }
    case RowKind::DoublePair:
        return new CDoublePairButtonProp(caption, name, desc.onClick, desc.pairLimits);
    // Leaves the switch, so that the type held in desc.value picks the property class below: bool,
    // int32_t, double, and text for the rest.
    case RowKind::Value:
        break;
    }
    if (const bool* b = std::get_if<bool>(&desc.value))
        return new wxBoolProperty(caption, name, *b);
    if (const int32_t* i = std::get_if<int32_t>(&desc.value))
        return new wxIntProperty(caption, name, *i);
    if (const double* d = std::get_if<double>(&desc.value))
        // Shown without the user's locale, read back the same way.
        return new wxStringProperty(caption, name, W(fmt::format("{}", *d)));
    return new wxStringProperty(caption, name, W(RowValueAsText(desc.value)));
}

IGridRow* CWxGridAdapter::AddRow(IGridRow* parent, const RowDesc& desc)
{
    wxPGProperty* property = Build(desc);
    // The id is stored as a pointer's value and is not an address. It passes through uintptr_t, so
    // only as many bits survive as a pointer has.
    property->SetClientData(reinterpret_cast<void*>(static_cast<uintptr_t>(desc.dataId)));
    property->SetHelpString(W(desc.description));
    // With no parent, or one that is not a CRow, the new row goes to the top level.
    wxPGProperty* under = parent ? PropertyOf(*parent) : nullptr;
    if (under)
        m_grid.AppendIn(under, property);
    else
        m_grid.AppendIn(m_grid.GetRoot(), property);
    // Cell 0 is the caption column.
    if (desc.kind == RowKind::Header)
        property->GetOrCreateCell(0).SetFont(m_grid.GetFont().Bold());
    // List rows are passed over so that their list still opens; their CRow remembers the wish
    // instead.
    if (!desc.editable && !IsListRow(desc.kind))
        m_grid.SetPropertyReadOnly(property, true, 0);
    auto row = std::make_unique<CRow>(*this, property, desc);
    // Taken before the move, which empties the unique_ptr. The CRow itself stays at its address,
    // so the returned pointer holds until the row is removed.
    CRow* added = row.get();
    m_rows[property] = std::move(row);
    return added;
}

// Null for a property that has no row here, such as the root; several callers rely on that.
IGridRow* CWxGridAdapter::RowOf(const wxPGProperty* property) const
{
    const auto it = m_rows.find(property);
    return it == m_rows.end() ? nullptr : it->second.get();
}

wxPGProperty* CWxGridAdapter::PropertyOf(const IGridRow& row) const
{
    // A row of another IGridRow class has no property here and gives null.
    const auto* r = dynamic_cast<const CRow*>(&row);
    return r ? r->Property() : nullptr;
}

// Walks the grid in order and returns the first match, so with duplicate ids the earliest row
// wins. Properties without a row are passed over, which matters for id 0, as unset client data
// reads as 0 too.
IGridRow* CWxGridAdapter::FindByData(uint64_t dataId) const
{
    for (wxPropertyGridIterator it = m_grid.GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        wxPGProperty* p = *it;
        if (reinterpret_cast<uintptr_t>(p->GetClientData()) == dataId)
            if (IGridRow* row = RowOf(p))
                return row;
    }
    return nullptr;
}

// Drops the rows of a whole subtree. It must run while the properties still exist, because it
// walks their children; row pointers handed out earlier are invalid afterwards.
void CWxGridAdapter::Forget(wxPGProperty* property)
{
    for (unsigned i = 0; i < property->GetChildCount(); ++i)
        Forget(property->Item(i));
    m_rows.erase(property);
}

void CWxGridAdapter::RemoveChildren(IGridRow& row)
{
    wxPGProperty* property = PropertyOf(row);
    if (!property)
        return;
    while (property->GetChildCount() > 0) {
        wxPGProperty* child = property->Item(property->GetChildCount() - 1);
        // Has to come before DeleteProperty, which takes the child's own children with it.
        Forget(child);
        m_grid.DeleteProperty(child);
    }
}

void CWxGridAdapter::Clear()
{
    // Rows go before their properties, so none is left holding a pointer to a deleted one.
    // Pointers returned by AddRow end here.
    m_rows.clear();
    m_grid.Clear();
}

size_t CWxGridAdapter::TopCount() const
{
    // Counts the direct children of the root only, not rows nested in groups.
    return m_grid.GetRoot()->GetChildCount();
}

IGridRow* CWxGridAdapter::Top(size_t index) const
{
    wxPGProperty* root = m_grid.GetRoot();
    return index < root->GetChildCount() ? RowOf(root->Item(static_cast<unsigned>(index))) : nullptr;
}

void CWxGridAdapter::Freeze()
{
    // Freezing nests in wxWidgets, so each call needs its own Thaw before the grid paints again.
    m_grid.Freeze();
}

void CWxGridAdapter::Thaw()
{
    m_grid.Thaw();
}

bool CWxGridAdapter::EndEditCommit()
{
    // The grid sends its change events at once, so OnChanged and the page's callback may run
    // before this returns.
    return m_grid.CommitChangesFromEditor();
}

void CWxGridAdapter::OnChanged(wxPropertyGridEvent& event)
{
    // Lets other handlers of the same event run too.
    event.Skip();
    IGridRow* row = RowOf(event.GetProperty());
    // The callback comes last, as it may remove the row it is given. Changes to properties without
    // a row are not passed on.
    if (row && m_onChanged)
        m_onChanged(*row);
}
