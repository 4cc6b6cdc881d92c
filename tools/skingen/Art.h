// The skin's pictures. One dark theme: charcoal body, a slightly lighter title strip,
// grey button faces with rounded bottom corners, red for "hot", blue for the seek fill.
//
// Where the windows rely on the pixels:
// - title-strip and playlist button faces are 0xB3B3B3 only in their bottom corners (the
//   colour the buttons treat as transparent), nowhere else;
// - the transport buttons' normal images are pure white (fully transparent); their hot
//   images contain no pure black (so, keyed on black, they are drawn whole);
// - the main skin carries the grey transport signs exactly under the transport buttons,
//   the title-button faces under the title buttons, and the seek groove under the seek
//   slider; the volume images are bars on pure black (black is their transparent colour).
#pragma once

#include <QImage>

namespace art {

// Positions of the main window's controls, in its client pixels.
struct Place {
    int x, y, w, h;
};
constexpr Place kMenuButton{3, 3, 28, 17};
constexpr Place kMinButton{261, 3, 28, 17};
constexpr Place kBoxButton{289, 3, 26, 17};
constexpr Place kCloseButton{315, 3, 43, 17};
constexpr Place kPrev{137, 164, 16, 16};
constexpr Place kPlay{161, 164, 16, 16};
constexpr Place kStop{184, 164, 16, 16};
constexpr Place kNext{211, 164, 16, 16};
constexpr Place kListButton{335, 170, 16, 14};
constexpr Place kDisplay{5, 25, 350, 83};
constexpr Place kSeek{4, 152, 270, 7};
constexpr Place kVolume{290, 149, 68, 13};
constexpr Place kTime{8, 113, 90, 34};
// The playlist window's.
constexpr Place kPlClose{315, 3, 43, 17};
constexpr Place kPlAdd{10, 343, 28, 17};
constexpr Place kPlDel{60, 343, 28, 17};
constexpr Place kPlList{110, 343, 28, 17};
constexpr Place kPlListBox{1, 23, 360, 319};

enum class Sign { Prev, Play, Stop, Next, Pause, Bars, List, Plus, Minus, Cross, Bar, Box, Disc };

QImage MainSkin();     // 129
QImage PlaylistSkin(); // 195
// A title-strip button face: `hot` red or blue, else grey; `sign` drawn on it.
QImage Face(int w, int h, bool hot, bool blue, Sign sign);
QImage White(int w, int h);
// 16 x 16 (or w x h) hot transport image: the sign glowing red on a dark square.
QImage HotSign(int w, int h, Sign sign);
// w x h grey sign on dark (the unused pause and bar-graph pictures).
QImage DarkSign(int w, int h, Sign sign, bool red);
QImage ListSign(bool hot); // 201 / 202: three lines on white
QImage TransportStrip();   // 185
QImage Toolbar();          // 175
QImage Emblem(int size);   // 181 and the icon
QImage SeekGroove(bool filled);
QImage VolumeBars(bool active);
QImage DragCursor();

} // namespace art
