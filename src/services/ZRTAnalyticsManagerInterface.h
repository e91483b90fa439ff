#pragma once

#include "services/ZRTJsonWrap.h"

#include <string_view>

/** What pushSessionEvent is told. The numbers are fixed: callers pass them. */
enum class ZRTEventType : int
{
    ClickRecorded = 0,
    SearchTriggered = 2,
    PresetSaved = 4,
    PresetApplied = 5,
    TopBarPresetSaved = 6,
    SubPresetLoaded = 7
};

/** What pushEditEvent is told. */
enum class ZRTCreationEditType : int
{
    ParameterEditBegan = 0,
    MacroKnobSelected = 1,
    ModulationCreated = 2,
    DepthModulationCreated = 3
};

/** How a session funnel began. */
enum class ZRTFunnelEntryPoint : int
{
    Uninitialized = 0,
    ProductOpened = 1
};

/** How a session funnel ended; the processor's destruction passes ProductExit (2). */
enum class ZRTFunnelCompletion : int
{
    Uninitialized = 0,
    EngagementTimeout = 1,
    ProductExit = 2
};

/** Usage events and per-instance activity counting. Reached through
    ZRTProcessorInterface::getAnalyticsManagerInterface(). */
class ZRTAnalyticsManagerInterface
{
public:
    virtual ~ZRTAnalyticsManagerInterface() = default;

    /** Joins the payload with the installation's facts and posts it as one event; does not wait. */
    virtual void sendEvent (std::string_view eventName, ZRTJsonWrap payload) = 0;
    /** User-interface facts that payloads read ("last_view_opened", "last_panel_opened"). */
    virtual const nlohmann::json& getCache() = 0;
    /** Ends the open session funnel (if any) with the given completion and sends its end event. */
    virtual void completeSessionFunnel (ZRTFunnelCompletion completion) = 0;
    /** Any thread that applies, loads or saves presets. */
    virtual void pushSessionEvent (ZRTEventType event) = 0;
    /** Message thread. */
    virtual void pushClickEvent (std::string_view clickName, ZRTJsonWrap payload) = 0;
    /** Audio thread, once per block with audible output; must not block on the message thread. */
    virtual void pushActiveAudioGenerated (float seconds) = 0;
    /** Message thread (or the thread that begins a parameter gesture). */
    virtual void pushEditEvent (ZRTCreationEditType edit) = 0;
};
