#pragma once
// The start that the window benchmarks share: settings of their own in a temporary folder, in
// English; warnings printed instead of raised; and the 3D view's renders counted into whatever
// phase the benchmark is in.

#include "inisettings.h"
#include "messagebox.h"

#include <QString>
#include <QTemporaryDir>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>

#include <cstdio>
#include <fstream>

inline void english_settings_in(const QTemporaryDir &folder)
{
    std::ofstream(folder.path().toStdString() + "/QuorvelView3D.ini").flush();
    IniSettings::instance()->load(folder.path().toStdString(), "/QuorvelView3D.ini", "main_ini");
    IniSettings::instance()->set_value("Standard", "Language", "English", "main_ini");
}

inline void print_warnings()
{
    set_warning_handler([](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "warning: %s: %s\n", qPrintable(title), qPrintable(text));
        return QMessageBox::Ok;
    });
}

// Every render of `window`, whoever asks for it, adds one to `(*current)->renders` while
// `*current` is set.
template <class Phase> void count_renders(vtkRenderWindow *window, vtkCallbackCommand *counter, Phase **current)
{
    counter->SetClientData(current);
    counter->SetCallback([](vtkObject *, unsigned long, void *data, void *) {
        if (Phase *p = *static_cast<Phase **>(data))
            ++p->renders;
    });
    window->AddObserver(vtkCommand::StartEvent, counter);
}
