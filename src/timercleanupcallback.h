#pragma once
// The markers' purge, run by the scene's marker timer when the next box is due (a timer event):
// it removes the expired markers and renders when the boxes changed since the view last rendered
// (not while the view is hidden), so boxes of objects that are no longer reported go away without
// a new frame, and a view whose boxes stayed as they were is not rendered again.

#include <vtkCallbackCommand.h>

class MarkerOverlay;

class TimerCleanupCallback : public vtkCallbackCommand {
public:
    vtkTypeMacro(TimerCleanupCallback, vtkCallbackCommand);
    static TimerCleanupCallback *New();

    void Execute(vtkObject *caller, unsigned long eventId, void *callData) override;

    void setTarget(MarkerOverlay *overlay) { target = overlay; }
    MarkerOverlay *getTarget() const { return target; }

protected:
    TimerCleanupCallback() = default;
    ~TimerCleanupCallback() override = default;

private:
    MarkerOverlay *target = nullptr;
};
