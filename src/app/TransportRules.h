// The decisions of the player's transport, free of windows and engines so that they can be
// checked on their own: which row Next and Previous go to in each play order, whether the
// selection follows a track the order starts, when a run of failed starts stops playback,
// how the elapsed time reads, which engine plays a path, and the one volume scale.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace transport {

enum PlayMode { kRepeatOne = 0, kSequential = 1, kRandom = 2 };

// The row Next (forward) or Previous goes to from `current` in a list of `count` rows
// (count > 0). Sequential steps by one and wraps at both ends; random takes draw() % count
// (draw() is never negative); repeat one, and any mode outside the three, stays on the row.
// When the current track's row was removed (`removed`), `current` is the row of the track
// that followed it: sequential Next goes to that row itself and Previous to the one before.
// The result is always a row of the list: Next from past the end comes back to row 0,
// Previous from past the end to the last row.
int StepIndex(int mode, int current, int count, bool forward, const std::function<int()>& draw,
              bool removed = false);

// The random order's draws: a generator seeded once, from the system's entropy and the
// clock, when it is made (the program makes one per run).
class RandomDraw {
  public:
    RandomDraw();
    int operator()();

  private:
    std::mt19937 m_engine;
};

// Whether the selection moves with a track the play order starts: only when it was
// nothing or the previously playing row alone, so that rows the user chose stay chosen.
bool SelectionFollows(const std::vector<int>& selected, int previousRow);

// The volume slider's one scale for every engine: 0..kVolumeMax, a linear factor of full
// level as the MP3 output applies it.
constexpr int kVolumeMax = 65535;
// A slider position as the media framework's volume (hundredths of a decibel, -10000..0)
// at the same level: 20 log10 of the factor, -10000 (silence) for position 0.
long MediaVolume(int position);

// Elapsed time as the main window shows it: minutes and seconds, each at least two digits
// ("01:05", "60:00", "100:00"). Negative values show as "00:00".
std::string FormatElapsed(long long seconds);

// A track is played by the MP3 engine when the part of its path from the last '.' on
// (the whole path when there is none), lower-cased, is ".mp3".
bool IsMp3Path(const std::string& path);

// Counts failed starts in a row. A start that works clears the count; after as many failed
// starts in a row as the list has rows (whichever rows they were), playback should stop.
class FailedStarts {
  public:
    void Started(bool ok) { m_count = ok ? 0 : m_count + 1; }
    void Clear() { m_count = 0; }
    int Count() const { return m_count; }
    bool ShouldStop(int rows) const { return m_count > 0 && m_count >= rows; }

  private:
    int m_count = 0;
};

// The seek slider's position 0..1000 for `elapsed` of `total` (0 when the total is not
// known; never past 1000).
int SeekPosition(double elapsed, double total);

} // namespace transport
