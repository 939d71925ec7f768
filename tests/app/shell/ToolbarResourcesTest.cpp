#include "app/shell/CAppCore.h"
#include "app/shell/ToolbarResources.h"

#include <gtest/gtest.h>

namespace {

const SToolButton* FindButton(int toolbar, int command)
{
    const SToolbarResource* bar = FindToolbarResource(toolbar);
    if (!bar)
        return nullptr;
    for (const SToolButton& b : bar->buttons)
        if (b.command == command)
            return &b;
    return nullptr;
}

// The menu buttons carry their own help: the tooltip is the part after the
// line break, the status prompt the part before; a text without a break is
// both.
TEST(ToolbarResources, MenuButtonsShowTheirOwnHelpTexts)
{
    CAppCore::FillProductIdentity(); // registers the shell's texts
    struct SCase {
        int toolbar, command;
        const char* tooltip;
        const char* status;
    };
    const SCase cases[] = {
        {463, 20700, "Select viewpoint", "Select a predefined viewpoint"},
        {464, 20453, "Isolines", "Show surface properties like kinks or radii with isolines"},
        {465, 20640, "Show/Hide", "Show/Hide curves"},
        {465, 20665, "New curve", "Create a new mass distribution curve"},
        {465, 20661, "Create or delete labels", "Create or delete labels"},
        {465, 20650, "Shift curve left/right", "Shift curve left/right"},
        {463, 20501, "Zoom in", "Zoom in"}, // no text of its own: the label
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        const SToolButton* button = FindButton(c.toolbar, c.command);
        ASSERT_NE(button, nullptr);
        const SToolButtonHelp help = ToolButtonHelp(*button);
        EXPECT_EQ(help.tooltip, c.tooltip);
        EXPECT_EQ(help.statusText, c.status);
    }
}

} // namespace
