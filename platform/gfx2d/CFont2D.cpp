/*
 * Turns a stored family name into the comma-separated list the text layout asks for. The name
 * loses its commas, is compared in lower case with the twin table, and is replaced by the
 * installed twin on a match or kept as it is otherwise; general fallback faces follow.
 */
#include "platform/gfx2d/CFont2D.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

struct SFaceTwin {
    std::string_view face;
    std::string_view installed;
};

// Faces the settings and drawings name, with the metric twin we install.
constexpr std::array kTwins{
    SFaceTwin{"arial", "Liberation Sans"},
    SFaceTwin{"helvetica", "Liberation Sans"},
    SFaceTwin{"segoe ui", "Liberation Sans"},
    SFaceTwin{"tahoma", "Liberation Sans"},
    SFaceTwin{"verdana", "Liberation Sans"},
    SFaceTwin{"calibri", "Liberation Sans"},
    SFaceTwin{"microsoft sans serif", "Liberation Sans"},
    SFaceTwin{"ms shell dlg", "Liberation Sans"},
    SFaceTwin{"ms shell dlg 2", "Liberation Sans"},
    SFaceTwin{"times new roman", "Liberation Serif"},
    SFaceTwin{"times", "Liberation Serif"},
    SFaceTwin{"courier new", "Liberation Mono"},
    SFaceTwin{"courier", "Liberation Mono"},
    SFaceTwin{"consolas", "Liberation Mono"},
    SFaceTwin{"simsun", "WenQuanYi Zen Hei"},
    SFaceTwin{"simhei", "WenQuanYi Zen Hei"},
    SFaceTwin{"microsoft yahei", "WenQuanYi Zen Hei"},
};

std::string Lower(std::string_view s)
{
    std::string out(s);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not accept.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A family list is comma separated; a name with a comma would split it.
std::string WithoutCommas(std::string_view s)
{
    std::string out(s);
    std::replace(out.begin(), out.end(), ',', ' ');
    return out;
}

} // namespace

std::string CFont2D::InstalledFamilies() const
{
    std::string first = WithoutCommas(family);
    const std::string key = Lower(first);
    for (const SFaceTwin& twin : kTwins)
        if (key == twin.face) {
            first = twin.installed;
            break;
        }
    std::string list;
    // "Courier New" gives "Liberation Mono,Liberation Sans,WenQuanYi Zen Hei,Sans"; an empty
    // family adds no entry and leaves no leading comma.
    if (!first.empty())
        list = first + ",";
    return list + "Liberation Sans,WenQuanYi Zen Hei,Sans";
}
