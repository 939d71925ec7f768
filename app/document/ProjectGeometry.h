#pragma once
// The CAD geometry of a project in its file: node "cadgeometry" beside the
// four nodes every project has (readers that do not know it pass it by). It
// names the imported files, each by its path and by its path relative to the
// project file, and describes the geometry tree as the user left it by
// references into those files' trees (CImportOrigin): an entity as the file
// gives it is one reference; what the user renamed, recoloured, hid, deleted,
// copied or moved is written out, entity by entity. Nothing of the geometry
// itself is stored: an open reads the files again.
//
//   cadgeometry = {
//     sources = node_array({ path, relativePath, type, entities }, ...)
//     tree = { source, entity }                      the entity as read
//          | { [source, entity], name, color, visible,
//              [members = node_array(tree, ...)] }   as the user left it
//   }

#include <memory>
#include <string>
#include <vector>

#include "Lumo_Basic/serialize/CArchiveNode.h"

class CGeo;

// One imported file.
struct SGeometrySource {
    // Where it was read from (absolute).
    std::string path;
    // The path relative to the project's folder as the file held it; empty
    // for a source imported in this session.
    std::string relativePath;
    // The import front end's file type (0: by the extension).
    int type = 0;
    // Entities of its tree (CImportOrigin's count); another count when read
    // again means the file has changed.
    int entities = 0;
};

// The node as a file holds it.
struct SStoredGeometry {
    std::vector<SGeometrySource> sources;
    CArchiveNode tree;
    bool present = false;
};

inline constexpr char kGeometryNodeName[] = "cadgeometry";

// Adds "cadgeometry" for the geometry; nothing when there is none or no
// entity of it comes from a file. Only the sources the tree still refers to
// are written, numbered anew.
void WriteProjectGeometry(CArchiveNode& root, const std::vector<SGeometrySource>& sources, const CGeo* geometry,
                          const std::string& projectPath);
// Writes a stored node back as it was read, its relative paths taken anew
// for the project's path (a project whose files could not be read keeps
// naming them).
void WriteStoredGeometry(CArchiveNode& root, const SStoredGeometry& stored, const std::string& projectPath);

// The node of a loaded project tree; not present when missing. Damaged
// content reads as far as it makes sense: a source without a path is kept
// (it is never found), a record of the wrong kind is left out at rebuild.
SStoredGeometry ReadProjectGeometry(const CArchiveNode& root);

// Where to look for a source, in order: relative to the project's folder,
// then the absolute path.
std::vector<std::string> SourceCandidates(const SGeometrySource& source, const std::string& projectPath);

// The stored tree rebuilt from the files read again: imported[i] is the
// tree of source i marked by MarkImportOrigins (null when it could not be
// read), changed[i] says that its entity count no longer matches. A reference
// into a missing file is left out; a changed file is brought back whole in
// place of its first reference, without the user's changes. Takes what it
// uses out of the imported trees (copies where an entity is used twice).
// Null when nothing is left.
std::unique_ptr<CGeo> RebuildProjectGeometry(const CArchiveNode& tree, std::vector<std::unique_ptr<CGeo>>& imported,
                                             const std::vector<bool>& changed);
