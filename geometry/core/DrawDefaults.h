#pragma once
// Draw styles of entities and the drawing defaults they start from.
//
// A new draw attachment starts from the drawing defaults of the renderer.
// The geometry kernel knows no renderer: the renderer installs the hook that
// fills a fresh attachment from its defaults at start-up; without it (tests,
// tools) an attachment keeps its own initial values. Curves hand the style
// on to the curves they build.

class CDrawAttachment;
class CGeo;

using DrawDefaultsHook = void (*)(CDrawAttachment& fresh);

// Installs the hook (null removes it).
void SetDrawDefaultsHook(DrawDefaultsHook hook);

// The entity's draw attachment; a new one filled from the drawing defaults
// and put at the front of its attachment list when it has none.
CDrawAttachment* GetOrCreateDrawAttachment(CGeo& entity);

// Copies the draw attributes of the style into the entity's own draw
// attachment (created from the defaults when missing) and, for a group or
// composite, into every member recursively.
void CopyDrawAttachmentRecursive(CGeo& entity, const CDrawAttachment& style);
