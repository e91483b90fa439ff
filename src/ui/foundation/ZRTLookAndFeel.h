#pragma once

#include "core/ZRTProcessorInterface.h"
#include "ui/foundation/ZRTNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the parts of one popup-menu item go, for an item area and the menu font. */
struct ZRTPopupMenuItemLayout
{
    /** The item area less 5 % on every side: the highlight pill. */
    juce::Rectangle<int> content;
    /** The icon column at the left, one (reduced) font height wide. */
    juce::Rectangle<int> icon;
    /** The square-ish area the tick dot is centred in. */
    juce::Rectangle<int> tick;
    /** The strip of the sub-menu chevron at the right; empty without a sub-menu. */
    juce::Rectangle<int> arrow;
    /** What is left for the item text and the shortcut text. */
    juce::Rectangle<int> text;
    /** The menu font height is limited to this, so it fits the content height. */
    float maxFontHeight = 0.0f;
    /** Height of the sub-menu chevron. */
    float arrowHeight = 0.0f;
};

/** The editor's look-and-feel: dark gradient menus with a light highlight pill and dot ticks,
    gradient tooltip cards beside the mouse, pill-shaped scrollbars and text fields, and the one
    embedded Inter face for every "Inter" weight. The editor shares one instance per process and
    makes it the framework's default; the dropdown look derives from it.

    Message thread only. The look-and-feel keeps no state between calls. */
class ZRTLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZRTLookAndFeel();
    ~ZRTLookAndFeel() override;

    /** The instance the look-and-feel was last given by its creator; derived looks hand it to the
        widgets they create. Not owned. */
    ZRTProcessorInterface* processorInterface = nullptr;
    /** Unused here; kept for derived looks. */
    ZRTNewShadows shadowRenderer;

    // Scrollbars
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 6; }

    // Fonts and shapes
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    juce::Path getTickShape (float height) override;

    // Text editors
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    void drawLasso (juce::Graphics& g, juce::Component& lassoComp) override;

    // The framework's file dialogs
    /** The framework's row, with its size and date columns in colours that read on the list. */
    void drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent& display) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    /** The base's answer; notes the menu's target for the window made next (`ZRTPopupMenuWindows`). */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    /** The base's preparation; records the window with its target, so that the editor the
        target lies in can close it when it goes. */
    void preparePopupMenuWindow (juce::Component& window) override;

    // Combo boxes
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    // Tooltips
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
    juce::TextLayout layoutTooltipText (const juce::String& text) const;

    void drawCornerResizer (juce::Graphics&, int, int, bool, bool) override {}

    /** The layout of a popup-menu item of `area` for `menuFont` (before its height is limited).
        The icon also takes half a font height of spacing after its column. */
    static ZRTPopupMenuItemLayout layoutPopupMenuItem (juce::Rectangle<int> area, const juce::Font& menuFont,
                                                       bool hasIcon, bool hasSubMenu);

    /** Colour of an item's text and tick dot. */
    static juce::Colour getPopupMenuItemColour (bool isActive, bool isHighlighted, bool isTicked, bool hasIcon);

    /** The tooltip rectangle for a laid-out text of the given size: 23 x 15 larger than the text,
        beside the mouse on the side facing the parent area's centre, kept inside the area. */
    static juce::Rectangle<int> placeTooltip (float textWidth, float textHeight, juce::Point<int> screenPos,
                                              juce::Rectangle<int> parentArea);

    /** The text of a section title after its "HEADER_" marker (any letter case); empty without
        the marker. */
    static juce::String getSectionHeaderText (const juce::String& title);

    /** Clears the framework's typeface and glyph caches the first time it is called in the
        process, so faces resolved before the editor existed are resolved again. Later calls do
        nothing: every editor and dropdown builds a look-and-feel, and clearing the process-wide
        caches each time would throw away every other instance's glyphs. Returns whether it
        cleared. */
    static bool clearTypefaceCachesOnce();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTLookAndFeel)
};
