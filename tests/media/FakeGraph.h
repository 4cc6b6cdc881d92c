// A scripted media graph for CMediaPlayer's own logic: each interface can be withheld, each
// call's answer is set by the test, and every call and release is logged in order.
#pragma once

#include "engine/MediaPlayer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mediatest {

// The parts are members that point back to this struct: they share its log and answers, and
// nothing here is allocated. It has to outlive the player that holds them and stay where it is,
// since a copy's parts would still write to the original.
struct FakeGraph {
    std::vector<std::string> log;
    // Answers.
    bool ok = true; // result of every call
    media::FilterState state = media::FilterState::Stopped;
    bool intermediate = false;
    int64_t position = 0, duration = 0;
    long volume = 0;
    // Lets get_Volume store a value and still return false, so a test can tell whether the caller
    // heeds the result or just the output.
    bool writeVolumeOnFailure = false;
    // Arguments of the last SetPositions.
    int64_t seekCurrent = -1;
    uint32_t seekFlags = 99, seekStopFlags = 99;
    bool seekStopNull = false;
    std::string renderedPath;

    // Reference counting is only imitated: the counts are constants and Release deletes nothing,
    // as the enclosing struct owns the part. The name tells the parts apart in the log, as in
    // "Release audio".
    template <class Base> struct Part : Base {
        FakeGraph* g;
        const char* name;
        Part(FakeGraph* graph, const char* n) : g(graph), name(n) {}
        bool QueryInterface(media::Iid, void**) override { return false; }
        uint32_t AddRef() override { return 2; }
        uint32_t Release() override {
            g->log.push_back(std::string("Release ") + name);
            return 1;
        }
    };
    struct Builder : Part<media::IGraphBuilder> {
        using Part::Part;
        bool RenderFile(const char* path) override {
            g->log.push_back("RenderFile");
            g->renderedPath = path;
            return g->ok;
        }
    };
    struct Control : Part<media::IMediaControl> {
        using Part::Part;
        // The comma operator logs first and then yields ok, so a call that is told to fail is
        // still recorded.
        bool Run() override { return g->log.push_back("Run"), g->ok; }
        bool Stop() override { return g->log.push_back("Stop"), g->ok; }
        bool GetState(int timeoutMs, media::FilterState* s, bool* intermediate) override {
            g->log.push_back("GetState " + std::to_string(timeoutMs));
            *s = g->state;
            // The caller may pass null for this one, but not for s, which is written even when the
            // call reports failure.
            if (intermediate)
                *intermediate = g->intermediate;
            return g->ok;
        }
    };
    struct Event : Part<media::IMediaEvent> {
        using Part::Part;
        // The callback is dropped, so this fake never signals an end by itself.
        void SetEndCallback(std::function<void()>) override { g->log.push_back("SetEndCallback"); }
    };
    struct Seeking : Part<media::IMediaSeeking> {
        using Part::Part;
        bool GetCurrentPosition(int64_t* u) override {
            g->log.push_back("GetCurrentPosition");
            // On failure the output is left alone and the caller keeps whatever it held before.
            if (g->ok)
                *u = g->position;
            return g->ok;
        }
        bool GetDuration(int64_t* u) override {
            g->log.push_back("GetDuration");
            if (g->ok)
                *u = g->duration;
            return g->ok;
        }
        bool SetPositions(int64_t* cur, uint32_t flags, int64_t* stop,
                          uint32_t stopFlags) override {
            g->log.push_back("SetPositions");
            // cur must not be null; stop is only compared with null, never read.
            g->seekCurrent = *cur;
            g->seekFlags = flags;
            g->seekStopNull = stop == nullptr;
            g->seekStopFlags = stopFlags;
            return g->ok;
        }
    };
    struct Audio : Part<media::IBasicAudio> {
        using Part::Part;
        bool put_Volume(long v) override {
            g->log.push_back("put_Volume " + std::to_string(v));
            // A refused change is logged but not kept: with ok false, put_Volume(-600) logs
            // "put_Volume -600" and volume stays as it was.
            if (g->ok)
                g->volume = v;
            return g->ok;
        }
        bool get_Volume(long* v) override {
            g->log.push_back("get_Volume");
            if (g->ok || g->writeVolumeOnFailure)
                *v = g->volume;
            return g->ok;
        }
    };

    Builder builder{this, "graph"};
    Control control{this, "control"};
    Event event{this, "event"};
    Seeking seeking{this, "seeking"};
    Audio audio{this, "audio"};
};

// Which interfaces the player is given.
enum Held : unsigned {
    kGraph = 1,
    kControl = 2,
    kEvent = 4,
    kSeeking = 8,
    kAudio = 16,
    // The sum of the five bits; kAll & ~kAudio, 15, withholds the audio interface alone.
    kAll = 31,
};

// A player whose CreateGraph installs the fake's interfaces instead of a real graph.
class FakePlayer : public CMediaPlayer {
  public:
    FakePlayer(FakeGraph& g, unsigned held) : m_g(g), m_held(held) {}
    bool CreateGraph() override {
        // A withheld interface leaves the player's pointer untouched, and the result is true even
        // with no bits set, so a test can meet a graph that was created but lacks parts.
        if (m_held & kGraph)
            m_pGraphBuilder = &m_g.builder;
        if (m_held & kControl)
            m_pMediaControl = &m_g.control;
        if (m_held & kEvent)
            m_pMediaEvent = &m_g.event;
        if (m_held & kSeeking)
            m_pMediaSeeking = &m_g.seeking;
        if (m_held & kAudio)
            m_pBasicAudio = &m_g.audio;
        return true;
    }
    // The real CreateGraph, on a player that may already hold a graph.
    bool BaseCreateGraph() { return CMediaPlayer::CreateGraph(); }

  private:
    FakeGraph& m_g;
    unsigned m_held;
};

} // namespace mediatest
