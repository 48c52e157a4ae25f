// The pages in each language the program ships: with English.qm no visible text holds a Chinese
// character, with Chinese.qm the captions are Chinese. Each tab is also saved as a picture in the
// build folder (pages-<language>-<page>-<tab>.png) for a look by eye.

#include "mainwindow.h"
#include "modellayout.h"
#include "page_admin.h"
#include "page_box_v0.h"
#include "page_hoby_u.h"
#include "page_raxo_e.h"
#include "page_vimo_e.h"

#include "pagetest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QStackedWidget>
#include <QXmlStreamReader>
#include <QLabel>
#include <QTabWidget>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

bool has_cjk(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Every text a user reads on the page, with where it stands.
QStringList visible_texts(QWidget *page)
{
    QStringList out;
    out << "title:" + page->windowTitle();
    for (QLabel *l : page->findChildren<QLabel *>())
        out << l->objectName() + ":" + l->text();
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
        out << b->objectName() + ":" + b->text();
    for (QGroupBox *g : page->findChildren<QGroupBox *>())
        out << g->objectName() + ":" + g->title();
    for (QTabWidget *t : page->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            out << t->widget(i)->objectName() + ":" + t->tabText(i);
    return out;
}

// A text of a form (.ui) as the form's code translates it: its context is the form's class, a
// comment is its disambiguation.
struct FormText {
    QString property;
    QString text;
    QString comment;
};

// The translated texts of a form, and its class; a style sheet and a text marked "notr" are no
// caption.
std::vector<FormText> form_texts(const QString &path, QString *formClass)
{
    std::vector<FormText> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QStringList owners; // the "name" of each element open, "" for none
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            owners.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("class") && owners.size() == 1) {
            *formClass = xml.readElementText();
            continue; // read to its end: no end element follows
        }
        if (xml.name() == QLatin1String("string")) {
            const QString property = owners.isEmpty() ? QString() : owners.last();
            const bool notr = xml.attributes().value("notr") == QLatin1String("true");
            const QString comment = xml.attributes().value("comment").toString();
            const QString text = xml.readElementText();
            if (!notr && property != "styleSheet" && !text.trimmed().isEmpty())
                out.push_back({property, text, comment});
            continue;
        }
        owners << xml.attributes().value("name").toString();
    }
    return out;
}

class Translated : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        pagetest::load_settings();
        language_ = GetParam();
        translator_ = std::make_unique<QTranslator>();
        const QString qm =
            QString("%1/translations/%2.qm").arg(QString::fromStdString(testsupport::binary_dir()), language_);
        ASSERT_TRUE(translator_->load(qm)) << qm.toStdString();
        QApplication::installTranslator(translator_.get());
        QApplication::setFont(QFont("Arial", language_ == "English" ? 8 : 10));
    }
    void TearDown() override { QApplication::removeTranslator(translator_.get()); }

    // Shows each tab in turn and saves it; returns the page's texts.
    QStringList look_at(QWidget *page, const QString &name)
    {
        page->show();
        auto *tabs = page->findChild<QTabWidget *>("tabWidget");
        const int n = tabs != nullptr ? tabs->count() : 1;
        for (int i = 0; i < n; ++i) {
            if (tabs != nullptr)
                tabs->setCurrentIndex(i);
            QApplication::processEvents();
            page->grab().save(QString("%1/pages-%2-%3-%4.png")
                                  .arg(QString::fromStdString(testsupport::binary_dir()), language_, name)
                                  .arg(i));
        }
        return visible_texts(page);
    }

    QString language_;
    std::unique_ptr<QTranslator> translator_;
};

} // namespace

TEST_P(Translated, EveryCaptionIsInTheLanguage)
{
    Page_Hoby_U fenk;
    Page_Vimo_E vimo;
    Page_Admin admin;
    Page_Box_V0 box;
    const std::vector<std::pair<QString, QStringList>> pages = {
        {"fenku", look_at(&fenk, "fenku")},
        {"vimo", look_at(&vimo, "vimo")},
        {"admin", look_at(&admin, "admin")},
        {"box", look_at(&box, "box")},
    };
    for (const auto &p : pages) {
        for (const QString &t : p.second) {
            const QString text = t.section(':', 1);
            if (language_ == "English") {
                EXPECT_FALSE(has_cjk(text)) << p.first.toStdString() << " " << t.toStdString();
            }
        }
    }
    if (language_ == "Chinese") {
        EXPECT_TRUE(pages[0].second.contains("tab_2:基本信息"));
        EXPECT_TRUE(pages[1].second.contains("pb_start:开始旋转"));
        EXPECT_TRUE(pages[2].second.contains("pb_send:发送"));
        EXPECT_TRUE(pages[3].second.contains("pb_setstaticframe:对比帧标定"));
        EXPECT_TRUE(pages[3].second.contains("groupBox_alarminfo:具体报警信息"));
    } else {
        EXPECT_TRUE(pages[0].second.contains("tab_2:Basic info"));
        EXPECT_TRUE(pages[1].second.contains("pb_start:Start rotating"));
        EXPECT_TRUE(pages[2].second.contains("pb_send:Send"));
        EXPECT_TRUE(pages[3].second.contains("pb_setstaticframe:Calibrate ref. frame"));
        EXPECT_TRUE(pages[3].second.contains("groupBox_alarminfo:Alarm details"));
    }
}

// Every device page of the side-page table (the window's form holds it at its row's place) has
// each caption of its form in the language: with English.qm a caption written in Chinese has its
// English, with Chinese.qm one written in Latin words has its Chinese. So a page whose texts are
// in neither translation fails here, whichever page it is.
TEST_P(Translated, EveryDevicePageOfTheTableHasItsCaptions)
{
    MainWindow w;
    auto *side = w.findChild<QStackedWidget *>("stackedWidget_2");
    ASSERT_NE(side, nullptr);
    const QRegularExpression words("[A-Za-z]");
    for (const SidePageRow &p : side_pages()) {
        if (p.shown != SidePageRow::Shown::ByItsModels)
            continue;
        SCOPED_TRACE(p.form);
        QWidget *page = side->widget(p.id);
        ASSERT_NE(page, nullptr);
        // The form is named after the page's class, in lower case.
        const QString form =
            QString("%1/src/%2.ui").arg(QV_SOURCE_DIR, QString(page->metaObject()->className()).toLower());
        QString context;
        const std::vector<FormText> texts = form_texts(form, &context);
        ASSERT_FALSE(texts.empty()) << form.toStdString();
        ASSERT_FALSE(context.isEmpty()) << form.toStdString();
        for (const FormText &t : texts) {
            const bool written = language_ == "English" ? has_cjk(t.text) : !has_cjk(t.text) && t.text.contains(words);
            if (!written)
                continue;
            const QByteArray comment = t.comment.toUtf8();
            EXPECT_FALSE(translator_
                             ->translate(context.toUtf8().constData(), t.text.toUtf8().constData(),
                                         comment.isEmpty() ? nullptr : comment.constData())
                             .isEmpty())
                << t.property.toStdString() << ": " << t.text.toStdString();
        }
    }
}

TEST_P(Translated, NotesReadInTheLanguageAlone)
{
    // The notes are what the log shows after a reply; the window matches replies by the code
    // that was sent, so a note carries no English words for it to find.
    const QString notes[] = {
        Page_Hoby_U::tr("data type"),
        Page_Hoby_U::tr("lidar ip mask gateway port"),
        Page_Hoby_U::tr("lidar upload ip port"),
        Page_Raxo_E::tr("lidar ip mask gateway port"),
        Page_Raxo_E::tr("distance filter"),
        Page_Raxo_E::tr("get algorithm parameters"),
        Page_Raxo_E::tr("start"),
    };
    for (const QString &note : notes) {
        if (language_ == "Chinese") {
            EXPECT_TRUE(has_cjk(note)) << note.toStdString();
            EXPECT_FALSE(note.contains(QRegularExpression("[a-z]"))) << note.toStdString();
        } else {
            EXPECT_FALSE(has_cjk(note)) << note.toStdString();
        }
    }
}

TEST_P(Translated, RaxoPageInTheLanguage)
{
    Page_Raxo_E raxo;
    raxo.setLidarType(2); // every tab reachable, the IO groups shown
    QStringList texts = look_at(&raxo, "raxo");
    for (QComboBox *c : raxo.findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            texts << c->objectName() + ":" + c->itemText(i);
    for (QLineEdit *e : raxo.findChildren<QLineEdit *>())
        if (!e->placeholderText().isEmpty())
            texts << e->objectName() + ":" + e->placeholderText();
    if (language_ == "English") {
        for (const QString &t : texts)
            EXPECT_FALSE(has_cjk(t.section(':', 1))) << t.toStdString();
        EXPECT_TRUE(texts.contains("pb_flush:Refresh"));
        EXPECT_TRUE(texts.contains("label_11:Mounting height (m)"));
        EXPECT_TRUE(texts.contains("pb_imu_gyro: Set"));
        EXPECT_TRUE(texts.contains("cb_pointdata_packet:Single echo, thinned (360X75)"));
        EXPECT_TRUE(texts.contains("le_time_area_filter:0 means off"));
        EXPECT_EQ(Page_Raxo_E::tr("compare frame "), "compare frame ");
    } else {
        EXPECT_TRUE(texts.contains("pb_flush:刷新"));
        EXPECT_TRUE(texts.contains("label_11:水平高度(m)"));
        EXPECT_TRUE(texts.contains("pb_imu_gyro: 设置"));
        EXPECT_TRUE(texts.contains("tab_zone:防区参数"));
        EXPECT_TRUE(has_cjk(Page_Raxo_E::tr("compare frame ")));
    }
    // The notes of the result lines never hold the words that make the main window query again.
    for (const char *note : {"pointdata upload", "dev status upload", "model bind 4 channel"})
        EXPECT_FALSE(Page_Raxo_E::tr(note).contains("data type")) << note;
}

INSTANTIATE_TEST_SUITE_P(Languages, Translated, ::testing::Values("English", "Chinese"));
