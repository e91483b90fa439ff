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

    Whatever else the folder holds is never followed nor read beyond kMaxEventBytes: a link, a
    named pipe, a device or an oversized file in an event's place is removed unread (the entry
    itself, never a link's target) with one log line. A "PendingEvents" that is a link is left
    alone and no event is kept or taken through it.

    Any thread; touches files. */
namespace ZRTPendingEvents
{
constexpr int kMaxStored = 16;
constexpr juce::int64 kMaxAgeMs = juce::int64 (14) * 24 * 60 * 60 * 1000;
/** A kept event is a few KB; one that would not fit is not kept. */
constexpr juce::int64 kMaxEventBytes = 64 * 1024;
/** Files looked at by one takeAll, so a folder full of others costs a start little. */
constexpr int kMaxExamined = 4 * kMaxStored;

struct Event
{
    std::string name;
    nlohmann::json json;
    /** Milliseconds since the epoch when the event first happened to be kept. */
    juce::int64 storedAtMs = 0;
};

juce::File getFolder();

/** Keeps one event; drops the oldest beyond kMaxStored. False when it could not be written (or
    is larger than kMaxEventBytes). */
bool store (const Event& event);

/** Takes the stored events off the disk (at most kMaxStored, looking at kMaxExamined files),
    oldest first. Events older than kMaxAgeMs (or with a time in the future) and files that do
    not read as an event are deleted without being returned; the latter with a log line. Message
    thread or any other: it never blocks on what it finds. */
std::vector<Event> takeAll (juce::int64 nowMs);
} // namespace ZRTPendingEvents
