#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_data_structures/juce_data_structures.h>

/** A first node id equal to this binds a widget to the session tree. */
inline constexpr int SESSION_NODE_ID = 101010101;
/** A first node id equal to this binds a widget to the global settings tree. */
inline constexpr int GLOBAL_NODE_ID = 2130440;

/** Mix-in that ties a widget to one property of a value tree: a node's state tree, the session
    tree or the global settings tree, picked by the first node id the widget was given. It
    listens to that tree (and so to its sub-trees), brings changes made on other threads over to
    the message thread, and reads and writes the bound property, optionally inside a processor
    fade.

    The binding keeps its own handle on the bound tree and listens through it: the parameter
    manager hands node trees out by value, and a listener added to a temporary handle would be
    lost with it. The handle shares the tree's data, so reads and writes see the tree itself.

    Threads: binding and destruction on the message thread, or on a thread holding the message
    manager's lock (a host that builds or closes the editor on a thread of its own); reading and
    writing on the message thread (a global setting written elsewhere would only be posted);
    `valueTreePropertyChanged` may run on any thread; `updateFromValueTree` runs on the message
    thread, or during binding on the thread that binds. A concrete widget calls
    `stopListeningToValueTree()` at the start of its own destructor, so that no change reaches
    `updateFromValueTree` while the widget's members are being destroyed. */
class ZRTValueTreeControlBase : public juce::ValueTree::Listener,
                                public ZRTProcessorAccess
{
public:
    explicit ZRTValueTreeControlBase (ZRTProcessorInterface* processorInterface);
    ~ZRTValueTreeControlBase() override;

    /** Binds the widget to `property`; the first node id ever given picks the tree, later ones
        only change the property. Brings the widget up to date at once. Message thread, or the
        message manager's lock held. */
    void setNodePropertyID (int nodeID, const juce::Identifier& property);

    /** The bound property's value, void when the tree is invalid or lacks it. Message thread. */
    juce::var getCurrentPropertyValue() const;

    /** Writes the bound property without undo (listeners are told only when the stored value
        changes); with `fadeOnChange` inside a processor fade-out and fade-in, which also happen
        when nothing is written. A global setting goes through the settings object, which
        guards its tree and saves the file. Message thread; may block for the processor's
        fade-out. */
    void setCurrentPropertyValue (juce::var newValue);

    /** Leaves the bound tree's listener list; no update reaches the widget afterwards, not even
        one already posted from another thread. Message thread. */
    void stopListeningToValueTree();

    /** Any thread: the update runs at once on the message thread, otherwise it is posted there
        and dropped if the widget is gone by then. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Message thread: the bound property (or, with an empty property, any property) changed. */
    virtual void updateFromValueTree (const juce::Identifier& property) = 0;

    juce::Array<int> nodeIDs;
    juce::Identifier propertyID;
    int sessionNodeID = SESSION_NODE_ID;
    int globalNodeID = GLOBAL_NODE_ID;
    /** Writes wait for the processor's fade-out first and fade in afterwards. */
    bool fadeOnChange = false;
    /** The owning widget offers Lock/Unlock for the bound property. */
    bool isPropertyLockable = false;

protected:
    /** The tree the first node id selects (see the class comment). */
    juce::ValueTree findTreeForNode (int firstNodeID) const;

private:
    juce::ValueTree mBoundTree;
    bool mIsListening = false;
    // Taken once in the constructor: a reference made from another thread only copies it.
    juce::WeakReference<ZRTValueTreeControlBase> mSelfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTValueTreeControlBase)
    JUCE_DECLARE_NON_COPYABLE (ZRTValueTreeControlBase)
};
