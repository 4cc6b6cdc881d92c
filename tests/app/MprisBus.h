// The real program on a private session bus, as media-control tests drive it: started and
// waited for until it serves its bus name, and playerctl's answers.
#pragma once

#include "PlayerHarness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace e2e {

inline std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Starts `p` on `bus` and waits until it serves the bus name.
inline void StartOn(Player& p, const SessionBus& bus, const std::vector<std::string>& args) {
    p.UseSessionBus(bus);
    ASSERT_TRUE(p.Start(args));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    ASSERT_TRUE(WaitUntil(
        [&] { return bus.Run("playerctl -l").find("melodeck") != std::string::npos; }, 10000))
        << bus.Run("playerctl -l");
}

inline std::string Ctl(const SessionBus& bus, const std::string& args) {
    return Trim(bus.Run("playerctl -p melodeck " + args));
}

} // namespace e2e
