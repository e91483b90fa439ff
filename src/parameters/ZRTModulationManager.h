#pragma once

#include "core/ZRTMessageListener.h"
#include "parameters/ZRTParamInfo.h"
#include "parameters/ZRTSafeListenerList.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>

class ZRTModulationHighlightState;
class ZRTModulationMatrixState;
class ZRTModulationPanelState;
class ZRTParameter;
class ZRTProcessorNodeBase;

/** The one service through which the editor's controls create, change and remove modulation
    assignments (connections from a modulator, addressed by index, to a parameter).

    It keeps no table of its own: an assignment is five properties on the state tree of the
    parameter's node (so presets, sub-presets and the host session carry it), plus a connection
    request from node -1 to one input channel of that node, which the node records as a link.
    It also owns the three selection states of the modulation controls.

    Message thread only: the operations write value trees and graph records. Reading an
    attribute that was never written (or that a file made unreadable) gives its default; numbers
    read back are finite and amounts lie within -1..1. Unknown parameter indices and missing nodes
    change nothing and read as defaults. */
class ZRTModulationManager : public ZRTMessageListener,
                             public ZRTProcessorAccess
{
public:
    /** Modulators are addressed as this source node and channel in graph requests. */
    static constexpr int ModulatorSourceNode = -1;
    static constexpr int ModulatorSourceChannel = 0;

    /** Hears bypass changes of connections. Implementers add themselves with `addListener`; the
        destructor removes the listener from the instance's manager (if it still exists). */
    class Listener
    {
    public:
        explicit Listener (ZRTProcessorInterface* processorInterface) noexcept : mProcessorInterface (processorInterface) {}
        virtual ~Listener();

        virtual void connectionBypassStateChanged (int parameter, int modulator);

    protected:
        ZRTProcessorInterface* mProcessorInterface = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    /** What `removeDepthModulationConnection` took away. */
    struct RemovedDepthConnection
    {
        int modulator = -1;
        float range = 0.0f;
    };

    /** What `removeModulationConnection` took away, enough to restore it. */
    struct RemovedConnection
    {
        bool valid = false;
        int modulator = -1;
        int parameter = -1;
        float amount = 0.0f;
        bool bypassed = false;
        bool bipolar = false;
        float remapSkew = 0.0f;
        RemovedDepthConnection depth;
        bool hadDepthModulation = false;
    };

    /** Builds the three selection states and subscribes to "PRESET_LOAD_FINISHED". */
    explicit ZRTModulationManager (ZRTProcessorInterface* processorInterface);
    ~ZRTModulationManager() override;

    //==============================================================================
    /** The node-tree property that holds one attribute of `modulator`'s connection to the
        parameter described by `info`: the description's name when it gives one; otherwise
        `<short name>ModAmount<m>`, `...ModBypass<m>`, `...ModBiPolar<m>`, `...ModRemapSkew<m>` or
        `...DepthModRange<m>`, so that the five attributes never share a property and every name
        is a valid XML attribute. Any thread; allocates. */
    static juce::Identifier getModulationPropertyName (const ZRTParamInfo& info,
                                                       ZRTParamInfo::ModulatorPropertyType type,
                                                       int modulator);

    /** The node input channel a modulator's connection to the parameter uses. */
    static int getDestinationChannel (const ZRTParamInfo& info, int modulator) noexcept
    {
        return info.modulationChannelOffset + modulator;
    }

    //==============================================================================
    /** Writes the amount (non-finite values write 0; kept within -1..1). */
    void setModulationAmount (int parameter, int modulator, float amount);
    float getModulationAmount (int parameter, int modulator);
    void setModulationBipolar (int parameter, int modulator, bool bipolar);
    bool isModulationBiPolar (int parameter, int modulator);
    bool isModulationBypassed (int parameter, int modulator);
    float getDepthModulationRange (int parameter, int modulator);

    /** Resets the connection's attributes, undoes a depth modulation, withdraws the connection
        request and tells the parameter's listeners. Returns what was there before. */
    RemovedConnection removeModulationConnection (int parameter, int modulator, bool unused = false);

    /** Makes the connection's amount the upper end of a depth range: the amount moves into the
        range attribute and becomes 0, and the connection request is recorded. Refused (logged,
        nothing changed) when the parameter takes no modulation or its node has no input channel
        for the modulator, since the link is what its later removal relies on. */
    void createDepthModulationConnection (int parameter, int modulator, int unused1 = 0, bool unused2 = false, bool unused3 = false);

    /** Moves the range back into the amount, withdraws the connection request and returns the
        former range with `depthModulator`. */
    RemovedDepthConnection removeDepthModulationConnection (int parameter, int depthModulator, int modulator, bool unused = false);

    /** Calls `connectionBypassStateChanged` on every listener on the message thread (at once
        when called there). Call it after writing a bypass attribute. Any thread. */
    void sendConnectionBypassChangedMessage (int parameter, int modulator);

    void addListener (Listener* listener) { mListeners.add (listener); }
    void removeListener (Listener* listener) { mListeners.remove (listener); }

    //==============================================================================
    ZRTModulationMatrixState* getMatrixState() const noexcept { return mMatrixState.get(); }
    ZRTModulationHighlightState* getHighlightState() const noexcept { return mHighlightState.get(); }
    ZRTModulationPanelState* getPanelState() const noexcept { return mPanelState.get(); }

    /** Initial amounts by parameter index, looked up by the control that creates a connection by
        drag and drop. Empty unless a control fills it. */
    std::map<int, int>& getInitialModulationAmounts() noexcept { return mInitialModulationAmounts; }

    /** Resets the highlight after a preset load. */
    void messageReceived (const ZRTMessage* message) override;

private:
    struct Target
    {
        ZRTParameter* parameter = nullptr;
        ZRTProcessorNodeBase* node = nullptr;
        juce::ValueTree tree;
        int channel = -1;

        bool isValid() const noexcept { return parameter != nullptr && tree.isValid(); }
        const ZRTParamInfo& info() const;
    };

    Target _findTarget (int parameter, int modulator);
    static juce::var _read (const Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator);
    static void _write (Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator, const juce::var& value);
    static float _readNumber (const Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator, bool limitToUnitRange);
    static bool _readBool (const Target& target, ZRTParamInfo::ModulatorPropertyType type, int modulator);
    bool _nodeHasChannel (const Target& target) const noexcept;
    void _withdrawConnectionRequest (const Target& target);
    void _logRefusal (const juce::String& what, int parameter, int modulator);

    ZRTSafeListenerList<Listener> mListeners;
    std::unique_ptr<ZRTModulationMatrixState> mMatrixState;
    std::unique_ptr<ZRTModulationHighlightState> mHighlightState;
    std::unique_ptr<ZRTModulationPanelState> mPanelState;
    std::map<int, int> mInitialModulationAmounts;

    JUCE_DECLARE_NON_COPYABLE (ZRTModulationManager)
};
