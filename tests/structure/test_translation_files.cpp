// Every text the program can show has its translation: Qt's own extractor (lupdate) reads every
// source and form of src/ as the translation files were made from, and each text it finds must
// stand in the translation of the other language, finished. A text written in Chinese needs its
// English, any other its Chinese: so a page, a button or a log note added without its texts
// fails here, naming each, whichever table or list it was added through.

#include "testsupport.h"
#include "widgettexts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

#include <map>
#include <string>
#include <utility>

namespace {

struct Translation {
    QString text;          // every form of it, joined
    bool finished = false; // not "unfinished", "obsolete" or "vanished"
};

// (context, source) -> its translation, as a .ts file holds it.
using Messages = std::map<std::pair<QString, QString>, Translation>;

Messages read_ts(const QString &path)
{
    Messages out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return out;
    }
    QXmlStreamReader xml(&f);
    QString context;
    QString source;
    Translation translation;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("name") && source.isNull())
                context = xml.readElementText();
            else if (name == QLatin1String("message")) {
                source = QString();
                translation = Translation();
            } else if (name == QLatin1String("source"))
                source = xml.readElementText();
            else if (name == QLatin1String("translation")) {
                const QString type = xml.attributes().value("type").toString();
                translation.finished = type.isEmpty();
                // A plural's forms are elements of their own; a plain one is the text itself.
                QString text;
                while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isCharacters())
                        text += xml.text();
                }
                translation.text = text.trimmed();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            out[{context, source}] = translation;
            source = QString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

} // namespace

TEST(TranslationFiles, EveryTextOfTheProgramIsTranslated)
{
    const QString root = QV_SOURCE_DIR;
    const QString found = QString::fromStdString(testsupport::make_temp_subdir("lupdate")) + "/found.ts";
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QV_LUPDATE, {"-silent", "-no-obsolete", "-locations", "none", root + "/src", "-ts", found});
    ASSERT_TRUE(lupdate.waitForFinished(-1)) << lupdate.errorString().toStdString();
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

    const Messages texts = read_ts(found);
    ASSERT_GT(texts.size(), 100u) << "lupdate found the program's texts";
    const Messages english = read_ts(root + "/translations/English.ts");
    const Messages chinese = read_ts(root + "/translations/Chinese.ts");

    for (const auto &t : texts) {
        const QString &context = t.first.first;
        const QString &source = t.first.second;
        const bool toEnglish = testsupport::has_cjk(source);
        const Messages &into = toEnglish ? english : chinese;
        const char *file = toEnglish ? "English.ts" : "Chinese.ts";
        const auto it = into.find(t.first);
        if (it == into.end()) {
            ADD_FAILURE() << file << " lacks " << context.toStdString() << " \"" << source.toStdString() << "\"";
            continue;
        }
        EXPECT_TRUE(it->second.finished && !it->second.text.isEmpty())
            << file << " leaves " << context.toStdString() << " \"" << source.toStdString() << "\" untranslated";
    }
}
