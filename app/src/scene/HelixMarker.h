#pragma once

class SoHelixScene;

// A helix viewer as the solution-set scene marks it on the surface: the helix viewer window
// implements this, so that the scene needs to know nothing of windows.
class HelixMarker
{
public:
    // The data index of the point shown.
    virtual int getIndex() const = 0;
    // Selected viewers get a larger marker.
    virtual bool isSelected() const = 0;
    // The scene whose marker node is shown on the surface.
    virtual SoHelixScene* getHelixScene() const = 0;

protected:
    ~HelixMarker() = default;
};
