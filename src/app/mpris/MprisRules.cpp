/*
 * Translates between the player's values and those of the media-control interfaces, keeping no
 * state and making no calls into the player. One play order integer feeds both LoopStatus and
 * Shuffle, so setting either property has to take the present order into account. Seek targets
 * come back as microseconds or as a negative code. FileUri and LocalPathOfUri are opposites for
 * absolute paths, the second accepting more spellings than the first writes.
 */
#include "app/mpris/MprisRules.h"

#include "app/TransportRules.h"
#include "playlist/AsciiCase.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mpris {

namespace {

using transport::kRandom;
using transport::kRepeatOne;
using transport::kSequential;

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PlaybackStatusOf(bool playing, bool paused) {
    return !playing ? "Stopped" : paused ? "Paused" : "Playing";
}

// A real target is never negative, so it cannot be mistaken for kNext or kIgnore. At 5000000 an
// offset of -8000000 gives -3000000, which is raised to 0.
long long SeekTargetUs(long long positionUs, long long offsetUs, long long lengthUs) {
    if (lengthUs <= 0)
        return kIgnore;
    // Saturating: an offset near the type's limits never wraps round.
    long long target = 0;
    // The start is raised to 0 first, so only a positive offset can overflow.
    if (__builtin_add_overflow(std::max(positionUs, 0LL), offsetUs, &target))
        target = offsetUs > 0 ? LLONG_MAX : 0;
    if (target >= lengthUs)
        return kNext;
    return std::max(target, 0LL);
}

long long SetPositionTargetUs(bool currentTrack, long long targetUs, long long lengthUs) {
    if (!currentTrack || lengthUs <= 0 || targetUs < 0 || targetUs > lengthUs)
        return kIgnore;
    return targetUs;
}

std::string LoopStatusOf(int mode) {
    switch (mode) {
    case kRepeatOne:
        return "Track";
    case kSequential:
    case kRandom:
        return "Playlist";
    default:
        return "None";
    }
}

bool ShuffleOf(int mode) {
    return mode == kRandom;
}

int ModeForLoopStatus(const std::string& status, int mode) {
    if (status == "Track")
        return kRepeatOne;
    // Random survives both values, since Shuffle reports it separately.
    if (status == "Playlist" || status == "None")
        return mode == kRandom ? kRandom : kSequential;
    return -1;
}

int ModeForShuffle(bool shuffle, int mode) {
    if (shuffle)
        return kRandom;
    // Repeat one stays, as it already reads as not shuffled.
    return mode == kRepeatOne ? kRepeatOne : kSequential;
}

double VolumeFraction(int pos, int min, int max) {
    if (max <= min)
        return 1.0;
    // Widened to double before subtracting, so a wide range cannot overflow int. Position 5 in
    // -10..10 gives 15 / 20 = 0.75.
    const double f = (double(pos) - min) / (double(max) - min);
    return std::clamp(f, 0.0, 1.0);
}

int VolumePosition(double fraction, int min, int max) {
    // clamp would pass NaN through, and lround has no defined result for it.
    if (std::isnan(fraction))
        fraction = 0.0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return int(std::lround(min + fraction * (double(max) - min)));
}

std::string TrackObjectPath(uint64_t id) {
    return "/org/melodeck/track/" + std::to_string(id);
}

std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (Unreserved(c) || c == '/') {
            uri += char(c);
        } else {
            uri += '%';
            // c is unsigned, so bytes from 0x80 up still give indexes 0 to 15. A space, 0x20,
            // becomes %20.
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool LocalPathOfUri(const std::string& uri, std::string* path) {
    if (!StartsWithIgnoringCase(uri, "FILE:"))
        return false;
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        // An authority: empty or this machine only.
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return false;
        const std::string host = rest.substr(2, slash - 2);
        // The size test turns the prefix match into a whole one: "localhost2" is refused.
        if (!host.empty() && !(host.size() == 9 && StartsWithIgnoringCase(host, "LOCALHOST")))
            return false;
        rest = rest.substr(slash);
    }
    // Tested before decoding, so an escaped %3F or %23 still counts as part of the name.
    if (rest.empty() || rest[0] != '/' || rest.find_first_of("?#") != std::string::npos)
        return false;
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            out += rest[i];
            continue;
        }
        // Two characters must follow the percent sign: "/a%4" fails the bounds test and is
        // refused. %41 gives 4 * 16 + 1 = 65, the letter A.
        const int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
            return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    *path = out;
    return true;
}

} // namespace mpris
