// The layout for the screen's shape moved an element (the screen turned between upright and
// sideways): components on that element that remember where it rests implement this and take
// the new place. The layout calls it; the game holds no rule of screen shapes.
#pragma once

class LayoutPlace {
public:
    virtual ~LayoutPlace() = default;
    /// The element's rectangle now is its resting place for this screen shape.
    virtual void OnLaidOut() = 0;
};
