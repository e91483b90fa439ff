#include "ui/foundation/ZRTSvg.h"

#include "core/ZRTLogger.h"

#include <cmath>

namespace
{
/** The colour as the attribute text SVG expects: "#RRGGBB" in upper-case hexadecimal. */
juce::String toSvgColourText (juce::Colour colour)
{
    return "#" + juce::String::toHexString ((int) (colour.getARGB() & 0x00ffffffu)).paddedLeft ('0', 6).toUpperCase();
}

/** The colour's alpha as an opacity attribute: 0 to 1, "1.0" for opaque (the framework's own
    text for a double, as its XML attributes write one). */
juce::String toSvgOpacityText (juce::Colour colour)
{
    return juce::var ((double) ((float) colour.getAlpha() / 255.0f)).toString();
}

void recolourElement (juce::XmlElement& element, int colourTarget, const juce::String& colourText,
                      const juce::String& opacityText)
{
    const auto rewriteIfPresent = [&element] (const char* attribute, const juce::String& value)
    {
        if (element.hasAttribute (attribute))
            element.setAttribute (attribute, value);
    };

    if (colourTarget == ZRTSvg::fillOnly || colourTarget == ZRTSvg::fillAndStroke)
    {
        rewriteIfPresent ("fill", colourText);
        rewriteIfPresent ("fill-opacity", opacityText);
    }

    if (colourTarget == ZRTSvg::strokeOnly || colourTarget == ZRTSvg::fillAndStroke)
    {
        rewriteIfPresent ("stroke", colourText);
        rewriteIfPresent ("stroke-opacity", opacityText);
    }
}
} // namespace

void ZRTSvg::setData (const void* data, size_t size)
{
    if (data == sourceData)
        return;

    sourceData = data;
    sourceSize = size;
    svgText = data != nullptr && size > 0 ? juce::MemoryBlock (data, size).toString() : juce::String();
    _rebuildDrawable();

    if (hasColour)
        setColour (colour, true);
}

void ZRTSvg::setColour (juce::Colour newColour, bool force)
{
    // Styles call this on every paint: an unchanged colour must stay cheap.
    if (! force && ! recolourPending && hasColour && newColour == colour)
        return;

    colour = newColour;

    if (svgText.isNotEmpty())
    {
        if (auto document = juce::parseXML (svgText))
        {
            const auto colourText = toSvgColourText (newColour);
            const auto opacityText = toSvgOpacityText (newColour);

            // Children and grandchildren only: the root's own fill="none" keeps the background
            // clear, and deeper levels keep their own colours.
            for (auto* child : document->getChildIterator())
            {
                recolourElement (*child, colourTarget, colourText, opacityText);

                for (auto* grandchild : child->getChildIterator())
                    recolourElement (*grandchild, colourTarget, colourText, opacityText);
            }

            svgText = document->toString();
            _rebuildDrawable();
        }
    }

    hasColour = true;
    recolourPending = false;
}

void ZRTSvg::paintSVG (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (drawable == nullptr)
        return;

    const auto content = _getContentArea();
    auto placement = juce::AffineTransform();

    if (content.getWidth() > 0.0f && content.getHeight() > 0.0f)
    {
        const auto scaleFactor = juce::jmin (area.getWidth() / content.getWidth(), area.getHeight() / content.getHeight());

        // A zero (or negative) scale would draw nothing visible; skip the degenerate transform.
        if (! (scaleFactor > 0.0f) || ! std::isfinite (scaleFactor))
            return;

        placement = juce::AffineTransform::translation (-content.getX(), -content.getY())
                        .scaled (scaleFactor)
                        .translated (area.getX() + (area.getWidth() - content.getWidth() * scaleFactor) / 2.0f,
                                     area.getY() + (area.getHeight() - content.getHeight() * scaleFactor) / 2.0f);
    }

    _draw (g, placement, area.getCentre());
}

void ZRTSvg::paintSVG (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification justification, float) const
{
    if (drawable == nullptr)
        return;

    const auto content = _getContentArea();
    const auto placed = justification.appliedToRectangle (content.withPosition (0.0f, 0.0f), area);
    auto placement = juce::AffineTransform();

    if (content.getWidth() > 0.0f && content.getHeight() > 0.0f)
        placement = juce::AffineTransform::translation (placed.getX() - content.getX(), placed.getY() - content.getY());

    _draw (g, placement, placed.getCentre());
}

void ZRTSvg::_draw (juce::Graphics& g, const juce::AffineTransform& placement, juce::Point<float> pivot) const
{
    drawable->draw (g, 1.0f, placement.rotated (rotation, pivot.x, pivot.y));
}

juce::Rectangle<float> ZRTSvg::_getContentArea() const
{
    if (auto* composite = dynamic_cast<const juce::DrawableComposite*> (drawable.get()))
        return composite->getContentArea();

    return {};
}

void ZRTSvg::_rebuildDrawable()
{
    drawable.reset();

    if (svgText.isEmpty())
        return;

    if (const auto document = juce::parseXML (svgText))
        drawable = juce::Drawable::createFromSVG (*document);

    if (drawable == nullptr)
    {
        // Every icon we ship parses; anything else is refused whole, so that painting and
        // recolouring never work from text that has no drawable.
        ZRTLogger::writeToLogStatic ("ZRTSvg: the icon data is not an SVG document and is ignored.", ZRTLogLevel::Warn);
        svgText.clear();
    }
}
