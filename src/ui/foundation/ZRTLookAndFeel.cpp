/*
 * Sets up the editor's palette, including colours that keep the framework's own file and alert
 * dialogs readable, and overrides the framework's drawing hooks for scrollbars, text fields, the
 * lasso, file rows, popup menus, combo boxes and tooltips. Two file-local helpers build a
 * half-pixel-inset rounded path and paint it as a vertical gradient card; menu backgrounds and
 * tooltips use both. Each menu item is drawn from one geometry from layoutPopupMenuItem and one
 * colour from getPopupMenuItemColour, so tick, chevron, text and shortcut line up and share a
 * colour. Tooltip bounds and tooltip drawing both go through layoutTooltipText, so the window size
 * matches the painted text. Menu windows are reported to ZRTPopupMenuWindows in two steps: the
 * target first, then the prepared window.
 */
#include "ui/foundation/ZRTLookAndFeel.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTGraphicHelpers.h"
#include "ui/foundation/ZRTPopupMenuWindows.h"

#include <atomic>
#include <utility>
#include <cmath>

namespace Colors = ZRTInterfaceDefines::Colors;
namespace Fonts = ZRTInterfaceDefines::Fonts;

namespace
{
// Prefix that marks a menu title as a section header; only the text after it is shown and
// measured.
const juce::String headerMarker { "HEADER_" };

// Insets the rectangle by half a pixel so a 1-pixel stroke centred on its edge stays inside the
// bounds: width 100 gives x from 0.5 to 99.5. The jmax calls keep a zero or negative size from
// producing a negative rectangle.
juce::Path roundedBackplate (int width, int height, float cornerSize)
{
    juce::Path path;
    path.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0),
                              cornerSize);
    return path;
}

/** A vertical card: `top` to `bottom` gradient fill, `outlineTop` to `outlineBottom` outline. */
void fillCard (juce::Graphics& g, const juce::Path& path, int width, int height, juce::Colour top, juce::Colour bottom,
               juce::Colour outlineTop, juce::Colour outlineBottom)
{
    // Both gradients run down the vertical centre line, so colour changes only with y; alpha is
    // forced to 1 so translucent palette entries still paint an opaque card.
    const auto centreX = (float) width / 2.0f;
    g.setGradientFill ({ top.withAlpha (1.0f), centreX, 0.0f, bottom.withAlpha (1.0f), centreX, (float) height, false });
    g.fillPath (path);
    g.setGradientFill ({ outlineTop.withAlpha (1.0f), centreX, 0.0f, outlineBottom.withAlpha (1.0f), centreX,
                         (float) height, false });
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
} // namespace

ZRTLookAndFeel::ZRTLookAndFeel()
{
    // Runs before this instance serves any font, so faces cached earlier in the process are looked
    // up again through getTypefaceForFont below.
    clearTypefaceCachesOnce();

    // Transparent, leaving the rounded card from drawPopupMenuBackground as the only visible menu
    // fill.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::ScrollBar::thumbColourId, Colors::PURPS_200);
    setColour (juce::ScrollBar::backgroundColourId, Colors::MONO_000);

    // As the process's default look, this also draws the framework's own dialogs (the save
    // dialog above all). Text boxes are painted light here, so their text must be dark; lists,
    // windows and alerts stay dark with light text.
    const std::pair<int, juce::Colour> readableColours[] = {
        { juce::TextEditor::textColourId, Colors::MONO_900 },
        // A light selection with dark text reads whether or not the box has the focus (the
        // framework halves the selection's alpha without it).
        { juce::TextEditor::highlightColourId, Colors::PURPS_100 },
        { juce::TextEditor::highlightedTextColourId, Colors::MONO_900 },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, Colors::MONO_000 },
        { juce::FileBrowserComponent::filenameBoxTextColourId, Colors::MONO_900 },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, Colors::MONO_700 },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, Colors::MONO_000 },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, Colors::MONO_300 },
        { juce::ListBox::backgroundColourId, Colors::MONO_800 },
        { juce::ListBox::outlineColourId, Colors::MONO_600 },
        { juce::ListBox::textColourId, Colors::MONO_000 },
        { juce::DirectoryContentsDisplayComponent::textColourId, Colors::MONO_000 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, Colors::PURPS_300 },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, Colors::MONO_000 },
        { juce::FileChooserDialogBox::titleTextColourId, Colors::MONO_000 },
        { juce::ResizableWindow::backgroundColourId, Colors::MONO_900 },
        { juce::AlertWindow::backgroundColourId, Colors::MONO_700 },
        { juce::AlertWindow::textColourId, Colors::MONO_000 },
        { juce::AlertWindow::outlineColourId, Colors::MONO_500 },
    };

    for (const auto& [colourId, colour] : readableColours)
        setColour (colourId, colour);
}

ZRTLookAndFeel::~ZRTLookAndFeel() = default;

bool ZRTLookAndFeel::clearTypefaceCachesOnce()
{
    // A function-local static shared by every instance in the process; exchange returns the
    // previous value, so exactly one caller sees false and clears, even when several call at once.
    static std::atomic<bool> cleared { false };

    if (cleared.exchange (true))
        return false;

    juce::Typeface::clearTypefaceCache();
    return true;
}

void ZRTLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                    int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                    bool isMouseOver, bool)
{
    // Half the width as radius gives round ends on a vertical bar; the rounded-rectangle routines
    // cap a radius at half the shorter side, so a horizontal bar also gets pill ends.
    const auto cornerSize = 0.5f * (float) width;

    juce::Path track;
    track.addRoundedRectangle ((float) x, (float) y, (float) width, (float) height, cornerSize);
    g.setColour (scrollbar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillPath (track);

    // Saves the clip so that narrowing it to the track affects only the thumb and is undone when
    // this function returns.
    const juce::Graphics::ScopedSaveState state (g);
    // Clipping to the track rounds off a thumb that reaches either end of it.
    g.reduceClipRegion (track);

    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    auto thumbColour = scrollbar.findColour (juce::ScrollBar::thumbColourId);

    // Hover brightens the thumb by a quarter; the ignored last parameter means a press changes
    // nothing.
    if (isMouseOver)
        thumbColour = thumbColour.brighter (0.25f);

    g.setColour (thumbColour);
    g.fillRoundedRectangle (thumb.toFloat(), cornerSize);
}

juce::Typeface::Ptr ZRTLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto style = font.getTypefaceStyle();

    // Regular, Medium and SemiBold requests for Inter all resolve to the one embedded SemiBold
    // face; any other style of Inter, and every other family, goes to the base lookup.
    if (font.getTypefaceName() == "Inter" && (style == "SemiBold" || style == "Medium" || style == "Regular"))
        return Fonts::INTER_SEMIBOLD.get();

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

// A filled dot instead of a check mark: the 10-unit circle is scaled into a height-sized square
// with its aspect kept; a height of zero or less returns the unscaled 10-unit circle.
juce::Path ZRTLookAndFeel::getTickShape (float height)
{
    juce::Path circle;
    circle.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);

    if (height > 0.0f)
        circle.applyTransform (circle.getTransformToScaleToFit (0.0f, 0.0f, height, height, true));

    return circle;
}

void ZRTLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (Colors::MONO_000);
    // A radius of half the height makes a pill with semicircular ends; drawTextEditorOutline draws
    // nothing, so this fill is the field's whole frame.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.5f * (float) height);
}

juce::CaretComponent* ZRTLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // Created with new and returned as a raw pointer; the caller that asked for the caret takes
    // ownership.
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, Colors::MONO_300);
    return caret;
}

void ZRTLookAndFeel::drawLasso (juce::Graphics& g, juce::Component& lassoComp)
{
    const auto path = roundedBackplate (lassoComp.getWidth(), lassoComp.getHeight(), 4.0f);
    // Translucent fill at alpha byte 0x26 out of 255, then an opaque outline in the same red on
    // the same half-pixel-inset path.
    g.setColour (Colors::RED_100.withAlpha ((juce::uint8) 0x26));
    g.fillPath (path);
    g.setColour (Colors::RED_100.withAlpha (1.0f));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void ZRTLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                         const juce::String& filename, juce::Image* icon,
                                         const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                         bool isDirectory, bool isItemSelected, int itemIndex,
                                         juce::DirectoryContentsDisplayComponent& display)
{
    // The framework draws the size and date in a fixed dark grey that vanishes on the dark list:
    // it draws the rest of the row, and the two columns are drawn here in its layout.
    juce::LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, {}, {}, isDirectory, isItemSelected,
                                              itemIndex, display);

    // The framework shows the columns only for files, on rows wider than 450 pixels.
    if (width <= 450 || isDirectory)
        return;

    // A selected row keeps the colour its name has on the highlight; otherwise the columns take
    // the list's secondary grey, a step below the names.
    if (isItemSelected)
    {
        const auto colourId = juce::DirectoryContentsDisplayComponent::highlightedTextColourId;
        // The display parameter is not itself a Component, so it is cast across to read a colour
        // set on the list; if the cast fails, the look-and-feel's own value is used.
        const auto* list = dynamic_cast<juce::Component*> (&display);
        g.setColour (list != nullptr ? list->findColour (colourId) : findColour (colourId));
    }
    else
    {
        g.setColour (Colors::MONO_300);
    }

    // Column split of the row: with width 600 the size text fills 420 to 472 and the date 480 to
    // 592, each right-aligned with 8 pixels left free before the next edge.
    const auto sizeX = juce::roundToInt ((float) width * 0.7f);
    const auto dateX = juce::roundToInt ((float) width * 0.8f);
    // Half the row height, one line each; drawFittedText squeezes or truncates a description that
    // does not fit its column.
    g.setFont ((float) height * 0.5f);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

void ZRTLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Rounded card of radius 8 on the same half-pixel inset that its 1-pixel outline needs.
    fillCard (g, roundedBackplate (width, height, 8.0f), width, height, Colors::MONO_500, Colors::MONO_700,
              Colors::MONO_400, Colors::MONO_600);
}

// Carves the item from the outside in. For a 200 x 30 area, content is reduced by 10 and 2 to 180
// x 26 at (10, 2); the side inset of min(5, 10) leaves 170 x 26; maxFontHeight is 20; the icon
// column takes x 15 to 35; the tick is that column reduced by 4 to 12 x 18, then by 2 on each side
// to 8 x 18.
ZRTPopupMenuItemLayout ZRTLookAndFeel::layoutPopupMenuItem (juce::Rectangle<int> area, const juce::Font& menuFont,
                                                            bool hasIcon, bool hasSubMenu)
{
    ZRTPopupMenuItemLayout layout;

    auto r = area.reduced (juce::roundToInt ((float) area.getWidth() * 0.05f),
                           juce::roundToInt ((float) area.getHeight() * 0.05f));
    layout.content = r;

    const auto sideInset = juce::jmin (5, area.getWidth() / 20);
    r = r.reduced (sideInset, 0);

    layout.maxFontHeight = (float) r.getHeight() / 1.3f;
    // Each jmin against r.getWidth() keeps a narrow item from removing more than is left, so no
    // rectangle gets a negative width.
    layout.icon = r.removeFromLeft (juce::jmin (juce::roundToInt (layout.maxFontHeight), r.getWidth()));

    auto tick = layout.icon.reduced (4);
    layout.tick = tick.reduced (tick.getWidth() / 5, 0);

    // The icon itself goes in the icon column; this only adds a gap of half a font height after
    // it, before the text.
    if (hasIcon)
        r.removeFromLeft (juce::jmin (juce::roundToInt (layout.maxFontHeight * 0.5f), r.getWidth()));

    if (hasSubMenu)
    {
        // The chevron strip is as wide as the chevron is tall, 0.6 of the ascent, truncated to
        // whole pixels.
        layout.arrowHeight = 0.6f * menuFont.getAscent();
        layout.arrow = r.removeFromRight (juce::jmin ((int) layout.arrowHeight, r.getWidth()));
    }

    // Keeps up to 3 pixels free at the right end of the text and shortcut.
    r.removeFromRight (juce::jmin (3, r.getWidth()));
    layout.text = r;
    return layout;
}

// Checked in order: an active highlighted item gets the dark MONO_400 to read on the light
// MONO_000 pill drawn for it; a ticked item without an icon gets MONO_000; otherwise active or
// disabled grey. A disabled highlighted item falls through to the later cases.
juce::Colour ZRTLookAndFeel::getPopupMenuItemColour (bool isActive, bool isHighlighted, bool isTicked, bool hasIcon)
{
    if (isHighlighted && isActive)
        return Colors::MONO_400;

    if (isTicked && ! hasIcon)
        return Colors::MONO_000;

    return isActive ? Colors::MONO_100 : Colors::MONO_300;
}

void ZRTLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour*)
{
    const auto menuFont = getPopupMenuFont();
    // The chevron size comes from this font's unlimited ascent; the font's height is limited only
    // afterwards, for the text.
    const auto layout = layoutPopupMenuItem (area, menuFont, icon != nullptr, hasSubMenu);
    const auto& content = layout.content;

    if (isSeparator)
    {
        const auto fadedEnd = Colors::MONO_400.withAlpha (0.0f);
        // Separator across the middle of the content rectangle, both ends given the fully
        // transparent variant of its colour; no tick, arrow or text is drawn for it.
        ZRTGraphicHelpers::drawHorizontalDividerLine (g, (float) (content.getY() + content.getHeight() / 2),
                                                      (float) content.getX(), (float) content.getRight(), fadedEnd,
                                                      fadedEnd, 1.0f);
        return;
    }

    const auto colour = getPopupMenuItemColour (isActive, isHighlighted, isTicked, icon != nullptr);

    // The pill is drawn under exactly the condition that makes getPopupMenuItemColour return its
    // dark colour.
    if (isHighlighted && isActive)
    {
        g.setColour (Colors::MONO_000);
        g.fillRoundedRectangle (content.toFloat(), 8.0f);
    }

    auto font = menuFont;

    // Keeps the font within the reduced content height, at most that height divided by 1.3.
    if (font.getHeight() > layout.maxFontHeight)
        font.setHeight (layout.maxFontHeight);

    g.setFont (font);

    if (icon != nullptr)
    {
        // onlyReduceInSize shrinks a large icon into the column but never enlarges a small one.
        icon->drawWithin (g, layout.icon.toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // The 1-unit dot is rescaled to fit the tick area with its aspect kept, so it stays a
        // circle centred in a narrow rectangle such as 8 x 18.
        const auto tick = getTickShape (1.0f);
        const auto tickArea = layout.tick.toFloat();
        g.setColour (colour);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }

    if (hasSubMenu)
    {
        const auto arrowX = (float) layout.arrow.getX();
        const auto centreY = (float) (content.getY() + content.getHeight() / 2);
        const auto half = layout.arrowHeight / 2.0f;

        // Right-pointing chevron whose tip lies half an arrow height right of the strip's left
        // edge, centred vertically on the content.
        juce::Path chevron;
        chevron.startNewSubPath (arrowX, centreY - half);
        chevron.lineTo (arrowX + half, centreY);
        chevron.lineTo (arrowX, centreY + half);

        g.setColour (colour);
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    // The item text takes INTERTEXT_SM and the item colour through the helper, not the limited
    // font set on g above; that font reaches only the shortcut.
    auto itemText = ZRTGraphicHelpers::escapeMusicalNotes (text, Fonts::INTERTEXT_SM, colour);
    itemText.setJustification (juce::Justification::centredLeft);
    itemText.draw (g, layout.text.toFloat());

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut takes the item colour, so it follows the highlight like the item text.
        g.setColour (colour);
        // Shortcut at three quarters of the item font, slightly narrowed, right-aligned in the
        // same text area whose left side holds the item text.
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, layout.text, juce::Justification::centredRight, true);
    }
}

juce::String ZRTLookAndFeel::getSectionHeaderText (const juce::String& title)
{
    // The marker may sit anywhere and in any letter case: "Main header_Tools" gives "Tools"; a
    // title without it gives an empty string.
    const auto index = title.indexOfIgnoreCase (headerMarker);
    return index < 0 ? juce::String() : title.substring (index + headerMarker.length());
}

void ZRTLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::String& sectionName)
{
    g.setFont (Fonts::INTERTEXT_BASE);
    g.setColour (Colors::MONO_000);
    // Indented 28 pixels, on one line, in the base text font rather than the menu font.
    g.drawFittedText (getSectionHeaderText (sectionName), area.withTrimmedLeft (28), juce::Justification::centredLeft,
                      1);
}

void ZRTLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    // Separators are 50 wide and a tenth of the standard height (21 gives 2), or 10 high when no
    // standard height is set.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // The same 1.3 ratio as maxFontHeight: with the combo box's 21, a larger font is cut to about
    // 16.15.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    const auto fontHeight = font.getHeight();
    // Only a title starting with the marker in exactly this case is sized as a header. Headers are
    // 1.25 font heights tall and other items 1.5, so 16.15 gives 20 and 24 after truncation; the
    // width adds one row height of margin on each side of the measured text.
    const auto isHeader = text.startsWith (headerMarker);

    idealHeight = isHeader ? (int) (fontHeight * 1.25f) : (int) (fontHeight * 1.5f);
    const auto measured = isHeader ? getSectionHeaderText (text) : text;
    idealWidth = (int) std::ceil (font.getStringWidthFloat (measured)) + 2 * idealHeight;
}

juce::Component* ZRTLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Asked by each menu window as it is made, before it exists; its preparation comes last.
    ZRTPopupMenuWindows::noteTargetOfNextWindow (options.getTargetComponent());
    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

// Base preparation first, then registration, so ZRTPopupMenuWindows receives a window that is
// already fully set up.
void ZRTLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    juce::LookAndFeel_V4::preparePopupMenuWindow (window);
    ZRTPopupMenuWindows::add (window);
}

juce::Font ZRTLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::INTERTEXT_SM;
}

juce::PopupMenu::Options ZRTLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    const auto width = box.getWidth();
    // The menu is at least 1.2 times the box's width (100 gives 120), one column, items 21 high,
    // and scrolled so the selected id is visible.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth ((int) ((double) width * 0.2 + width))
        .withMaximumNumColumns (1)
        .withStandardItemHeight (21);
}

juce::TextLayout ZRTLookAndFeel::layoutTooltipText (const juce::String& text) const
{
    juce::AttributedString tip;
    // Wrapped by word at 350 pixels, so a longer tip grows downwards; getTooltipBounds and
    // drawTooltip both build it here, keeping the window size and the drawn text in step.
    tip.setLineSpacing (3.0f);
    tip.setJustification (juce::Justification::left);
    tip.setWordWrap (juce::AttributedString::byWord);
    tip.setReadingDirection (juce::AttributedString::natural);
    tip.append (text, Fonts::INTERTEXT_SM, Colors::MONO_100);

    juce::TextLayout layout;
    layout.createLayout (tip, 350.0f);
    return layout;
}

juce::Rectangle<int> ZRTLookAndFeel::placeTooltip (float textWidth, float textHeight, juce::Point<int> screenPos,
                                                   juce::Rectangle<int> parentArea)
{
    // Adds padding, then places the tip on the side facing the centre: text 200 x 30 at mouse
    // (900, 100) in (0, 0, 1000, 800) gives 223 x 45; the mouse is right of centre, so x becomes
    // 665, and above centre, so y becomes 106.
    const auto w = (int) (textWidth + 23.0f);
    const auto h = (int) (textHeight + 15.0f);

    auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    // Clamped into the parent; when the tip is larger than the parent, jmax(..., 0) pins it to the
    // parent's left or top and the returned size is cut to the parent's.
    x = juce::jmin (juce::jmax (x, parentArea.getX()), parentArea.getX() + juce::jmax (parentArea.getWidth() - w, 0));
    y = juce::jmin (juce::jmax (y, parentArea.getY()), parentArea.getY() + juce::jmax (parentArea.getHeight() - h, 0));

    return { x, y, juce::jmin (w, parentArea.getWidth()), juce::jmin (h, parentArea.getHeight()) };
}

juce::Rectangle<int> ZRTLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                       juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText);
    return placeTooltip (layout.getWidth(), layout.getHeight(), screenPos, parentArea);
}

void ZRTLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Square card of radius 0, filled from MONO_600 down to MONO_700 with a lighter outline.
    fillCard (g, roundedBackplate (width, height, 0.0f), width, height, Colors::MONO_600, Colors::MONO_700,
              Colors::MONO_400, Colors::MONO_600);

    g.setColour (Colors::MONO_100);
    // Laid out again with the same 350-pixel wrap as in getTooltipBounds, so the lines break as
    // they did when the window was sized; the text starts 12 by 7 pixels in.
    layoutTooltipText (text).draw (g, { 12.0f, 7.0f, (float) width, (float) height });
}
