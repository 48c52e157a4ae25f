#pragma once
// Boxes of detected objects in the 3D view, keyed by the object's id. An item that is not
// refreshed within its lifetime is removed by the purge that the scene's marker timer runs when
// the next item is due (View3DScene). The overlay knows whether its boxes changed since the
// window last rendered, so that the purge renders for a box that came or went and leaves an idle
// view alone, and when its next item expires, so that nothing runs while none is due.

#include <vtkActor.h>
#include <vtkBillboardTextActor3D.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// One marker. Copies share their actors.
struct MarkerItem {
    int id = -999; // -999: no such item
    int kind = 0;  // 0 box; the text kinds 1 (in the scene) and 2 (on the screen) are never made
    vtkSmartPointer<vtkActor> boxActor;
    vtkSmartPointer<vtkBillboardTextActor3D> labelActor;
    vtkSmartPointer<vtkTextActor> textActor;
    double center[3] = {0.0, 0.0, 0.0}; // metres
    double size[3] = {0.0, 0.0, 0.0};   // extent along x, y, z
    double color[3] = {0.0, 0.0, 0.0};  // 0 to 1
    float lineWidth = 1.0f;
    int fontSize = 20;
    std::string text; // the object's class name; a box shows no text
    bool visible = true;
    bool expires = true;
    float lifetime = 3.0f;   // seconds after the last update
    uint64_t lastUpdate = 0; // milliseconds since 1970
};

class MarkerOverlay {
public:
    // Milliseconds since 1970; tests put their own clock in.
    using Clock = std::function<uint64_t()>;

    explicit MarkerOverlay(vtkRenderer *renderer);

    int add(int id, int kind, const std::string &text, const double center[3], const double size[3],
            const double color[3], double lineWidth, int fontSize, bool visible, bool expires, float lifetime);
    // A copy of the stored item, or a default item (id -999) when there is none.
    MarkerItem find(int id) const;
    bool remove(int id);
    void clear();
    void purgeExpired();
    // Renders the window the boxes are drawn in when a box was added, moved or removed since
    // the window last rendered, unless held.
    void render();
    // Held while the view is hidden: the purge still runs, the scene renders when it is shown.
    void setRenderHeld(bool held) { renderHeld_ = held; }
    // The window rendered (whoever asked): the boxes on the screen are the stored ones.
    void noteRendered() { changed_ = false; }
    bool changed() const { return changed_; }
    void updatePose(int id, const double center[3], const double size[3]);
    void createBox(MarkerItem &item);

    // A render is owed for the boxes and not held.
    bool renderOwed() const { return changed_ && !renderHeld_; }
    // Milliseconds by the clock until the next item is old enough for the purge to remove it:
    // 0 when one is already; -1 when none expires.
    int64_t msToNextExpiry() const;
    // Called after every change of the items (added, moved, removed), so that the purge's timer
    // follows the next expiry.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    void setClock(Clock clock);
    static uint64_t universalMillis();
    size_t count() const { return items_.size(); }

private:
    void removeActors(const MarkerItem &item);
    void noteChange();

    vtkRenderer *renderer_;
    std::map<int, MarkerItem> items_;
    Clock clock_;
    std::function<void()> onChange_;
    bool renderHeld_ = false;
    bool changed_ = false;
};
