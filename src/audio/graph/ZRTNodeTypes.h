#pragma once

#include <vector>

/** The small value types a graph node uses for its connection records and transport events. */

/** A transport event handed to a node. The fixed underlying type makes any int a valid value,
    so that a state from elsewhere that is neither of these is ignored rather than undefined. */
enum ZRTPlaybackState : int
{
    ZRTPlaybackEnded = 0,
    ZRTPlaybackStarted = 1
};

/** Which side of a node a connection change is on. */
enum ZRTInputOutput
{
    ZRTInputSide = 0,
    ZRTOutputSide = 1
};

/** Whether a connection is being added or removed. */
enum ZRTAddOrRemove
{
    ZRTAddConnection = 0,
    ZRTRemoveConnection = 1
};

/** One end of a link as seen from a node: the peer's node ID and channel. */
struct ZRTNodeAndChannel
{
    int nodeID = 0;
    int channel = 0;

    bool operator== (const ZRTNodeAndChannel& other) const noexcept
    {
        return nodeID == other.nodeID && channel == other.channel;
    }

    bool operator!= (const ZRTNodeAndChannel& other) const noexcept { return ! operator== (other); }
};

/** One channel's connection record: its linked peers, and whether it has any. The list may hold
    the same peer twice, because every connection request is recorded. */
struct ZRTChannelDetails
{
    bool connected = false;
    std::vector<ZRTNodeAndChannel> peers;
};
