#pragma once

#include <juce_graphics/juce_graphics.h>

class ZRTProcessorInterface;

/** An arc colour and a line colour in which modulation controls draw one connection. */
struct ZRTModulationColourPair
{
    juce::Colour arc;
    juce::Colour line;

    /** The connection is drawn as the one the user works with. */
    static ZRTModulationColourPair active();
    /** Another modulator is the designated one. */
    static ZRTModulationColourPair inactive();
    /** The connection is bypassed, whatever is designated. */
    static ZRTModulationColourPair bypassed();
};

/** What the modulation controls of one knob read of the connection from one modulator to the
    knob's parameter: whether it exists in the graph, whether its depth is modulated itself, its
    stored attributes and the modulator the highlight state designates. Read once per paint or
    gesture, so every control decides from the same facts.

    Message thread only (value trees and the graph's link records). */
struct ZRTModulationConnectionInfo
{
    int parameterIndex = -1;
    int modulator = -1;
    /** The parameter takes modulation and the graph holds the connection from the modulators'
        source to the parameter's node at the modulator's input channel. */
    bool exists = false;
    /** The parameter takes modulation and that input channel has links of its own. */
    bool depthModulated = false;
    float amount = 0.0f;
    float depthRange = 0.0f;
    bool bipolar = false;
    bool bypassed = false;
    /** The highlight state's selected modulator, or its fallback when none is selected (-1 when
        neither is set). */
    int designatedModulator = -1;

    /** Reads everything for (parameter, modulator); a missing service, parameter or a negative
        modulator leaves the defaults (no connection). */
    static ZRTModulationConnectionInfo read (ZRTProcessorInterface* processorInterface, int parameterIndex, int modulator);

    /** The designated modulator alone. */
    static int readDesignatedModulator (ZRTProcessorInterface* processorInterface);

    /** Whether the parameter's node has links on the modulator's input channel (its depth is
        modulated), without reading the attributes. */
    static bool isDepthModulated (ZRTProcessorInterface* processorInterface, int parameterIndex, int modulator);

    /** The pair for a connection without depth modulation: bypassed, else active when the
        designated modulator is this one, else inactive. */
    ZRTModulationColourPair plainPair() const;
    /** The pair for a depth-modulated connection: as `plainPair`, but also active when nothing is
        designated. */
    ZRTModulationColourPair depthPair() const;
};
