#pragma once

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

/** Usage events kept on disk until the next start of any instance: an instance that is going
    away never waits on the network, so the events of its last moments (the end of its session,
    a start that its last audio triggered) are written here and sent by the next instance that
    starts with an events address.

    One file per event in the application folder's "PendingEvents" folder, named after the time
    it was stored, written whole in one step. Bounded: at most kMaxStored files (the oldest go
    first) and none older than kMaxAgeMs. Several instances and processes may store and take at
    once: a file is taken by renaming it, so each event is sent by one instance only.

    Any thread; touches files. */
namespace ZRTPendingEvents
{
constexpr int kMaxStored = 16;
constexpr juce::int64 kMaxAgeMs = juce::int64 (14) * 24 * 60 * 60 * 1000;

struct Event
{
    std::string name;
    nlohmann::json json;
    /** Milliseconds since the epoch when the event first happened to be kept. */
    juce::int64 storedAtMs = 0;
};

juce::File getFolder();

/** Keeps one event; drops the oldest beyond kMaxStored. False when it could not be written. */
bool store (const Event& event);

/** Takes every stored event off the disk, oldest first. Events older than kMaxAgeMs (or with a
    time in the future) and files that do not read as an event are deleted without being
    returned. */
std::vector<Event> takeAll (juce::int64 nowMs);
} // namespace ZRTPendingEvents
