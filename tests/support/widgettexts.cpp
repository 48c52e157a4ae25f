/*
 * Collects every non-blank, user-visible string in a widget tree and picks out those with CJK
 * characters. visible_texts walks the root and each descendant through widgetTexts. widgetTexts
 * checks the widget against each text-bearing type and hands item-view models to modelTexts; add
 * discards blank strings and prefixes the rest with the owner's name. ScopedTranslation installs a
 * translator from the build's translations directory and removes it when destroyed.
 */
#include "widgettexts.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>
#include <QWidget>

namespace testsupport {

namespace {

QString nameOf(const QObject *o)
{
    // Falls back to the class name, so an unnamed label still yields "QLabel: text".
    return o->objectName().isEmpty() ? QString(o->metaObject()->className()) : o->objectName();
}

void add(QStringList &out, const QObject *o, const QString &text)
{
    // Whitespace-only strings are dropped, though kept strings are stored untrimmed.
    if (!text.trimmed().isEmpty())
        out << nameOf(o) + ": " + text;
}

void modelTexts(QStringList &out, const QObject *owner, const QAbstractItemModel *m)
{
    if (m == nullptr)
        return;
    // Headers come first, then cells row by row; m->index(r, c) has no parent, so only top-level
    // rows are read.
    for (int c = 0; c < m->columnCount(); ++c)
        add(out, owner, m->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            add(out, owner, m->index(r, c).data().toString());
}

void widgetTexts(QStringList &out, const QWidget *w)
{
    // Only a window's own title counts; child widgets' windowTitle is ignored.
    if (w->isWindow())
        add(out, w, w->windowTitle());
    add(out, w, w->toolTip());
    // The casts are independent checks, so a widget matching several types contributes each
    // matching text.
    if (auto *l = qobject_cast<const QLabel *>(w))
        add(out, w, l->text());
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        add(out, w, b->text());
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        add(out, w, g->title());
    if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        add(out, w, e->text());
        add(out, w, e->placeholderText());
    }
    if (auto *c = qobject_cast<const QComboBox *>(w))
        for (int i = 0; i < c->count(); ++i)
            add(out, w, c->itemText(i));
    if (auto *v = qobject_cast<const QAbstractItemView *>(w))
        modelTexts(out, w, v->model());
    if (auto *m = qobject_cast<const QMenu *>(w))
        add(out, w, m->title());
    // Action texts are labelled with the action's name, not the widget's.
    for (const QAction *a : w->actions()) {
        add(out, a, a->text());
        add(out, a, a->toolTip());
        if (a->menu() != nullptr)
            add(out, a->menu(), a->menu()->title());
    }
}

} // namespace

QStringList visible_texts(const QWidget *root)
{
    QStringList out;
    widgetTexts(out, root);
    // findChildren is recursive, so every descendant is visited after the root.
    for (const QWidget *w : root->findChildren<QWidget *>())
        widgetTexts(out, w);
    // Keeps the first of identical "name: text" lines, so repeated widgets sharing a name and text
    // appear once.
    out.removeDuplicates();
    return out;
}

bool has_cjk(const QString &text)
{
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        // Tests single UTF-16 code units against the CJK Unified Ideographs, CJK Symbols and
        // Punctuation, and Halfwidth and Fullwidth Forms blocks.
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

QStringList cjk_texts(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        if (has_cjk(t))
            out << t;
    return out;
}

class ScopedTranslation::QTranslatorHolder {
public:
    QTranslator translator;
};

ScopedTranslation::ScopedTranslation(const QString &name) : holder_(new QTranslatorHolder)
{
    const QString file = QString::fromStdString(binary_dir()) + "/translations/" + name + ".qm";
    // loaded_ records whether the file loaded; the translator is installed either way.
    loaded_ = holder_->translator.load(file);
    QCoreApplication::installTranslator(&holder_->translator);
}

ScopedTranslation::~ScopedTranslation()
{
    // Removed before deletion so the application keeps no pointer to a destroyed translator.
    QCoreApplication::removeTranslator(&holder_->translator);
    delete holder_;
}

} // namespace testsupport
