/*
 * Registers the compiled-in resource bundles once per process, and builds the icon from every file
 * under ":/appicon", each sized by the number in its base name.
 */
#include "appresources.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QtGlobal>

static void register_resource_file()
{
    Q_INIT_RESOURCE(resource);
    Q_INIT_RESOURCE(appicon);
}

void init_app_resources()
{
    // A function-local static, so the registration runs on the first call only, even across
    // threads.
    static const bool done = (register_resource_file(), true);
    (void)done;
}

QIcon app_icon()
{
    init_app_resources();
    // Whichever sizes the build rendered, each named after its size.
    QIcon icon;
    for (const QString &name : QDir(":/appicon").entryList(QDir::Files)) {
        const int size = QFileInfo(name).baseName().toInt();
        icon.addFile(":/appicon/" + name, QSize(size, size));
    }
    return icon;
}
