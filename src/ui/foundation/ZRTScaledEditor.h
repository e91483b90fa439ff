#pragma once

/** What a widget may ask of the editor that holds it without knowing the editor's class (which
    lives in a layer above the widgets): the factor by which the editor scales its design-size
    view. The editor implements it. */
class ZRTScaledEditor
{
public:
    virtual ~ZRTScaledEditor() = default;

    virtual double getScaleFactor() const = 0;
};
