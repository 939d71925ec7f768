// The curve's node of the project file.

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CMasListItem.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr const char* kNameKey = "name";
// Kept only for a curve derived from open or empty geometry; files
// without the key have none.
constexpr const char* kGeometryNoteKey = "geometrynote";
// Per label: kind, x and y of point A, x and y of point B.
constexpr const char* kLabelsKey = "labels";
constexpr std::size_t kLabelValues = 5;

// The labels stored in the node; a record with an unknown kind or a value
// that is not a finite number is skipped. Texts are formed anew.
std::vector<SMassDisLabel> ReadLabels(const CArchiveNode& node)
{
    std::vector<SMassDisLabel> labels;
    const CArchiveValueArray* values = node.GetArray(kLabelsKey);
    if (!values)
        return labels;
    for (std::size_t i = 0; i + kLabelValues <= values->size(); i += kLabelValues) {
        double v[kLabelValues];
        bool usable = true;
        for (std::size_t k = 0; k < kLabelValues; ++k) {
            v[k] = (*values)[i + k].GetDouble();
            usable = usable && std::isfinite(v[k]);
        }
        if (!usable || v[0] < 1.0 || v[0] > 4.0 || v[0] != std::floor(v[0]))
            continue;
        labels.emplace_back(static_cast<int32_t>(v[0]), CVertex(v[1], v[2], 0.0), CVertex(v[3], v[4], 0.0));
    }
    return labels;
}

// The node name for a curve: its name, or when the parent already has a
// child of that name, the name with the first free " (n)" suffix.
std::string FreeChildName(const CArchiveNode& parent, const std::string& name)
{
    if (!parent.GetChild(name))
        return name;
    for (int n = 2;; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!parent.GetChild(candidate))
            return candidate;
    }
}

// Older files store the flags as int; a bool under the same key is accepted too.
int32_t ReadFlag(const CArchiveNode& node, const char* key, int32_t def)
{
    const CArchiveValue* v = node.GetValue(key);
    if (!v)
        return def;
    if (v->GetType() == AVT_INT)
        return v->GetInt() != 0 ? 1 : 0;
    if (v->GetType() == AVT_BOOL)
        return v->GetBool() ? 1 : 0;
    return def;
}

} // namespace

void CMasListItem::WriteText(CArchiveNode& parent) const
{
    const std::string key = FreeChildName(parent, m_header.name);
    CArchiveNode& node = parent.AddChild(key);
    // Curves are keyed by name; a second curve of one name keeps its name here.
    if (key != m_header.name)
        node.SetString(kNameKey, m_header.name);
    node.SetDword("color", m_header.color);
    node.SetInt("type", m_header.type);
    node.SetInt("scheme", m_header.scheme);
    node.SetTime("time", m_header.time);
    node.SetInt("showcurve", m_header.showcurve ? 1 : 0);
    node.SetInt("showheader", m_header.showheader ? 1 : 0);
    node.SetDouble("initialX", m_header.initialX);
    node.SetInt("composite", m_header.composite ? 1 : 0);
    node.SetDouble("volume", m_header.volume);

    CArchiveValueArray xy;
    xy.reserve(2 * m_rawPoints.size());
    for (const CPoint2D& p : m_rawPoints) {
        xy.push_back(CArchiveValue::Double(p.x));
        xy.push_back(CArchiveValue::Double(p.y));
    }
    node.SetValue("curvepoints", CArchiveValue::Array(std::move(xy)));

    filters.WriteText(node);

    if (m_header.composite) {
        CArchiveValueArray states;
        states.reserve(composites.size());
        for (int32_t s : composites)
            states.push_back(CArchiveValue::Int(s));
        node.SetValue("composites", CArchiveValue::Array(std::move(states)));
    }

    if (!m_header.geometryNote.empty())
        node.SetString(kGeometryNoteKey, m_header.geometryNote);

    // Labels are kept with their curve; files without the key have none.
    if (!labels.empty()) {
        CArchiveValueArray values;
        values.reserve(kLabelValues * labels.size());
        for (const SMassDisLabel& label : labels)
            for (double v : {static_cast<double>(label.kind), label.pointA.x, label.pointA.y, label.pointB.x,
                             label.pointB.y})
                values.push_back(CArchiveValue::Double(v));
        node.SetValue(kLabelsKey, CArchiveValue::Array(std::move(values)));
    }
}

void CMasListItem::ReadText(const CArchiveNode& node)
{
    m_header.color = node.GetDword("color", 0);
    m_header.type = node.GetInt("type", MCT_AXIAL);
    m_header.scheme = node.GetInt("scheme", 1);
    m_header.time = node.GetTime("time", CurrentTimeSeconds());
    m_header.showcurve = ReadFlag(node, "showcurve", 1);
    m_header.showheader = ReadFlag(node, "showheader", 1);
    m_header.initialX = node.GetDouble("initialX", 0.0);
    m_header.composite = ReadFlag(node, "composite", 0);
    m_header.volume = node.GetDouble("volume", 0.0);
    const CArchiveValue* note = node.GetValue(kGeometryNoteKey);
    m_header.geometryNote = note && note->GetString() ? *note->GetString() : std::string();

    m_rawPoints.RemoveAll();
    if (const CArchiveValueArray* xy = node.GetArray("curvepoints")) {
        // A trailing single value has no partner and is dropped.
        for (std::size_t i = 0; i + 1 < xy->size(); i += 2)
            m_rawPoints.Add(CPoint2D((*xy)[i].GetDouble(), (*xy)[i + 1].GetDouble()));
    }

    filters.ReadText(node);

    composites.clear();
    if (const CArchiveValueArray* states = node.GetArray("composites"))
        for (const CArchiveValue& s : *states)
            composites.push_back(s.GetInt());

    labels = ReadLabels(node);

    InvalidateComputed();
}

std::string CMasListItem::NameOfNode(const std::string& key, const CArchiveNode& node)
{
    const CArchiveValue* v = node.GetValue(kNameKey);
    if (v && v->GetString())
        return *v->GetString();
    return key;
}
