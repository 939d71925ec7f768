#pragma once
// Command ids of the application's menus, shared by menus, toolbars and
// handlers.

enum AppCommand : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_MRU_FIRST = 57616, // the recent files, eight in a row
    ID_FILE_MRU_LAST = 57623,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_SEARCH_UPDATES = 33416,
    ID_RESET_WORKSPACE = 33417,
    ID_PLAY_INTRO = 33418,
    ID_UI_LANGUAGE_FIRST = 33430, // "system default" and the seven languages
    ID_UI_LANGUAGE_LAST = 33437,
};
