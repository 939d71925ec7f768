#pragma once
// One drawing of a sheet page as the arrangements see it: the widget and the
// kind of the template it shows (the sheet container's group tag), so that a
// page can be handed to an arrangement in page order without copying.

#include <cstdint>
#include <span>

class C2DWidget;

struct TemplatePageEntry {
    C2DWidget* widget = nullptr; // not owned
    int64_t kind = 0;
};

// The drawings of the current page in page order.
using TemplatePage = std::span<const TemplatePageEntry>;
