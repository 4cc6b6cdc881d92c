// The media-control service's translations, without the bus: the play order as the
// LoopStatus and Shuffle properties, the volume slider as a fraction, track ids, and file
// paths as file:// URIs.
#pragma once

#include <cstdint>
#include <string>

namespace mpris {

// Where the player is on the session bus: the well-known name, the one object, and our own
// interface beside the media-control ones, through which a second start hands over files.
constexpr const char* kBusName = "org.mpris.MediaPlayer2.melodeck";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kOpenInterface = "io.github.melodeck.Open";

// The playback status: "Playing" between Play and Stop, "Paused" while held, else "Stopped".
std::string PlaybackStatusOf(bool playing, bool paused);

// Where a relative Seek (microseconds) from `positionUs` goes in a track of `lengthUs`:
// never before 0; at or past the end it is a Next (kNext). An unknown length (0) cannot be
// sought in (kIgnore).
constexpr long long kNext = -1, kIgnore = -2;
long long SeekTargetUs(long long positionUs, long long offsetUs, long long lengthUs);
// SetPosition's target: ignored (kIgnore) for another track than the current one, a
// position before 0 or past the end, or an unknown length.
long long SetPositionTargetUs(bool currentTrack, long long targetUs, long long lengthUs);

// The play order (0 repeat one, 1 sequential, 2 random, anything else from a hand-edited
// config.cfg) as LoopStatus and Shuffle:
//   0: "Track", false; 1: "Playlist", false; 2: "Playlist", true; other: "None", false.
std::string LoopStatusOf(int mode);
bool ShuffleOf(int mode);
// The play order after a client sets LoopStatus or Shuffle in `mode`; -1 for a LoopStatus
// that is not one of the three. "Track" makes 0; "Playlist" and "None" make 1 (there is no
// order that stops at the end) but keep 2. Shuffle true makes 2; false makes 1 from 2 and
// from an unknown order, and keeps 0 and 1.
int ModeForLoopStatus(const std::string& status, int mode);
int ModeForShuffle(bool shuffle, int mode);

// The volume slider's position as a fraction of its range (1.0 for an empty range), and
// the position a fraction (clamped to 0..1) gives, rounded to the nearest.
double VolumeFraction(int pos, int min, int max);
int VolumePosition(double fraction, int min, int max);

// The object path of a playlist entry: /org/melodeck/track/ID.
std::string TrackObjectPath(uint64_t id);
// The path of no track, as the interfaces name it.
inline const char* NoTrackPath() {
    return "/org/mpris/MediaPlayer2/TrackList/NoTrack";
}

// An absolute path (any bytes) as a file:// URI: every byte but the unreserved ones
// (A-Z a-z 0-9 - . _ ~) and '/' is percent-encoded.
std::string FileUri(const std::string& path);
// The local path a file URI names: "file:///p", "file://localhost/p" or "file:/p",
// percent-decoded. False for other schemes, another host, a relative or empty path, a
// query or fragment, a bad escape or an escaped zero byte.
bool LocalPathOfUri(const std::string& uri, std::string* path);

} // namespace mpris
