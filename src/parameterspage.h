#pragma once
// A device's side page: it shows what its device's parameter replies carry. The window hands
// the session's parameters (DeviceSession::parameters) to the page that the model's layout row
// names (modellayout.h), so a model's page takes them without a line of the window's own. Every
// device's page is one, even where its device sends none: the window says at start which page
// is not, and its tests go through every page.

#include <QByteArray>

class ParametersPage {
public:
    // `answer`: the kind of answer that carried them (DeviceAnswer), for a page that shows more
    // than one kind.
    virtual void showParameters(int answer, const QByteArray &body) = 0;

protected:
    ~ParametersPage() = default;
};
