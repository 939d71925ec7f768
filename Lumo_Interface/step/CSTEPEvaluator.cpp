#include "Lumo_Interface/step/CSTEPEvaluator.h"

#include "Lumo_Basic/log/CLogCapture.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/CSTEPFaceSource.h"
#include "Lumo_Interface/step/STEPEntityNames.h"
#include "Lumo_Interface/step/STEPRelationshipEntities.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/ParallelOnDemand.h"
#include "geometry/core/ScratchBuffer.h"
#include "geometry/core/CTransform.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

namespace {

// A value whose payload is text: a String, or an Enumeration where a
// String is expected.
const std::string* HeaderText(const SP21Value& v)
{
    if (v.kind == P21ValueKind::String || v.kind == P21ValueKind::Enumeration)
        return &v.Text();
    return nullptr;
}

// The texts of a List of texts (a single text counts as a list of one);
// false when the value holds anything else. Elements that are no text
// (an unset one, a nested list) are passed over and make it false as well,
// but the texts found are kept.
bool HeaderTextList(const SP21Value& v, std::vector<std::string>& out)
{
    out.clear();
    if (const std::string* text = HeaderText(v)) {
        out.push_back(*text);
        return true;
    }
    if (v.kind != P21ValueKind::List)
        return false;
    bool all = true;
    for (const SP21Value& element : v.Elements()) {
        if (const std::string* text = HeaderText(element))
            out.push_back(*text);
        else
            all = false;
    }
    return all;
}

// The header only describes the file: writers differ in how they fill it
// (an unset field, a list left out or written as one text, parameters too
// few or too many), and none of it changes the model. What fits is taken,
// the rest is left at its default and noted in the log.
class CHeaderEntityReader {
public:
    CHeaderEntityReader(const char* entity, std::span<const SP21Value> parameters, std::size_t expected)
        : m_entity(entity), m_parameters(parameters)
    {
        if (parameters.size() != expected)
            m_remarks.push_back(fmt::format("{} parameters instead of {}", parameters.size(), expected));
    }
    ~CHeaderEntityReader()
    {
        if (!m_remarks.empty())
            WriteLog(LOG_WARNING, fmt::format("STEP header: {} not as the standard writes it ({}); the file is read "
                                              "on.",
                                              m_entity, fmt::join(m_remarks, ", ")));
    }
    CHeaderEntityReader(const CHeaderEntityReader&) = delete;
    CHeaderEntityReader& operator=(const CHeaderEntityReader&) = delete;

    void Text(std::size_t index, const char* field, std::string& out)
    {
        if (index >= m_parameters.size())
            return;
        if (const std::string* text = HeaderText(m_parameters[index]))
            out = *text;
        else
            m_remarks.push_back(fmt::format("{} is no text", field));
    }
    void TextList(std::size_t index, const char* field, std::vector<std::string>& out)
    {
        if (index >= m_parameters.size())
            return;
        std::vector<std::string> texts;
        if (!HeaderTextList(m_parameters[index], texts))
            m_remarks.push_back(fmt::format("{} is no list of texts", field));
        out = std::move(texts);
    }

private:
    const char* m_entity;
    std::span<const SP21Value> m_parameters;
    std::vector<std::string> m_remarks;
};

// Every reference below a value, in file order (through typed parameters,
// list and complex elements).
template <class F>
void ForEachReference(const SP21Value& value, F&& f)
{
    switch (value.kind) {
    case P21ValueKind::Reference:
        f(value.Reference());
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        for (const SP21Value& element : value.Elements())
            ForEachReference(element, f);
        break;
    case P21ValueKind::Typed:
        for (const SP21Value& parameter : value.Typed().parameters)
            ForEachReference(parameter, f);
        break;
    default:
        break;
    }
}

[[noreturn]] void ThrowUnexpectedAt(int sourceLine, const SP21Value& value)
{
    throw CSTEPException(sourceLine, CSTEPException::SourceCommon, {}, value.line, value.column, "Unexpected value.");
}

// A well-formed file copies each entity a handful of times (a face into its
// shell, the shell into its solid, the solid into its representation, a
// merge), and every entity comes from at least one instance. Sixteen copies
// per instance leave ample room; a file that asks for more lists the same
// geometry over and over to blow it up.
constexpr std::uint64_t kCopiesPerInstance = 16;
constexpr std::uint64_t kCopiesBase = 4096;
// An assembly copies each part once per placement, so a part written once
// may legitimately stand there dozens of times (bolts, the same crankshaft
// forty times): the placed copies count against a budget of their own,
// still linear in the size of the file.
constexpr std::uint64_t kPlacedCopiesPerInstance = 64;

// Instances evaluated as one batch at most: a batch holds the parameters of
// all its instances until its values are stored.
constexpr std::size_t kBatchLimit = 4096;

// A batch of fewer short instances that may run concurrently than this
// (and no long one) is evaluated on the calling thread: a file holds dozens
// of such small runs (edges, loops of a level between other instances), and
// every team woken for one left its idle threads spinning until the next,
// taking the cores from the thread that does the work wherever the machine
// is busy (a part's evaluation took three to eight times as long on 8
// threads as on one).
constexpr long long kShortConcurrentBatchLeast = 64;

// Supertypes' parameters go in front of the chosen part's own, in the
// entity's attribute order: each direct supertype's inherited ones, then
// its own, so the root supertype's come first. For evaluated values and for
// the records the link pass reads alike.
template <class Value, class Lookup>
void MergeInherited(std::map<std::string, std::vector<Value>>& parts, const CSTEPEntity& chosen, Lookup handlerOf)
{
    std::deque<std::string> work(chosen.supertypes.rbegin(), chosen.supertypes.rend());
    std::vector<Value> collected;
    // The supertype graph comes from the handler table and is acyclic; the
    // bound only protects against a broken registry.
    for (int steps = 0; !work.empty() && steps < 100000; ++steps) {
        const std::string name = work.front();
        work.pop_front();
        const CSTEPEntity* handler = handlerOf(name);
        if (!handler)
            return;
        const auto it = parts.find(name);
        if (it != parts.end()) {
            for (auto p = it->second.rbegin(); p != it->second.rend(); ++p)
                collected.push_back(std::move(*p));
            parts.erase(it);
        }
        work.insert(work.begin(), handler->supertypes.rbegin(), handler->supertypes.rend());
    }
    std::vector<Value>& own = parts[chosen.name];
    own.insert(own.begin(), std::make_move_iterator(collected.rbegin()), std::make_move_iterator(collected.rend()));
}

bool IsProductDefinition(const SP21Value& record)
{
    return record.IsTyped(kSTEPProductDefinition) || record.IsTyped("PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS");
}

// The representations whose value is the group of their items' geometry.
bool IsShapeRepresentation(const SP21Value& record)
{
    return record.IsTyped("SHAPE_REPRESENTATION") || record.IsTyped("ADVANCED_BREP_SHAPE_REPRESENTATION") ||
           record.IsTyped("MANIFOLD_SURFACE_SHAPE_REPRESENTATION");
}

// Entities whose value is one face of a boundary representation.
bool IsFaceEntity(const std::string& entity)
{
    return entity == "ADVANCED_FACE" || entity == "FACE_SURFACE";
}

} // namespace

CSTEPEvaluator::CSTEPEvaluator(const CSTEPEntityRegistry* registry)
    : m_registry(registry ? registry : &GetSTEPEntityRegistry())
{
}

const CSTEPEntity* CSTEPEvaluator::Handler(const std::string& name) const
{
    return FindSTEPEntity(*m_registry, name);
}

// ---------------------------------------------------------------------------
// Header

void CSTEPEvaluator::CheckFileDescription(std::span<const SP21Value> p)
{
    CHeaderEntityReader read("FILE_DESCRIPTION", p, 2);
    m_header.description.clear();
    read.TextList(0, "the description", m_header.description);
    read.Text(1, "the implementation level", m_header.implementationLevel);
}

void CSTEPEvaluator::CheckFileName(std::span<const SP21Value> p)
{
    CHeaderEntityReader read("FILE_NAME", p, 7);
    m_header.name.clear();
    m_header.timeStamp.clear();
    m_header.preprocessorVersion.clear();
    m_header.originatingSystem.clear();
    m_header.authorization.clear();
    m_header.author.clear();
    m_header.organization.clear();
    read.Text(0, "the name", m_header.name);
    read.Text(1, "the time stamp", m_header.timeStamp);
    read.TextList(2, "the author", m_header.author);
    read.TextList(3, "the organization", m_header.organization);
    read.Text(4, "the preprocessor version", m_header.preprocessorVersion);
    read.Text(5, "the originating system", m_header.originatingSystem);
    read.Text(6, "the authorization", m_header.authorization);
}

void CSTEPEvaluator::CheckFileSchema(std::span<const SP21Value> p)
{
    // The schema names are not compared with any: a file of another
    // application protocol is read for the entities this reader knows.
    CHeaderEntityReader read("FILE_SCHEMA", p, 1);
    m_header.schemaIdentifiers.clear();
    read.TextList(0, "the schema identifiers", m_header.schemaIdentifiers);
}

// ---------------------------------------------------------------------------
// Table and link pass

void CSTEPEvaluator::BuildTable(std::vector<SP21Record>& records)
{
    const int total = static_cast<int>(std::min<std::size_t>(records.size(), INT_MAX));
    ReportProgress(PROGRESS_POS, 0);
    ReportProgress(PROGRESS_RANGE, total);
    ReportProgressText(PROGRESS_DESCRIPTION, "(2/3) Generating STEP entities.");
    const bool texts = HasProgressTextCallback();
    for (int k = 0; k < total; ++k) {
        ReportProgress(PROGRESS_POS, k);
        if (texts && (k + 1) % 7 == 0)
            ReportProgressText(PROGRESS_TEXT3, fmt::format("{}/{}", k + 1, total));
    }
    m_instances.Build(records);
    // Every value is written fresh here: mapped ahead, not a fault a page.
    m_values.clear();
    kest::ReserveMapped(m_values, m_instances.Size());
    m_values.resize(m_instances.Size());

    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        CheckReferences(m_instances.ValueAt(slot));
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        LinkValue(m_instances.NumberAt(slot), m_instances.ValueAt(slot));
    m_instances.ApplyContextStamps();
    OrientAssemblyPlacements(m_instances);
}

void CSTEPEvaluator::CheckReferences(SP21Value& value)
{
    // A reference to a missing instance reads as instance 0, which is empty.
    switch (value.kind) {
    case P21ValueKind::Reference:
        if (m_instances.SlotOf(value.Reference()) == CSTEPInstanceTable::npos)
            value.SetReference(0);
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        for (SP21Value& element : value.Elements())
            CheckReferences(element);
        break;
    case P21ValueKind::Typed:
        for (SP21Value& parameter : value.Typed().parameters)
            CheckReferences(parameter);
        break;
    default:
        break;
    }
}

void CSTEPEvaluator::LinkValue(std::uint64_t instance, SP21Value& value)
{
    if (value.kind == P21ValueKind::Complex) {
        LinkComplexInstance(instance, value);
        return;
    }
    if (value.kind == P21ValueKind::List) {
        for (SP21Value& element : value.Elements())
            LinkValue(instance, element);
        return;
    }
    if (value.kind != P21ValueKind::Typed)
        return;
    const SP21Typed typed = value.Typed();
    for (SP21Value& parameter : typed.parameters)
        LinkValue(instance, parameter);
    const CSTEPEntity* handler = Handler(typed.name);
    if (!handler)
        return;
    try {
        handler->Link(instance, value, typed.parameters, m_instances);
    } catch (const std::bad_variant_access&) {
        // A malformed instance: report it where it stands instead of crashing.
        ThrowUnexpectedAt(__LINE__, value);
    }
}

void CSTEPEvaluator::LinkComplexInstance(std::uint64_t instance, SP21Value& value)
{
    // The part that would evaluate the instance links it when its handler
    // has a link hook (an assembly's placement of a component), with its
    // supertypes' parameters in front of its own as in the evaluation.
    // Other complex instances (units, contexts, rational splines) link
    // nothing, and their parameters are not copied.
    std::vector<std::string> names;
    for (const SP21Value& part : value.Elements())
        if (part.kind == P21ValueKind::Typed)
            names.push_back(part.Typed().name);
    const CSTEPEntity* chosen = ChooseComplexPart(names);
    if (!chosen || !(chosen->hookMask & HookLink))
        return;
    std::map<std::string, std::vector<SP21Value>> parts;
    for (const SP21Value& part : value.Elements())
        if (part.kind == P21ValueKind::Typed)
            parts[part.Typed().name].assign(part.Typed().parameters.begin(), part.Typed().parameters.end());
    MergeInherited(parts, *chosen, [this](const std::string& name) { return Handler(name); });
    try {
        chosen->Link(instance, value, parts[chosen->name], m_instances);
    } catch (const std::bad_variant_access&) {
        ThrowUnexpectedAt(__LINE__, value);
    }
}

// ---------------------------------------------------------------------------
// Root and levels

std::vector<std::size_t> CSTEPEvaluator::FindRoots() const
{
    // An assembly's components are product definitions too, and a file may
    // list a component before its assembly: the roots are the definitions
    // that no other definition relates to itself (as an assembly its
    // component, or a part the stock it is made from), lowest first.
    std::unordered_set<std::uint64_t> related;
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot) {
        const SP21Value& value = m_instances.ValueAt(slot);
        if (value.kind != P21ValueKind::Typed)
            continue;
        const SP21Typed& typed = value.Typed();
        if (typed.parameters.size() < 5 || typed.parameters[3].kind != P21ValueKind::Reference ||
            typed.parameters[4].kind != P21ValueKind::Reference)
            continue;
        const SP21Value* relating = m_instances.Find(typed.parameters[3].Reference());
        const SP21Value* component = m_instances.Find(typed.parameters[4].Reference());
        if (relating && component && IsProductDefinition(*relating) && IsProductDefinition(*component))
            related.insert(typed.parameters[4].Reference());
    }
    std::vector<std::size_t> roots;
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        if (IsProductDefinition(m_instances.ValueAt(slot)) && !related.count(m_instances.NumberAt(slot)))
            roots.push_back(slot);
    if (!roots.empty())
        return roots;
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        if (IsProductDefinition(m_instances.ValueAt(slot)))
            return {slot}; // definitions that relate each other round in a circle
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        if (m_instances.ValueAt(slot).IsTyped(kSTEPShapeDefinitionRepresentation))
            return {slot}; // slots ascend with the numbers: the lowest one
    // A file of geometry without any product structure: its shape
    // representations stand for themselves.
    std::vector<std::size_t> shapes;
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        if (IsShapeRepresentation(m_instances.ValueAt(slot)))
            shapes.push_back(slot);
    if (!shapes.empty())
        return shapes;
    throw CSTEPException(__LINE__, "Could not find STEP root pointer.");
}

void CSTEPEvaluator::ComputeLevels(const std::vector<std::size_t>& roots)
{
    // Levels are the longest distances from the root: a referenced instance
    // and a context lie one level below their user, a dependent one level
    // above the instance that named it; an instance reached on several paths
    // keeps the largest level. Label-correcting search over the edges,
    // iterative, so chains of any length are fine.
    const std::size_t n = m_instances.Size();
    std::vector<std::size_t> edgeStart(n + 1, 0);
    std::vector<std::pair<std::size_t, int>> edges;
    for (std::size_t slot = 0; slot < n; ++slot) {
        edgeStart[slot] = edges.size();
        const SP21Value& value = m_instances.ValueAt(slot);
        ForEachReference(value, [&](std::uint64_t r) {
            const std::size_t target = m_instances.SlotOf(r);
            if (target != CSTEPInstanceTable::npos)
                edges.emplace_back(target, 1);
        });
        for (std::uint64_t d : m_instances.DependentsAt(slot)) {
            const std::size_t target = m_instances.SlotOf(d);
            if (target != CSTEPInstanceTable::npos)
                edges.emplace_back(target, -1);
        }
        if (value.contextInstance != 0) {
            const std::size_t target = m_instances.SlotOf(value.contextInstance);
            if (target != CSTEPInstanceTable::npos)
                edges.emplace_back(target, 1);
        }
    }
    edgeStart[n] = edges.size();

    // Without a cycle that climbs, no level passes the number of instances;
    // the work bound keeps a crafted file from taking unbounded time.
    const long long levelLimit = static_cast<long long>(n);
    const std::size_t workLimit = 64 * (edges.size() + n) + 100000;
    std::size_t work = 0;
    m_levels.assign(n, INT_MIN);
    std::vector<char> queued(n, 0);
    std::deque<std::size_t> queue;
    for (std::size_t root : roots) {
        m_levels[root] = 0;
        queue.push_back(root);
        queued[root] = 1;
    }
    while (!queue.empty()) {
        const std::size_t slot = queue.front();
        queue.pop_front();
        queued[slot] = 0;
        const int level = m_levels[slot];
        for (std::size_t e = edgeStart[slot]; e < edgeStart[slot + 1]; ++e) {
            const auto [target, step] = edges[e];
            const int next = level + step;
            if (m_levels[target] >= next)
                continue;
            if (next > levelLimit || ++work > workLimit) {
                const SP21Value& at = m_instances.ValueAt(target);
                throw CSTEPException(__LINE__, CSTEPException::SourceEvaluator, {}, at.line, at.column,
                                     "Cyclic instance references.");
            }
            m_levels[target] = next;
            if (!queued[target]) {
                queued[target] = 1;
                queue.push_back(target);
            }
        }
    }
    m_minLevel = INT_MAX;
    m_maxLevel = INT_MIN;
    for (int level : m_levels) {
        if (level == INT_MIN)
            continue;
        m_minLevel = std::min(m_minLevel, level);
        m_maxLevel = std::max(m_maxLevel, level);
    }
}

int CSTEPEvaluator::LevelOf(std::uint64_t number) const
{
    const std::size_t slot = m_instances.SlotOf(number);
    return slot == CSTEPInstanceTable::npos || slot >= m_levels.size() ? INT_MIN : m_levels[slot];
}

const SSTEPValue* CSTEPEvaluator::FindValue(std::uint64_t number) const
{
    const std::size_t slot = m_instances.SlotOf(number);
    return slot == CSTEPInstanceTable::npos ? nullptr : &m_values[slot];
}

// ---------------------------------------------------------------------------
// Generation

SSTEPProduct CSTEPEvaluator::Generate()
{
    const std::vector<std::size_t> roots = FindRoots();
    ComputeLevels(roots);
    m_copyBudget = kCopiesPerInstance * m_instances.Size() + kCopiesBase;
    m_placedCopyBudget = kPlacedCopiesPerInstance * m_instances.Size() + kCopiesBase;
    EvaluateAll();

    SSTEPProduct model = RootProducts(roots);
    if (model.geometry)
        CSTEPFaceSource::StripAll(*model.geometry);
    return model;
}

SSTEPProduct CSTEPEvaluator::RootProducts(const std::vector<std::size_t>& roots)
{
    const std::size_t first = roots.front();
    if (IsShapeRepresentation(m_instances.ValueAt(first))) {
        // Representations without products: their geometry together.
        // Representations that a relationship merges share one value, taken
        // once; faces repeated within it were taken off by the merge (a part
        // placed twice holds the same faces twice, rightly). A representation
        // placed into another comes in through that one, where it is placed.
        SSTEPProduct model;
        auto group = std::make_shared<CGroupArray>();
        std::set<const CGeo*> taken;
        for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
            for (const SP21MergePair& pair : m_instances.MergePairsAt(slot)) {
                const std::size_t component = m_instances.SlotOf(pair.instance);
                if ((pair.flag == 2 || pair.flag == 3) && component != CSTEPInstanceTable::npos &&
                    m_values[component].Kind() == STEPValueKind::Geometry)
                    taken.insert(GetGeometry(m_values[component]).get());
            }
        for (std::size_t root : roots) {
            const SSTEPValue& value = m_values[root];
            if (value.Kind() != STEPValueKind::Geometry || !GetGeometry(value) ||
                !taken.insert(GetGeometry(value).get()).second)
                continue;
            if (CGeo* copy = GetGeometry(value)->Clone(0))
                group->Add(copy);
        }
        // Representations that hold nothing give an empty model: the file is
        // refused as one without a surface, as a product that shapes nothing.
        model.geometry = std::move(group);
        return model;
    }
    if (!IsProductDefinition(m_instances.ValueAt(first))) {
        const SSTEPValue& value = m_values[first];
        const std::shared_ptr<CGeo>* geometry =
            value.Kind() == STEPValueKind::Geometry
                ? &std::get<static_cast<std::size_t>(STEPValueKind::Geometry)>(value.payload)
                : nullptr;
        if (!geometry || !*geometry)
            throw CSTEPException(__LINE__, "No geometry in STEP file.");
        SSTEPProduct model;
        auto group = std::make_shared<CGroupArray>();
        if (CGeo* copy = (*geometry)->Clone(0))
            group->Add(copy);
        model.geometry = std::move(group);
        return model;
    }
    for (std::size_t root : roots)
        if (m_values[root].Kind() != STEPValueKind::Product)
            ThrowUnexpectedValue(m_values[root], __LINE__);
    // Products that stand side by side in the file (no assembly holds
    // them) come in side by side, each as a group of its own named after
    // it; a product that shapes nothing is left out. One that repeats
    // faces an earlier one brought is a second definition of that shape.
    std::vector<const SSTEPProduct*> shaped;
    for (std::size_t root : roots) {
        const SSTEPProduct& product = GetProduct(m_values[root]);
        if (product.geometry && product.geometry->CountLeaves() > 0)
            shaped.push_back(&product);
    }
    if (shaped.size() <= 1)
        return shaped.empty() ? GetProduct(m_values[first]) : *shaped.front();
    SSTEPProduct model; // no name of its own: the import is named after the file
    auto group = std::make_shared<CGroupArray>();
    std::unordered_set<std::uint64_t> held;
    for (const SSTEPProduct* product : shaped) {
        auto part = std::make_unique<CGroupArray>(*product->geometry, 0);
        CollapseSingleGroups(*part);
        part->SetName(product->name.empty() ? product->id : product->name);
        AddNewFaces(*group, std::move(part), held);
    }
    model.geometry = std::move(group);
    return model;
}

void CSTEPEvaluator::EvaluateAll()
{
    // Deepest level first; within a level by instance number.
    std::vector<std::size_t> order;
    for (std::size_t slot = 0; slot < m_levels.size(); ++slot)
        if (m_levels[slot] != INT_MIN)
            order.push_back(slot);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return m_levels[a] > m_levels[b]; });

    ReportProgressText(PROGRESS_DESCRIPTION, "(3/3) Generating geometry");
    ReportProgressText(PROGRESS_TEXT3, "");
    const int total = static_cast<int>(std::min<std::size_t>(order.size(), INT_MAX));
    ReportProgress(PROGRESS_RANGE, total);
    ReportProgress(PROGRESS_POS, 0);
    const auto reportDone = [](std::size_t done) {
        ReportProgress(PROGRESS_POS, static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
    };
    // An instance reads only the values of instances below its level, so
    // neighbours in this order on one level never depend on each other: a
    // run of simple instances on one level among which at least two have
    // handlers that may run concurrently is evaluated as one batch.
    for (std::size_t k = 0; k < order.size();) {
        std::size_t end = k;
        std::size_t concurrent = 0;
        while (end < order.size() && end - k < kBatchLimit && m_levels[order[end]] == m_levels[order[k]]) {
            const CSTEPEntity* handler = BatchHandler(order[end]);
            if (!handler)
                break;
            concurrent += handler->EvaluatesConcurrently() ? 1 : 0;
            ++end;
        }
        if (concurrent >= 2) {
            EvaluateBatch(std::vector<std::size_t>(order.begin() + static_cast<std::ptrdiff_t>(k),
                                                   order.begin() + static_cast<std::ptrdiff_t>(end)));
            for (; k < end; ++k)
                reportDone(k + 1);
            continue;
        }
        for (end = std::max(end, k + 1); k < end;) {
            EvaluateInstance(order[k]);
            reportDone(++k);
        }
    }

    ApplyMergePairs();

    // Finish from the top level down the tree; within a level by instance number.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return m_levels[a] != m_levels[b] ? m_levels[a] < m_levels[b] : a < b;
    });
    for (std::size_t slot : order)
        FinishInstance(slot);
}

void CSTEPEvaluator::EvaluateInstance(std::size_t slot)
{
    if (m_values[slot].IsPresent())
        return;
    m_values[slot] = EvaluateValue(m_instances.ValueAt(slot));
    StampInstance(slot);
}

void CSTEPEvaluator::StampInstance(std::size_t slot)
{
    SSTEPValue& value = m_values[slot];
    const std::uint64_t number = m_instances.NumberAt(slot);
    value.instance = number;
    if (value.Kind() == STEPValueKind::Geometry) {
        const std::shared_ptr<CGeo>& geometry = GetGeometry(value);
        if (geometry && geometry->GetName().empty())
            geometry->SetName(fmt::format("{} (#{})", value.entityName, number));
        if (geometry && !geometry->IsGroup() && IsFaceEntity(value.entityName))
            CSTEPFaceSource::Mark(*geometry, number);
    }
}

const CSTEPEntity* CSTEPEvaluator::BatchHandler(std::size_t slot) const
{
    const SP21Value& record = m_instances.ValueAt(slot);
    if (record.kind != P21ValueKind::Typed || m_values[slot].IsPresent())
        return nullptr;
    return Handler(record.Typed().name);
}

namespace {

// One instance of a batch: its parameters, evaluated in order; the value
// its handler made; its log lines, held back until the batch is written in
// order; the exception that ended it.
struct SBatchItem {
    std::size_t slot = 0;
    const CSTEPEntity* handler = nullptr;
    std::vector<SSTEPValue> parameters;
    SSTEPValue result;
    std::vector<CLogCapture::SLine> log;
    std::exception_ptr error;
};

} // namespace

void CSTEPEvaluator::EvaluateBatch(const std::vector<std::size_t>& slots)
{
    // The result must be what evaluating the instances one after another
    // gives, on any number of threads. Everything that is shared - the copy
    // budget, the values of other instances, instances nested in the
    // parameters - is done first, on this thread, in order. Then the
    // handlers that may run concurrently do so, on their own parameters,
    // with their log lines held back. Last, in order again, the held-back
    // lines are written, the other handlers run and the values are stored;
    // the first instance that failed ends the batch there, as it would have
    // ended the sequence (later ones may have run, but nothing of them is
    // kept or shown).
    std::vector<SBatchItem> items(slots.size());
    std::size_t prepared = 0;
    for (; prepared < slots.size(); ++prepared) {
        SBatchItem& item = items[prepared];
        item.slot = slots[prepared];
        const CLogCapture capture(item.log);
        try {
            const SP21Value& record = m_instances.ValueAt(item.slot);
            const SP21Typed& typed = record.Typed();
            item.handler = Handler(typed.name);
            item.parameters.reserve(typed.parameters.size());
            for (const SP21Value& parameter : typed.parameters)
                item.parameters.push_back(EvaluateValue(parameter));
            ChargeCopies(item.parameters, record);
        } catch (...) {
            item.error = std::current_exception();
            break;
        }
    }
    const auto runHandler = [this](SBatchItem& item) {
        try {
            item.result = item.handler->EvaluateSimple(item.parameters);
            item.result.entityName = m_instances.ValueAt(item.slot).Typed().name;
        } catch (const std::bad_variant_access&) {
            item.result = {}; // a payload of another kind than the handler reads: nothing to build
        }
        item.parameters.clear();
    };
    // The item that failed (if any) does not run its handler.
    const long long count = static_cast<long long>(prepared);
    long long concurrent = 0;
    bool anyLong = false;
    for (long long k = 0; k < count; ++k) {
        const CSTEPEntity& handler = *items[static_cast<std::size_t>(k)].handler;
        concurrent += handler.EvaluatesConcurrently() ? 1 : 0;
        anyLong = anyLong || (handler.EvaluatesConcurrently() && handler.EvaluatesAtLength());
    }
    const bool inParallel = anyLong ? concurrent >= 2 : concurrent >= kShortConcurrentBatchLeast;
    const auto runConcurrent = [&](long long k) {
        SBatchItem& item = items[static_cast<std::size_t>(k)];
        if (!item.handler->EvaluatesConcurrently())
            return;
        const CLogCapture capture(item.log);
        try {
            runHandler(item);
        } catch (...) {
            item.error = std::current_exception();
        }
    };
    if (inParallel)
        ForEachIndexOnDemand(static_cast<long>(count), [&](long k) { runConcurrent(k); });
    else
        for (long long k = 0; k < count; ++k)
            runConcurrent(k);
    const std::size_t written = std::min(prepared + 1, slots.size());
    for (std::size_t k = 0; k < written; ++k) {
        SBatchItem& item = items[k];
        CLogCapture::Replay(item.log);
        if (item.error)
            std::rethrow_exception(item.error);
        if (!item.handler->EvaluatesConcurrently())
            runHandler(item);
        StampValue(m_instances.ValueAt(item.slot), item.result);
        m_values[item.slot] = std::move(item.result);
        StampInstance(item.slot);
    }
}

SSTEPValue CSTEPEvaluator::EvaluateEnumeration(const std::string& text)
{
    thread_local const std::unordered_map<std::string, SSTEPValue> table = [] {
        std::unordered_map<std::string, SSTEPValue> t;
        t.emplace("T", SSTEPValue::MakeLogical(true));
        t.emplace("F", SSTEPValue::MakeLogical(false));
        const char* codes[] = {"CURVE_3D", "PCURVE_S1", "PCURVE_S2", "POSITIVE", "NEGATIVE", "BOTH",
                               "EXA", "PETA", "TERA", "GIGA", "MEGA", "KILO", "HECTO", "DECA", "DECI",
                               "CENTI", "MILLI", "MICRO", "NANO", "PICO", "FEMTO", "ATTO",
                               "METRE", "RADIAN", "STERADIAN"};
        int code = 1;
        for (const char* c : codes)
            t.emplace(c, SSTEPValue::MakeEnumeration(code++));
        return t;
    }();
    const auto it = table.find(text);
    return it == table.end() ? SSTEPValue() : it->second;
}

SSTEPValue CSTEPEvaluator::EvaluateValue(const SP21Value& value)
{
    SSTEPValue result;
    switch (value.kind) {
    case P21ValueKind::Unset:
        break;
    case P21ValueKind::Derived:
        result = SSTEPValue::MakeEnumeration(0);
        break;
    case P21ValueKind::Reference: {
        const std::size_t slot = value.Reference() == 0 ? CSTEPInstanceTable::npos : m_instances.SlotOf(value.Reference());
        if (slot != CSTEPInstanceTable::npos)
            result = m_values[slot];
        break;
    }
    case P21ValueKind::String:
        result = SSTEPValue(value.Text());
        break;
    case P21ValueKind::Real:
        result = SSTEPValue::MakeReal(value.Real());
        break;
    case P21ValueKind::Integer:
        result = SSTEPValue::MakeInteger(value.Integer());
        break;
    case P21ValueKind::Enumeration:
        result = EvaluateEnumeration(value.Text());
        break;
    case P21ValueKind::List: {
        std::vector<SSTEPValue> list;
        list.reserve(value.Elements().size());
        for (const SP21Value& element : value.Elements())
            list.push_back(EvaluateValue(element));
        result = SSTEPValue(std::move(list));
        break;
    }
    case P21ValueKind::Complex:
        result = EvaluateComplexInstance(value);
        break;
    case P21ValueKind::Typed:
        result = EvaluateSimpleInstance(value);
        break;
    }
    StampValue(value, result);
    return result;
}

void CSTEPEvaluator::StampValue(const SP21Value& value, SSTEPValue& result) const
{
    result.line = value.line;
    result.column = value.column;
    if (value.contextInstance != 0) {
        const std::size_t slot = m_instances.SlotOf(value.contextInstance);
        if (slot != CSTEPInstanceTable::npos && m_values[slot].IsPresent()) {
            const SSTEPValue& context = m_values[slot];
            if (context.Kind() != STEPValueKind::Context)
                ThrowUnexpectedValue(context, __LINE__);
            result.context = std::get<static_cast<std::size_t>(STEPValueKind::Context)>(context.payload);
        }
    }
}

SSTEPValue CSTEPEvaluator::EvaluateSimpleInstance(const SP21Value& value)
{
    const SP21Typed& typed = value.Typed();
    const CSTEPEntity* handler = Handler(typed.name);
    if (!handler) {
        WriteDebugOutput(fmt::format("Missing step function: {}.\n", typed.name));
        return {};
    }
    std::vector<SSTEPValue> parameters;
    parameters.reserve(typed.parameters.size());
    for (const SP21Value& parameter : typed.parameters)
        parameters.push_back(EvaluateValue(parameter));
    ChargeCopies(parameters, value);
    try {
        SSTEPValue result = handler->EvaluateSimple(parameters);
        result.entityName = typed.name;
        return result;
    } catch (const std::bad_variant_access&) {
        return {}; // a payload of another kind than the handler reads: nothing to build
    }
}

SSTEPValue CSTEPEvaluator::EvaluateComplexInstance(const SP21Value& value)
{
    std::vector<std::string> names;
    for (const SP21Value& part : value.Elements())
        if (part.kind == P21ValueKind::Typed)
            names.push_back(part.Typed().name);
    const CSTEPEntity* chosen = ChooseComplexPart(names);
    if (!chosen)
        return {};
    STEPComplexParts parts;
    for (const SP21Value& part : value.Elements()) {
        if (part.kind != P21ValueKind::Typed)
            continue;
        std::vector<SSTEPValue> parameters;
        for (const SP21Value& parameter : part.Typed().parameters)
            parameters.push_back(EvaluateValue(parameter));
        parts[part.Typed().name] = std::move(parameters);
    }
    MergeInheritedParameters(parts, *chosen);
    for (const auto& part : parts)
        ChargeCopies(part.second, value);
    try {
        return chosen->EvaluateComplex(parts);
    } catch (const std::bad_variant_access&) {
        return {};
    }
}

const CSTEPEntity* CSTEPEvaluator::ChooseComplexPart(const std::vector<std::string>& names) const
{
    // Parts with a handler; each is the child of every supertype that is a
    // part too. Exactly one part without such a supertype is the top.
    std::vector<std::string> parts;
    for (const std::string& name : names)
        if (Handler(name) && std::find(parts.begin(), parts.end(), name) == parts.end())
            parts.push_back(name);
    std::unordered_map<std::string, std::vector<std::string>> children;
    std::vector<std::string> tops;
    for (const std::string& name : parts) {
        bool hasSuper = false;
        for (const std::string& super : Handler(name)->supertypes) {
            if (std::find(parts.begin(), parts.end(), super) != parts.end()) {
                children[super].push_back(name);
                hasSuper = true;
            }
        }
        if (!hasSuper)
            tops.push_back(name);
    }
    if (tops.size() != 1)
        return nullptr;
    // Breadth first from the top: the first part that evaluates complex instances.
    std::deque<std::string> queue{tops.front()};
    std::unordered_set<std::string> seen{tops.front()};
    while (!queue.empty()) {
        const std::string name = queue.front();
        queue.pop_front();
        const CSTEPEntity* handler = Handler(name);
        if (handler->hookMask & HookComplex)
            return handler;
        for (const std::string& child : children[name])
            if (seen.insert(child).second)
                queue.push_back(child);
    }
    return nullptr;
}

void CSTEPEvaluator::MergeInheritedParameters(STEPComplexParts& parts, const CSTEPEntity& chosen) const
{
    MergeInherited(parts, chosen, [this](const std::string& name) { return Handler(name); });
}

// ---------------------------------------------------------------------------
// Merges, copies and the finish pass

void CSTEPEvaluator::ApplyMergePairs()
{
    // Two representations that an assembly placement relates are the
    // assembly and its component: a relationship between them that also
    // merges them would put the component in once more, unplaced (and make
    // the assembly part of its own component).
    std::set<std::pair<std::size_t, std::size_t>> placed;
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        for (const SP21MergePair& pair : m_instances.MergePairsAt(slot))
            if (pair.flag == 2 || pair.flag == 3) {
                const std::size_t component = m_instances.SlotOf(pair.instance);
                if (component != CSTEPInstanceTable::npos)
                    placed.insert(std::minmax(slot, component));
            }
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        for (const SP21MergePair& pair : m_instances.MergePairsAt(slot))
            if (pair.flag == 1) {
                const std::size_t other = m_instances.SlotOf(pair.instance);
                if (other != CSTEPInstanceTable::npos && !placed.count(std::minmax(slot, other)))
                    MergeGeometry(slot, other);
            }
    ApplyPlacements();
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot)
        for (const SP21MergePair& pair : m_instances.MergePairsAt(slot))
            if (pair.flag == 0) {
                const std::size_t other = m_instances.SlotOf(pair.instance);
                if (other != CSTEPInstanceTable::npos && other != slot)
                    m_values[slot] = m_values[other];
            }
}

std::unordered_map<std::size_t, std::string> CSTEPEvaluator::ProductNamesOfRepresentations() const
{
    // A shape definition representation gave its representation's value to
    // the definition's shape (a copy pair on the shape); the shape names the
    // definition, the definition its formation, the formation its product.
    // Read from the records: a component's definition is not evaluated (the
    // root reaches its representation, not the definition).
    const auto parameter = [this](const SP21Value* record, std::size_t index) -> const SP21Value* {
        if (!record || record->kind != P21ValueKind::Typed || record->Typed().parameters.size() <= index ||
            record->Typed().parameters[index].kind != P21ValueKind::Reference)
            return nullptr;
        return m_instances.Find(record->Typed().parameters[index].Reference());
    };
    std::unordered_map<std::size_t, std::string> names;
    for (std::size_t slot = 0; slot < m_instances.Size(); ++slot) {
        const SP21Value& shape = m_instances.ValueAt(slot);
        if (!shape.IsTyped("PRODUCT_DEFINITION_SHAPE"))
            continue;
        const SP21Value* definition = parameter(&shape, 2);
        if (!definition || !IsProductDefinition(*definition))
            continue;
        const SP21Value* product = parameter(parameter(definition, 2), 2);
        if (!product || !product->IsTyped("PRODUCT") || product->Typed().parameters.size() < 2)
            continue;
        const SP21Values p = product->Typed().parameters;
        const std::string* name = p[1].kind == P21ValueKind::String ? &p[1].Text() : nullptr;
        const std::string* id = p[0].kind == P21ValueKind::String ? &p[0].Text() : nullptr;
        const std::string chosen = name && !name->empty() ? *name : id ? *id : std::string();
        if (chosen.empty())
            continue;
        for (const SP21MergePair& pair : m_instances.MergePairsAt(slot)) {
            const std::size_t representation = m_instances.SlotOf(pair.instance);
            if (pair.flag == 0 && representation != CSTEPInstanceTable::npos)
                names.emplace(representation, chosen);
        }
    }
    return names;
}

void CSTEPEvaluator::ApplyPlacements()
{
    const auto IsPlacement = [](const SP21MergePair& pair) { return pair.flag == 2 || pair.flag == 3; };
    // Each placed copy is named after its component's product, so that a
    // part in the assembly reads as the part it is.
    const std::unordered_map<std::size_t, std::string> productNames = ProductNamesOfRepresentations();
    // An assembly takes copies of its components as they are when complete,
    // so a sub-assembly gets its own components before it is copied: the
    // placements are applied in post-order of a depth-first walk from each
    // assembly down its components (iterative; a component that contains
    // its own assembly is a cycle).
    const std::size_t n = m_instances.Size();
    auto placements = [&](std::size_t slot) -> const std::vector<SP21MergePair>& {
        return m_instances.MergePairsAt(slot);
    };
    enum : char { kNew, kOpen, kDone };
    std::vector<char> state(n, kNew);
    std::vector<std::pair<std::size_t, std::size_t>> stack; // slot, next pair
    for (std::size_t start = 0; start < n; ++start) {
        if (state[start] != kNew || m_levels[start] == INT_MIN)
            continue;
        stack.emplace_back(start, 0);
        state[start] = kOpen;
        while (!stack.empty()) {
            auto& [slot, next] = stack.back();
            const std::vector<SP21MergePair>& pairs = placements(slot);
            if (next < pairs.size()) {
                const SP21MergePair& pair = pairs[next++];
                const std::size_t component =
                    IsPlacement(pair) ? m_instances.SlotOf(pair.instance) : CSTEPInstanceTable::npos;
                if (component == CSTEPInstanceTable::npos || state[component] == kDone)
                    continue;
                if (state[component] == kOpen) {
                    const SP21Value& at = m_instances.ValueAt(component);
                    throw CSTEPException(__LINE__, CSTEPException::SourceEvaluator, {}, at.line, at.column,
                                         "Cyclic instance references.");
                }
                state[component] = kOpen;
                stack.emplace_back(component, 0);
                continue;
            }
            const std::size_t done = slot;
            stack.pop_back();
            state[done] = kDone;
            for (const SP21MergePair& pair : placements(done)) {
                if (!IsPlacement(pair))
                    continue;
                const std::size_t component = m_instances.SlotOf(pair.instance);
                const std::size_t via = m_instances.SlotOf(pair.via);
                // A relationship that was not evaluated (its assembly is not
                // reached from the root) places nothing.
                if (component == CSTEPInstanceTable::npos || via == CSTEPInstanceTable::npos ||
                    m_values[via].Kind() != STEPValueKind::Transform)
                    continue;
                CTransform motion = GetTransform(m_values[via]);
                if (pair.flag == 3 && !GetTransform(m_values[via]).Inverse(motion)) {
                    const SP21Value& at = m_instances.ValueAt(via);
                    throw CSTEPException(__LINE__, CSTEPException::SourceEvaluator, {}, at.line, at.column,
                                         "Assembly placement is not orthonormal.");
                }
                const auto named = productNames.find(component);
                PlaceCopy(done, component, motion, named == productNames.end() ? std::string() : named->second);
            }
        }
    }
}

void CSTEPEvaluator::PlaceCopy(std::size_t assembly, std::size_t component, const CTransform& motion,
                               const std::string& name)
{
    if (m_values[component].Kind() != STEPValueKind::Geometry)
        return;
    const std::shared_ptr<CGeo> source = GetGeometry(m_values[component]);
    if (!source)
        return;
    SSTEPValue& target = m_values[assembly];
    if (target.Kind() != STEPValueKind::Geometry || !GetGeometry(target)) {
        const std::uint64_t number = target.instance;
        target = SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CGroupArray>()));
        target.instance = number;
    }
    std::shared_ptr<CGeo>& geometry = GetGeometry(target);
    if (geometry == source)
        return; // a representation placed in itself adds nothing it does not hold
    auto* group = dynamic_cast<CGroupArray*>(geometry.get());
    if (!group) {
        auto holder = std::make_shared<CGroupArray>();
        if (CGeo* copy = geometry->Clone(0))
            holder->Add(copy);
        group = holder.get();
        geometry = std::move(holder);
    }
    ChargeCopies(*source, m_instances.ValueAt(assembly), m_placedCopyBudget);
    CGeo* copy = source->Clone(0);
    if (!copy)
        return;
    copy->Transform(motion);
    if (!name.empty())
        if (auto* part = dynamic_cast<CGroupArray*>(copy)) {
            CollapseSingleGroups(*part);
            part->SetName(name);
        }
    group->Add(copy);
}

void CSTEPEvaluator::CollapseSingleGroups(CGroupArray& group)
{
    // A group that holds nothing but one group (a representation holding a
    // solid) is that group: taken over here, the name given to the outer
    // one afterwards stays (the read's simplification would take the inner
    // one's name along with its members).
    while (group.GetSize() == 1) {
        auto* inner = dynamic_cast<CGroupArray*>(group.GetAt(0));
        if (!inner)
            break;
        group.RemoveAt(0);
        group.Swap(*inner);
        delete inner;
    }
}

void CSTEPEvaluator::MergeGeometry(std::size_t a, std::size_t b)
{
    for (std::size_t slot : {a, b})
        if (!m_values[slot].IsPresent())
            m_values[slot] = SSTEPValue(std::shared_ptr<CGeo>());
    std::shared_ptr<CGeo>& ga = GetGeometry(m_values[a]);
    std::shared_ptr<CGeo>& gb = GetGeometry(m_values[b]);
    if (a == b || ga == gb)
        return; // already one group
    std::shared_ptr<CGeo> target;
    if (ga && ga->IsGroup())
        target = std::exchange(ga, nullptr);
    else if (gb && gb->IsGroup())
        target = std::exchange(gb, nullptr);
    else
        target = std::make_shared<CGroupArray>();
    const SP21Value& at = m_instances.ValueAt(a);
    if (ga)
        ChargeCopies(*ga, at);
    if (gb)
        ChargeCopies(*gb, at);
    auto* group = dynamic_cast<CGroupArray*>(target.get());
    if (!group) {
        // A composite is a group too, but takes no foreign members: collect both.
        auto holder = std::make_shared<CGroupArray>();
        if (CGeo* copy = target->Clone(0))
            holder->Add(copy);
        target = holder;
        group = holder.get();
    }
    // Kinds the kernel keeps no copy of are left out of the merged group.
    for (const std::shared_ptr<CGeo>* side : {&ga, &gb})
        if (*side)
            if (CGeo* copy = (*side)->Clone(0))
                group->Add(copy);
    // A face that came along two relationships to the same shape is kept
    // once, where it has the most company (in its solid rather than in a
    // surface model that lists it again).
    if (const std::size_t repeated = CSTEPFaceSource::DeleteRepeated(*group))
        WriteLog(LOG_INFO, fmt::format("STEP: {} faces reached along a second relationship to the shape of #{} were "
                                       "taken once.",
                                       repeated, m_instances.NumberAt(b)));
    ga = target;
    gb = target;
}

std::size_t CSTEPEvaluator::AddNewFaces(CGroupArray& group, std::unique_ptr<CGeo> copy,
                                        std::unordered_set<std::uint64_t>& held)
{
    std::unordered_set<std::uint64_t> faces;
    CSTEPFaceSource::Collect(*copy, faces);
    std::size_t repeated = 0;
    for (std::uint64_t face : faces)
        repeated += held.count(face);
    if (repeated > 0) {
        if (!copy->IsGroup())
            return repeated; // the one face is there already
        CSTEPFaceSource::DeleteMarked(*copy, held);
        if (copy->CountLeaves() == 0)
            return repeated;
    }
    held.insert(faces.begin(), faces.end());
    group.Add(copy.release());
    return repeated;
}

void CSTEPEvaluator::ChargeCopies(const std::vector<SSTEPValue>& values, const SP21Value& at)
{
    // Whatever a handler is given it may copy: every entity of the geometry
    // among the values (in lists too) counts, groups included.
    for (const SSTEPValue& value : values) {
        if (value.Kind() == STEPValueKind::List) {
            ChargeCopies(GetList(value), at);
        } else if (value.Kind() == STEPValueKind::Geometry) {
            if (const std::shared_ptr<CGeo>& geometry = GetGeometry(value))
                ChargeCopies(*geometry, at);
        }
    }
}

void CSTEPEvaluator::ChargeCopies(const CGeo& geometry, const SP21Value& at)
{
    ChargeCopies(geometry, at, m_copyBudget);
}

void CSTEPEvaluator::ChargeCopies(const CGeo& geometry, const SP21Value& at, std::uint64_t& budget)
{
    // Counting stops as soon as the budget is spent, so it costs no more
    // than the copies it allows.
    std::uint64_t count = 0;
    geometry.FindIf([&](const CGeo*) { return ++count > budget; });
    if (count > budget)
        throw CSTEPException(__LINE__, CSTEPException::SourceEvaluator, {}, at.line, at.column,
                             "Too many copies of shared geometry.");
    budget -= count;
}

void CSTEPEvaluator::FinishInstance(std::size_t slot)
{
    const SP21Value& record = m_instances.ValueAt(slot);
    if (record.kind != P21ValueKind::Typed)
        return;
    const CSTEPEntity* handler = Handler(record.Typed().name);
    if (!handler)
        return;
    std::vector<SSTEPValue*> references;
    references.reserve(record.Typed().parameters.size());
    for (const SP21Value& parameter : record.Typed().parameters) {
        SSTEPValue* target = nullptr;
        if (parameter.kind == P21ValueKind::Reference) {
            const std::size_t other = m_instances.SlotOf(parameter.Reference());
            if (other != CSTEPInstanceTable::npos)
                target = &m_values[other];
        }
        references.push_back(target);
    }
    try {
        handler->Finish(m_values[slot], references);
    } catch (const std::bad_variant_access&) {
        ThrowUnexpectedAt(__LINE__, record);
    }
}
