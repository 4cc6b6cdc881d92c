// A suite of end-to-end tests sharing one private display (with a system tray when kTray,
// a window manager when kWindowManager) and, when kSound, the private sound rig: started before the
// suite's first test, stopped after its last; every test fails at once when they did not start.
#pragma once

#include "PlayerHarness.h"
#include "SoundRig.h"

#include <gtest/gtest.h>

namespace e2e {

template <bool kTray = false, bool kSound = false, bool kWindowManager = false>
class E2eSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (kSound)
            s_rig = testsupport::SoundRig::Get();
        s_display = new Display(Display::Options{kTray, kWindowManager});
    }
    static void TearDownTestSuite() {
        delete s_display;
        s_display = nullptr;
    }
    void SetUp() override {
        if (kSound) {
            ASSERT_NE(s_rig, nullptr) << "the sound rig did not start";
        }
        ASSERT_TRUE(s_display->Ok()) << "Xvfb" << (kTray ? ", trayer" : "")
                                     << (kWindowManager ? ", openbox" : "") << " did not start";
    }
    static Display& X() { return *s_display; }

    static inline testsupport::SoundRig* s_rig = nullptr;
    static inline Display* s_display = nullptr;
};

} // namespace e2e
