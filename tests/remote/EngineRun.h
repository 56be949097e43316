// EngineRun: LoopEngine driven directly on the test's thread, with the display unit emulated in
// the same process (UnitInProcess.h) and a LoopEvents that records what the loop hands out and
// ends the run after the cycles a test asks for. Before each cycle a test may change the players;
// what the unit received is read back by cycle.
#pragma once

#include "EmulatedUnit.h"
#include "LoopEngine.h"
#include "LoopEvents.h"
#include "SerialPort.h"
#include "UnitInProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs `cycles` cycles; before cycle n (from 1) prepare(n) may change the players.
class EngineRun final : public LoopEvents
{
public:
    explicit EngineRun(std::unique_ptr<PlayerSet> players)
    {
        engine = std::make_unique<LoopEngine>(std::move(players), *this);
        unit_in_process::attach(unit);
        EXPECT_EQ(port.open(unit_in_process::PortName, 57600, true, 100), 1);
        engine->setPeriod(1);
        engine->setKeySampleMs(0);
        engine->attachPort(port);
    }

    void run(int cycles, const std::function<void(int)> &prepare)
    {
        m_cycles = cycles;
        m_prepare = prepare;
        m_prepare(1);
        engine->run(m_stop);
    }

    // The title lines the unit was sent during cycle n (from 1).
    std::vector<std::string> titlesOfCycle(int n) const
    {
        const auto frames = unit.frames();
        const std::size_t from = n == 1 ? 0 : m_boundaries[n - 2];
        const std::size_t to
            = n - 1 < int(m_boundaries.size()) ? m_boundaries[n - 1] : frames.size();
        std::vector<std::string> titles;
        for (std::size_t i = from; i < to && i < frames.size(); ++i) {
            const auto &b = frames[i].bytes;
            if (frames[i].opcode == 'T' && b.size() > 7 && b[3] == 0 && b[4] == 0 && b[5] == 0) {
                std::string text(b.begin() + 6, b.end() - 1);
                titles.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
            }
        }
        return titles;
    }
    // The volume wedges ('b' frames) the unit was sent, in order.
    std::vector<int> wedges() const
    {
        std::vector<int> out;
        for (const auto &f : unit.frames())
            if (f.opcode == 'b')
                out.push_back(f.bytes[3]);
        return out;
    }

    std::vector<int> volumesHanded;

    // Each cycle's frames run from its paint to the next cycle's status: the boundary between
    // cycle n and n + 1 is taken when cycle n + 1's window texts are made.
    void textsMade() override
    {
        ++m_seen;
        if (m_seen > 1)
            m_boundaries.push_back(unit.frames().size());
        if (m_seen >= m_cycles)
            m_stop = true;
        else
            m_prepare(m_seen + 1); // the next cycle's snapshot sees it
    }
    void statusText(const std::string &) override { }
    void titleText(const std::string &) override { }
    void playerVolume(int volume) override { volumesHanded.push_back(volume); }
    void toggleVisibility() override { }
    void portLost(const std::string &, const std::string &) override { }
    void portRestored(const std::string &) override { }

    EmulatedUnit unit;
    SerialPort port;
    std::unique_ptr<LoopEngine> engine;

private:
    std::atomic<bool> m_stop { false };
    int m_cycles = 0;
    int m_seen = 0;
    std::function<void(int)> m_prepare;
    std::vector<std::size_t> m_boundaries;
};
