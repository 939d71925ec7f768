#pragma once
// The view modes of the CAD view: their capability bits, the mode table
// and the commands of the view.

#include "Lumo_Basic/lookup/ViewModeRecord.h"

#include <cstdint>

enum ViewCaps : uint32_t {
    CAP_CAMERA_3D = 0x001,
    CAP_HAS_2D = 0x002,
    CAP_VSCROLL = 0x004,
    CAP_HSCROLL = 0x008,
    CAP_PICK = 0x020,
    CAP_VALUE_TIP = 0x040,
    CAP_TIP_ALWAYS = 0x080,
    CAP_BACKGROUND = 0x100,
    CAP_APPLIED = 0x200,
};

enum ViewModeNumber : int32_t {
    VIEWMODE_CAD = 1,
    VIEWMODE_INFO = 2,
    VIEWMODE_PLAN = 3,
    VIEWMODE_TOOLS = 4,
    VIEWMODE_ROLLERS = 5,
    VIEWMODE_DIAGRAM = 6,
    VIEWMODE_SHEET = 8,
    VIEWMODE_DIGITIZE = 9,
};

// The record of a mode; modes without one (7, unknown numbers) give mode 1.
const ViewModeRecord& ViewModeRecordOf(int32_t mode);
// The record a page command chooses (20350-20359; other ids mode 1).
const ViewModeRecord& ViewModeRecordForCommand(int command);
// The page command that carries the check mark in a mode.
int PageCommandOfMode(int32_t mode);
// The page toolbar shown in a mode, 0 for none.
int PageToolbarOfMode(int32_t mode);

// Mouse key flags of input messages.
enum ViewKeyFlags : unsigned {
    MK_LEFT = 0x01,
    MK_RIGHT = 0x02,
    MK_SHIFT_KEY = 0x04,
    MK_CONTROL_KEY = 0x08,
    MK_MIDDLE = 0x10,
};

// Keys the view navigates with.
enum class ViewKey { PageUp, PageDown, Home, End, Left, Right, Up, Down, Shift, Control, Escape, Other };

// Commands of the view.
enum ViewCommand : int {
    CMD_VIEW_PAGE_FIRST = 20350,
    CMD_VIEW_PAGE_LAST = 20359,
    CMD_TOGGLE_2D = 20450,
    CMD_STYLE_WIREFRAME = 20451,
    CMD_STYLE_SHADED = 20452,
    CMD_STYLE_ISOLINES = 20453,
    CMD_STYLE_TRIANGLES = 20454,
    CMD_STYLE_3363 = 3363,
    CMD_STYLE_3475 = 3475,
    CMD_DYNAMIC_VIEW = 20500,
    CMD_ZOOM_IN = 20501,
    CMD_ZOOM_OUT = 20502,
    CMD_ZOOM_ALL = 20503,
    CMD_SELECT_ALL = 20504,
    CMD_INVERT_SELECTION = 20505,
    CMD_SELECT_BY_RECT = 20506,
    CMD_SELECT_NONE = 32114,
    CMD_SELECT_HIDDEN = 32113,
    CMD_SHOW_HIDDEN = 32115,
    CMD_DIAGRAM_TOOL_FIRST = 20655,
    CMD_DIAGRAM_TOOL_LAST = 20661,
    CMD_STANDARD_VIEW_FIRST = 20700,
    CMD_STANDARD_VIEW_LAST = 20712,
    CMD_ISO_MODE_FIRST = 20750,
    CMD_ISO_MODE_LAST = 20773,
    CMD_VIEW2D_FIRST = 33176,
    CMD_VIEW2D_LAST = 33194,
    CMD_SHEET_FIRST_PAGE = 33187,
    CMD_SHEET_PREVIOUS_PAGE = 33188,
    CMD_SHEET_NEXT_PAGE = 33189,
    CMD_SHEET_LAST_PAGE = 33190,
    // The view setups of the tool page's menu, one id each (at most 15).
    CMD_VIEW_SETUP_FIRST = 20900,
    CMD_VIEW_SETUP_LAST = 20914,
    // The geometry context menu's commands (the document carries them out).
    CMD_GEO_VISIBLE = 19011,
    // The roller products page: the product button steps to the next product
    // (round to the billet after the finished product), its menu chooses
    // billet, previous, next or finished product, Play shows them in turn.
    CMD_PRODUCT_NEXT_CYCLIC = 3956,
    CMD_PRODUCT_BILLET = 3957,
    CMD_PRODUCT_PREVIOUS = 3958,
    CMD_PRODUCT_NEXT = 3959,
    CMD_PRODUCT_PLAY = 3960,
    CMD_PRODUCT_FINISHED = 3962,
};

// Display styles, one bit each.
enum DisplayFlags : uint32_t {
    DISPLAY_SHADED = 0x01,
    DISPLAY_WIREFRAME = 0x02,
    DISPLAY_TRIANGLES = 0x04,
    DISPLAY_ISOLINES = 0x08,
    DISPLAY_3363 = 0x40,
    DISPLAY_3475 = 0x80,
};
