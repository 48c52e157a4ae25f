#pragma once
// Counts the renders of a render window (the start or the end of each) into an int of the
// test's, from its making until stop() or its end: the observer never outlives the count.

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

class RenderCounter {
public:
    RenderCounter(vtkRenderWindow *window, int &count, unsigned long event = vtkCommand::EndEvent) : window_(window)
    {
        command_->SetClientData(&count);
        command_->SetCallback([](vtkObject *, unsigned long, void *data, void *) { ++*static_cast<int *>(data); });
        tag_ = window_->AddObserver(event, command_);
    }
    ~RenderCounter() { stop(); }
    RenderCounter(const RenderCounter &) = delete;
    RenderCounter &operator=(const RenderCounter &) = delete;

    void stop()
    {
        if (window_ != nullptr)
            window_->RemoveObserver(tag_);
        window_ = nullptr;
    }

private:
    vtkRenderWindow *window_;
    vtkNew<vtkCallbackCommand> command_;
    unsigned long tag_ = 0;
};
