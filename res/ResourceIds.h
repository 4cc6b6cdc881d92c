// Every resource number and command id of the program, in one place.
//
// Command catalogue (WM_COMMAND ids): where each comes from and who handles it.
//   1 IDOK / 2 IDCANCEL / 3 IDC_DELETE_TAG   file information dialog buttons
//   1000 IDC_CLOSE      main close button, menu 157 "退出(&E)": quit; playlist close: hide
//   1001 IDC_MENU       main MENU button: drop menu 157 below it
//   1002 IDC_NEXT       NEXT button, menu 157 "下一首(&P)", Ctrl+Right: next track
//   1003 IDC_BOX        main small-window button: no handler
//   1004 IDC_MIN        main MIN button: hide to the tray
//   1006 IDC_PREV       PREV button, menu 157 "上一首(&N)", Ctrl+Left: previous track
//   1007 IDC_PLAY       PLAY button, menu 157 "播放 (&P)", Enter: play
//   1008 IDC_STOP       STOP button, menu 157 "停止(&S)", Ctrl+S: stop
//   1023 IDC_EQ         hidden EQ button, menu 157 "EQ调节(&E)": empty handler
//   1043-1045           playlist "+", "-", "List": each drops its own menu (196, 197, 206)
//   1047 IDC_EMAIL      about dialog contact line: open the mail link
//   32772 ID_ADD_FILES, 32773 ID_ADD_FOLDER            menus 159 and 196: list box
//   32775 ID_MODE_RANDOM, 32776 ID_MODE_SEQUENTIAL, 32777 ID_MODE_REPEAT_ONE  menu 157
//   32778 ID_DELETE_SELECTED, 32779 ID_DELETE_ALL      menus 159 and 197: list box
//   32781 ID_FILE_INFO                                  menu 159: list box
//   32787 ID_TOPMOST, 32788 ID_ABOUT, 32793 ID_SHOW_PLAYLIST    menu 157 (and LIST button)
//   32789 ID_TOOLBAR_ITEM   toolbar 175 only: no handler
//   32791 ID_PLAY_SELECTED  accelerator table 179 (never loaded): list box plays the row
//   32798 ID_SAVE_M3U (menu 159), 32799 ID_OPEN_M3U (menus 159, 206),
//   32801 ID_SAVE_M3U_LIST (menu 206, saves as 32798)
//   32802 ID_PLAY_PAUSE (Space), 32803 ID_SEEK_FORWARD (Right), 32804 ID_SEEK_BACK (Left),
//   32805 ID_SEEK_START (Home)      accelerator table 177 beyond its first four keys
#pragma once

// ---- dialog templates ----
constexpr unsigned IDD_PLAYER = 102;
constexpr unsigned IDD_FILEINFO = 160;
constexpr unsigned IDD_EQ = 163;
constexpr unsigned IDD_ABOUT = 180;
constexpr unsigned IDD_EMPTY = 186;
constexpr unsigned IDD_PLAYLIST = 194;

// ---- icon, cursor, menus, accelerators, toolbar ----
constexpr unsigned IDR_MAINFRAME = 128; // icon
constexpr unsigned IDCUR_DRAG = 106;    // cursor while playlist rows are dragged
constexpr unsigned IDR_MENU_MAIN = 157;
constexpr unsigned IDR_MENU_PLAYLIST = 159;
constexpr unsigned IDR_MENU_ADD = 196;
constexpr unsigned IDR_MENU_DEL = 197;
constexpr unsigned IDR_MENU_LIST = 206;
constexpr unsigned IDR_ACCEL_MAIN = 177;
constexpr unsigned IDR_ACCEL_PLAYLIST = 179;
constexpr unsigned IDR_TOOLBAR = 175;

// ---- bitmaps ----
constexpr unsigned IDB_MAIN = 129;
constexpr unsigned IDB_CLOSE_HOT = 130;
constexpr unsigned IDB_CLOSE = 131;
constexpr unsigned IDB_MIN_HOT = 133;
constexpr unsigned IDB_MIN = 134;
constexpr unsigned IDB_BOX_HOT = 135;
constexpr unsigned IDB_BOX = 139;
constexpr unsigned IDB_NEXT = 141;
constexpr unsigned IDB_NEXT_HOT = 142;
constexpr unsigned IDB_MENU_HOT = 143;
constexpr unsigned IDB_MENU = 144;
constexpr unsigned IDB_STOP = 145;
constexpr unsigned IDB_PAUSE_HOT = 146;
constexpr unsigned IDB_PAUSE = 147;
constexpr unsigned IDB_PLAY_HOT = 148;
constexpr unsigned IDB_PLAY = 149;
constexpr unsigned IDB_PREV_HOT = 150;
constexpr unsigned IDB_PREV = 151;
constexpr unsigned IDB_STOP_HOT = 152;
constexpr unsigned IDB_EQ = 165;
constexpr unsigned IDB_EQ_HOT = 166;
constexpr unsigned IDB_TOOLBAR = 175;
constexpr unsigned IDB_EMBLEM = 181;
constexpr unsigned IDB_TRANSPORT_STRIP = 185;
constexpr unsigned IDB_SEEK = 188;
constexpr unsigned IDB_SEEK_ACTIVE = 189;
constexpr unsigned IDB_VOLUME_ACTIVE = 190;
constexpr unsigned IDB_VOLUME = 191;
constexpr unsigned IDB_PLAYLIST = 195;
constexpr unsigned IDB_ADD_HOT = 197;
constexpr unsigned IDB_ADD = 198;
constexpr unsigned IDB_DEL_HOT = 199;
constexpr unsigned IDB_DEL = 200;
constexpr unsigned IDB_LIST_HOT = 201;
constexpr unsigned IDB_LIST = 202;
constexpr unsigned IDB_LISTMENU_HOT = 203;
constexpr unsigned IDB_LISTMENU = 204;

// ---- controls ----
constexpr int IDC_DELETE_TAG = 3;
constexpr int IDC_CLOSE = 1000;
constexpr int IDC_MENU = 1001;
constexpr int IDC_NEXT = 1002;
constexpr int IDC_BOX = 1003;
constexpr int IDC_MIN = 1004;
constexpr int IDC_PREV = 1006;
constexpr int IDC_PLAY = 1007;
constexpr int IDC_STOP = 1008;
constexpr int IDC_PLAYLIST_BOX = 1010;
constexpr int IDC_FILE_PATH = 1012;
constexpr int IDC_TITLE = 1013;
constexpr int IDC_ARTIST = 1014;
constexpr int IDC_YEAR = 1015;
constexpr int IDC_ALBUM = 1016;
constexpr int IDC_COMMENT = 1017;
constexpr int IDC_ENCODING = 1019;
constexpr int IDC_CHANNELS = 1020;
constexpr int IDC_BITRATE = 1021; // template 160
constexpr int IDC_VOLUME = 1021;  // template 102
constexpr int IDC_FREQUENCY = 1022;
constexpr int IDC_LENGTH = 1023; // template 160
constexpr int IDC_EQ = 1023;     // template 102
constexpr int IDC_EQ_SLIDER_FIRST = 1024;
constexpr int IDC_EQ_SLIDER_LAST = 1031;
constexpr int IDC_EQ_ON = 1032;
constexpr int IDC_EQ_RESET = 1035;
constexpr int IDC_SEEK = 1038;
constexpr int IDC_DISPLAY = 1040;
constexpr int IDC_ADD = 1043;
constexpr int IDC_DEL = 1044;
constexpr int IDC_LIST_MENU = 1045;
constexpr int IDC_EMAIL = 1047;

// ---- menu and accelerator commands ----
constexpr unsigned ID_ADD_FILES = 32772;
constexpr unsigned ID_ADD_FOLDER = 32773;
constexpr unsigned ID_MODE_RANDOM = 32775;
constexpr unsigned ID_MODE_SEQUENTIAL = 32776;
constexpr unsigned ID_MODE_REPEAT_ONE = 32777;
constexpr unsigned ID_DELETE_SELECTED = 32778;
constexpr unsigned ID_DELETE_ALL = 32779;
constexpr unsigned ID_FILE_INFO = 32781;
constexpr unsigned ID_TOPMOST = 32787;
constexpr unsigned ID_ABOUT = 32788;
constexpr unsigned ID_TOOLBAR_ITEM = 32789;
constexpr unsigned ID_PLAY_SELECTED = 32791;
constexpr unsigned ID_SHOW_PLAYLIST = 32793;
constexpr unsigned ID_SAVE_M3U = 32798;
constexpr unsigned ID_OPEN_M3U = 32799;
constexpr unsigned ID_SAVE_M3U_LIST = 32801;
constexpr unsigned ID_PLAY_PAUSE = 32802;
constexpr unsigned ID_SEEK_FORWARD = 32803;
constexpr unsigned ID_SEEK_BACK = 32804;
constexpr unsigned ID_SEEK_START = 32805;
