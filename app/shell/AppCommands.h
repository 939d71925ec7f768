#pragma once
// Command ids of the application's menus, shared by menus, toolbars and
// handlers. The toolkit takes ids below 0x8000 only, so each is the
// program's command number with its top bit (0x8000) cleared: the file
// commands from 57600, the application commands from 33416.

constexpr int CommandId(int command)
{
    return command & 0x7FFF;
}

enum AppCommand : int {
    ID_FILE_NEW = CommandId(57600),
    ID_FILE_OPEN = CommandId(57601),
    ID_FILE_CLOSE = CommandId(57602),
    ID_FILE_SAVE = CommandId(57603),
    ID_FILE_SAVE_AS = CommandId(57604),
    ID_FILE_MRU_FIRST = CommandId(57616), // the recent files, eight in a row
    ID_FILE_MRU_LAST = CommandId(57623),
    ID_APP_ABOUT = CommandId(57664),
    ID_APP_EXIT = CommandId(57665),
    ID_SEARCH_UPDATES = CommandId(33416),
    ID_RESET_WORKSPACE = CommandId(33417),
    ID_PLAY_INTRO = CommandId(33418),
    ID_UI_LANGUAGE_FIRST = CommandId(33430), // "system default" and the seven languages
    ID_UI_LANGUAGE_LAST = CommandId(33437),
    ID_OPEN_DOWNLOAD_PAGE = 3930, // the buttons of the update notice
    ID_DONT_CHECK_UPDATES = 3931,
};
