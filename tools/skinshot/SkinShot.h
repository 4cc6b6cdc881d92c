// Pictures of the skins as the windows put them together: the background bitmap, every
// skin button's image at its place through its transparency mask, the sliders' images and
// the time text. Drawn with the window layer's own DC, as the windows draw.
#pragma once

#include <QImage>

namespace skinshot {

struct MainState {
    bool hot = false; // every button shows its hot image
    int seek = 0;     // seek position 0..1000
    int volume = 100; // volume position 0..100
    const char* time = "00:00";
};

QImage MainWindow(const MainState& state);
QImage PlaylistWindow(bool hot);

} // namespace skinshot
