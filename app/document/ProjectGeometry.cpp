/*
 * Saves an imported geometry tree as references into its source files and puts it together again
 * from those files. On saving, the writer walks the tree, shortens untouched branches to one
 * reference and collects the sources it meets, so the source list is known only after the walk. On
 * loading, the stored node is first reduced to known values; the caller then looks for the files,
 * reads them and passes their trees in for the rebuild. References are pairs of source index and
 * entity ordinal, so the order of the source list and the order of entities within a file must
 * stay the same between saving and loading.
 */
#include "app/document/ProjectGeometry.h"

#include "app/document/CImportOrigin.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// These keys are shared by the writer, CleanRecord and the rebuilder. They are part of the file
// format: with a changed key, the value in existing projects would no longer be found.
constexpr char kSources[] = "sources";
constexpr char kTree[] = "tree";
constexpr char kPath[] = "path";
constexpr char kRelativePath[] = "relativePath";
constexpr char kType[] = "type";
constexpr char kEntities[] = "entities";
constexpr char kSource[] = "source";
constexpr char kEntity[] = "entity";
constexpr char kName[] = "name";
constexpr char kColor[] = "color";
constexpr char kVisible[] = "visible";
constexpr char kMembers[] = "members";

// Each level of the tree is a node in a node array of its parent; the
// archive takes 256 levels. Deeper parts are kept as the files give them.
constexpr int kMaxRecordDepth = 200;

// For "/work/jobs/p.kpf" this gives "/work/jobs". When the absolute path cannot be formed, the
// folder is taken from the path as given instead of throwing.
fs::path ProjectFolder(const std::string& projectPath)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(projectPath, ec);
    return (ec ? fs::path(projectPath) : absolute).parent_path();
}

// A source "/work/cad/a.dxf" in a project "/work/jobs/p.kpf" gives "../cad/a.dxf", with forward
// slashes on each platform. The result is empty on an error and also when no relative path exists,
// as between two drives; SourceCandidates then falls back on the absolute path.
std::string RelativeToProject(const std::string& path, const std::string& projectPath)
{
    std::error_code ec;
    const fs::path relative = fs::relative(path, ProjectFolder(projectPath), ec);
    return ec ? std::string() : relative.generic_string();
}

void WriteSources(CArchiveNode& node, const std::vector<SGeometrySource>& sources, const std::string& projectPath)
{
    CArchiveNodeArray entries;
    for (const SGeometrySource& source : sources) {
        CArchiveNode& entry = entries.emplace_back();
        entry.SetString(kPath, source.path);
        entry.SetString(kRelativePath, RelativeToProject(source.path, projectPath));
        entry.SetInt(kType, source.type);
        entry.SetInt(kEntities, source.entities);
    }
    node.SetValue(kSources, CArchiveValue::NodeArray(std::move(entries)));
}

// Writes one record per entity of the document's tree; a source is
// numbered by its first use.
class CRecordWriter {
public:
    // An index of -1 marks a source that no written record has referred to yet.
    explicit CRecordWriter(const std::vector<SGeometrySource>& sources)
        : m_sources(sources), m_newIndex(sources.size(), -1)
    {
    }

    // False when nothing of the entity can be written: it comes from no file.
    // `asRead` tells the caller that the entity is as its file gives it.
    bool Write(const CGeo& entity, CArchiveNode& out, int depth, bool& asRead)
    {
        const CImportOrigin* origin = OriginOf(entity);
        asRead = false;
        // Below the limit an entity becomes a bare reference without a look at its attributes or
        // members. It still counts as read, so that the groups above it can be shortened to
        // references too.
        if (depth > kMaxRecordDepth) {
            if (!origin)
                return false;
            WriteReference(*origin, out);
            asRead = true;
            return true;
        }
        const bool plainGroup = IsPlainGroup(entity);
        CArchiveNodeArray members;
        bool membersAsRead = true;
        // The members are written before it is known whether their records are needed: only their
        // results tell whether the group is still as its file gives it.
        if (plainGroup) {
            std::vector<int> ordinals;
            for (const CGeo* member : static_cast<const CGroupArray&>(entity).GetMembers()) {
                if (!member)
                    continue;
                CArchiveNode record;
                bool memberAsRead = false;
                // A member that comes from no file is left out, and the group can then no longer
                // pass as read, so its remaining members are listed one by one.
                if (!Write(*member, record, depth + 1, memberAsRead)) {
                    membersAsRead = false;
                    continue;
                }
                const CImportOrigin* memberOrigin = OriginOf(*member);
                // The sources must agree because ordinals count within one file: entity 4 of
                // source 0 is not entity 4 of source 1.
                membersAsRead = membersAsRead && memberAsRead && origin && memberOrigin &&
                                memberOrigin->source == origin->source;
                ordinals.push_back(memberOrigin ? memberOrigin->ordinal : -1);
                members.push_back(std::move(record));
            }
            // Compares order and count as well. With origin members 1, 2, 5, deleting the second
            // leaves 1, 5, and swapping two gives 2, 1, 5; both differ, so the group is written
            // out with its members.
            membersAsRead = membersAsRead && origin && ordinals == origin->members;
        }
        // For an entity that is no plain group, membersAsRead is still true and the attributes
        // alone decide. Dropping the member records here leaves no unused source behind, since the
        // members were just found to share the group's source.
        if (origin && AttributesAsRead(entity, *origin) && membersAsRead) {
            WriteReference(*origin, out);
            asRead = true;
            return true;
        }
        // A single entity without an origin has nothing to refer to. A group without one, such as
        // a group joining several files, goes on and is stored by its members.
        if (!origin && !plainGroup)
            return false;
        if (origin)
            WriteReference(*origin, out);
        out.SetString(kName, entity.GetName());
        out.SetDword(kColor, entity.GetColor());
        out.SetBool(kVisible, entity.IsVisible());
        if (plainGroup)
            out.SetValue(kMembers, CArchiveValue::NodeArray(std::move(members)));
        return true;
    }

    // The sources in their new numbering.
    std::vector<SGeometrySource> UsedSources() const
    {
        std::vector<SGeometrySource> used;
        for (size_t old : m_order)
            used.push_back(m_sources[old]);
        return used;
    }

private:
    // An origin whose source lies outside the list counts as none. WriteReference relies on this
    // and indexes without a check of its own.
    const CImportOrigin* OriginOf(const CGeo& entity) const
    {
        const CImportOrigin* origin = entity.GetAttachment<CImportOrigin>();
        if (!origin || origin->source < 0 || static_cast<size_t>(origin->source) >= m_sources.size())
            return nullptr;
        return origin;
    }

    static bool AttributesAsRead(const CGeo& entity, const CImportOrigin& origin)
    {
        return entity.GetName() == origin.name && entity.GetColor() == origin.color &&
               entity.IsVisible() == origin.visible;
    }

    // Gives a source its new number on first use. If source 3 is met first and source 0 next, they
    // become 0 and 1, and m_order holds 3, 0. Members are written before their group, so their
    // sources are numbered first.
    void WriteReference(const CImportOrigin& origin, CArchiveNode& out)
    {
        const size_t old = static_cast<size_t>(origin.source);
        if (m_newIndex[old] < 0) {
            m_newIndex[old] = static_cast<int>(m_order.size());
            m_order.push_back(old);
        }
        out.SetInt(kSource, m_newIndex[old]);
        out.SetInt(kEntity, origin.ordinal);
    }

    // Held by reference, so the list must outlive the writer and keep its order meanwhile.
    const std::vector<SGeometrySource>& m_sources;
    std::vector<int> m_newIndex;
    // Old indices in their new order, the reverse of m_newIndex.
    std::vector<size_t> m_order;
};

// Puts the stored tree together from the files read again.
class CRebuilder {
public:
    CRebuilder(std::vector<std::unique_ptr<CGeo>>& imported, const std::vector<bool>& changed)
        : m_imported(imported), m_changed(changed), m_pool(imported.size()), m_rootUses(imported.size(), 0),
          m_changedTaken(imported.size(), false)
    {
        // Lists each readable, unchanged tree by ordinal, so that m_pool[s][o] is entity o of
        // source s. This holds only while ForEachEntityInOrder visits entities in the order in
        // which the ordinals were given. Changed files get no list, as their ordinals may now mean
        // other entities.
        for (size_t s = 0; s < imported.size(); ++s)
            if (imported[s] && !IsChanged(s))
                ForEachEntityInOrder(*imported[s], [&](CGeo& entity, int) { m_pool[s].push_back(&entity); });
    }

    // Must run over the whole tree before Build, because Take decides by the final count whether a
    // root may be moved out.
    void CountRootUses(const CArchiveNode& record, int depth)
    {
        if (depth > kArchiveDepthGuard)
            return;
        const CArchiveNodeArray* members = record.GetNodeArray(kMembers);
        // A record with members becomes a new group and only reads from the entity it refers to,
        // so it does not count as a use of the root.
        if (!members) {
            const int s = record.GetInt(kSource, -1);
            if (s >= 0 && static_cast<size_t>(s) < m_rootUses.size() && record.GetInt(kEntity, -1) == 0)
                ++m_rootUses[static_cast<size_t>(s)];
            return;
        }
        for (const CArchiveNode& member : *members)
            CountRootUses(member, depth + 1);
    }

    // Returns null for a record that cannot be brought back; BuildGroup skips such members and
    // keeps the rest.
    std::unique_ptr<CGeo> Build(const CArchiveNode& record, int depth)
    {
        if (depth > kArchiveDepthGuard)
            return Drop();
        const CArchiveNodeArray* members = record.GetNodeArray(kMembers);
        // Asks whether the key is there, not whether its value is usable. A group without a source
        // is one not taken from a file and is built from its members; a source that cannot be
        // resolved drops the record, members included.
        const bool refers = record.GetValue(kSource) != nullptr;
        const int s = record.GetInt(kSource, -1);
        const int o = record.GetInt(kEntity, -1);
        CGeo* base = nullptr;
        if (refers) {
            if (s < 0 || static_cast<size_t>(s) >= m_imported.size() || !m_imported[static_cast<size_t>(s)])
                return Drop();
            const size_t source = static_cast<size_t>(s);
            if (IsChanged(source)) {
                // The file's tree no longer matches the references: the part
                // comes back once, as the file holds it now.
                if (m_changedTaken[source])
                    return Drop();
                m_changedTaken[source] = true;
                return std::move(m_imported[source]);
            }
            if (o < 0 || static_cast<size_t>(o) >= m_pool[source].size())
                return Drop();
            base = m_pool[source][static_cast<size_t>(o)];
        }
        // Members take precedence over the reference: the group is built from the stored list
        // rather than cloned, so what the user deleted from it stays away.
        if (members)
            return BuildGroup(record, *members, base, depth);
        if (!base)
            return Drop();
        std::unique_ptr<CGeo> entity = Take(static_cast<size_t>(s), o, *base);
        if (!entity)
            return Drop();
        ApplyAttributes(record, *entity);
        return entity;
    }

private:
    static constexpr int kArchiveDepthGuard = 260;

    bool IsChanged(size_t source) const { return source < m_changed.size() && m_changed[source]; }

    // A record that cannot be brought back: its file is gone or no longer
    // holds what it refers to.
    static std::unique_ptr<CGeo> Drop() { return nullptr; }

    // The file's root itself when it is used once, else a copy.
    std::unique_ptr<CGeo> Take(size_t source, int ordinal, const CGeo& base)
    {
        // Only ordinal 0 can be moved, since the other entities belong to their parents inside the
        // tree. A root used once is handed over; one used twice is cloned both times, and the
        // original stays in m_imported.
        if (ordinal == 0 && m_rootUses[source] == 1 && m_imported[source])
            return std::move(m_imported[source]);
        return std::unique_ptr<CGeo>(base.Clone());
    }

    std::unique_ptr<CGeo> BuildGroup(const CArchiveNode& record, const CArchiveNodeArray& members, const CGeo* base,
                                     int depth)
    {
        // Starts with the name from the file; ApplyAttributes replaces it if the record holds one.
        auto group = std::make_unique<CGroupArray>(base ? base->GetName() : std::string());
        // The group keeps its place in the file, so that the next save sees
        // what the user changed of it.
        if (base)
            if (const CImportOrigin* origin = base->GetAttachment<CImportOrigin>())
                group->AddAttachment(origin->Clone());
        // The attributes first: a group's colour passes on to its members.
        ApplyAttributes(record, *group);
        for (const CArchiveNode& member : members)
            if (std::unique_ptr<CGeo> built = Build(member, depth + 1))
                group->Add(built.release());
        // A group whose members all went (their file is gone) goes too.
        if (group->IsEmpty() && !members.empty())
            return nullptr;
        return group;
    }

    // A value that is missing or of another type leaves the entity's own in place. A bare
    // reference has none of the three and so keeps what the file gives.
    static void ApplyAttributes(const CArchiveNode& record, CGeo& entity)
    {
        if (const CArchiveValue* name = record.GetValue(kName); name && name->GetString())
            entity.SetName(*name->GetString());
        if (const CArchiveValue* color = record.GetValue(kColor); color && color->GetType() == AVT_DWORD)
            entity.SetColor(color->GetDword());
        if (const CArchiveValue* visible = record.GetValue(kVisible); visible && visible->GetType() == AVT_BOOL)
            entity.SetVisible(visible->GetBool() ? 1u : 0u);
    }

    std::vector<std::unique_ptr<CGeo>>& m_imported;
    const std::vector<bool>& m_changed;
    // Pointers into the imported trees, which are not owned here. Moving a root's unique_ptr does
    // not move its entities, so they stay valid as long as that tree lives.
    std::vector<std::vector<CGeo*>> m_pool;
    std::vector<int> m_rootUses;
    std::vector<bool> m_changedTaken;
};

// The record with only what a record holds, each of its type: what a file
// brought along besides is left, so that a kept record can always be
// written again in either form. Members below the depth the writer keeps
// are left out.
CArchiveNode CleanRecord(const CArchiveNode& record, int depth)
{
    CArchiveNode clean;
    // A value of the wrong type is left out, not converted; Build then sees the key as missing.
    for (const char* key : {kSource, kEntity})
        if (const CArchiveValue* v = record.GetValue(key); v && v->GetType() == AVT_INT)
            clean.SetInt(key, v->GetInt());
    if (const CArchiveValue* v = record.GetValue(kName); v && v->GetString())
        clean.SetString(kName, *v->GetString());
    if (const CArchiveValue* v = record.GetValue(kColor); v && v->GetType() == AVT_DWORD)
        clean.SetDword(kColor, v->GetDword());
    if (const CArchiveValue* v = record.GetValue(kVisible); v && v->GetType() == AVT_BOOL)
        clean.SetBool(kVisible, v->GetBool());
    if (const CArchiveNodeArray* members = record.GetNodeArray(kMembers)) {
        CArchiveNodeArray kept;
        if (depth < kMaxRecordDepth)
            for (const CArchiveNode& member : *members)
                kept.push_back(CleanRecord(member, depth + 1));
        // The list is set even when it is empty or cut off at the depth limit. Without it the
        // record would change from a group into a bare reference.
        clean.SetValue(kMembers, CArchiveValue::NodeArray(std::move(kept)));
    }
    return clean;
}

} // namespace

void WriteProjectGeometry(CArchiveNode& root, const std::vector<SGeometrySource>& sources, const CGeo* geometry,
                          const std::string& projectPath)
{
    if (!geometry)
        return;
    CRecordWriter writer(sources);
    // Built apart from the root, so that nothing has been added if the tree turns out to hold no
    // reference.
    CArchiveNode tree;
    bool asRead = false;
    if (!writer.Write(*geometry, tree, 0, asRead))
        return;
    const std::vector<SGeometrySource> used = writer.UsedSources();
    // Reached with groups that hold no entity from a file: they can be written, but name no
    // source.
    if (used.empty())
        return;
    CArchiveNode& node = root.AddChild(kGeometryNodeName);
    WriteSources(node, used, projectPath);
    node.AddChild(kTree) = std::move(tree);
}

void WriteStoredGeometry(CArchiveNode& root, const SStoredGeometry& stored, const std::string& projectPath)
{
    if (!stored.present)
        return;
    CArchiveNode& node = root.AddChild(kGeometryNodeName);
    // The sources keep their order and number, since the stored tree still refers to them by
    // index.
    WriteSources(node, stored.sources, projectPath);
    node.AddChild(kTree) = stored.tree;
}

SStoredGeometry ReadProjectGeometry(const CArchiveNode& root)
{
    SStoredGeometry stored;
    const CArchiveNode* node = root.GetChild(kGeometryNodeName);
    if (!node)
        return stored;
    stored.present = true;
    if (const CArchiveNodeArray* sources = node->GetNodeArray(kSources))
        for (const CArchiveNode& entry : *sources) {
            SGeometrySource source;
            source.path = entry.GetString(kPath, "");
            source.relativePath = entry.GetString(kRelativePath, "");
            source.type = entry.GetInt(kType, 0);
            // A missing count becomes -1, which no real entity count equals.
            source.entities = entry.GetInt(kEntities, -1);
            // An entry without a path is added too: leaving it out would shift the later sources
            // and make the tree's indices point at the wrong files.
            stored.sources.push_back(std::move(source));
        }
    if (const CArchiveNode* tree = node->GetChild(kTree))
        stored.tree = CleanRecord(*tree, 0);
    return stored;
}

// If a project is moved with its folder to "/new/p.kpf", a relative path "cad/a.dxf" gives
// "/new/cad/a.dxf", which comes before the old absolute path. The comparison is textual and spares
// a second try of the same path.
std::vector<std::string> SourceCandidates(const SGeometrySource& source, const std::string& projectPath)
{
    std::vector<std::string> candidates;
    if (!source.relativePath.empty()) {
        const fs::path relative(source.relativePath);
        // Only a relative path: an absolute one here would be the same file twice.
        if (relative.is_relative())
            candidates.push_back((ProjectFolder(projectPath) / relative).lexically_normal().string());
    }
    if (!source.path.empty() && (candidates.empty() || candidates.front() != source.path))
        candidates.push_back(source.path);
    return candidates;
}

std::unique_ptr<CGeo> RebuildProjectGeometry(const CArchiveNode& tree, std::vector<std::unique_ptr<CGeo>>& imported,
                                             const std::vector<bool>& changed)
{
    if (tree.IsEmpty())
        return nullptr;
    CRebuilder rebuilder(imported, changed);
    // Build depends on these counts. Without them no root would be moved out and each use would be
    // a clone.
    rebuilder.CountRootUses(tree, 0);
    return rebuilder.Build(tree, 0);
}
