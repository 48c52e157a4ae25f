/*
 * Helpers shared by the device pages. They keep the firmware path box in step with the stored
 * "upgrade_path" setting, check a typed address and port through format_ip_config, and build one
 * text-command frame with a random sequence number. They also turn parameter-reply bytes into the
 * texts the pages show, and values into the little-endian bytes the pages send.
 */
#include "pagehelpers.h"

#include "inisettings.h"
#include "lhframe.h"
#include "messagebox.h"
#include "settingsdocument.h"
#include "sockethelpers.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>

#include <cstdlib>
#include <cstring>
#include <vector>

void restore_upgrade_path(QTextEdit *box)
{
    IniSettings *ini = IniSettings::instance();
    const QString path = QString::fromStdString(ini->get_value("Standard", "upgrade_path", "", kSettingsDoc));
    // An empty stored value also takes the else branch and rewrites the key with the same empty
    // value.
    if (!path.isEmpty() && QFileInfo::exists(path))
        box->setPlainText(path);
    else
        ini->set_value("Standard", "upgrade_path", "", kSettingsDoc);
}

QString upgrade_chooser_start(const QTextEdit *box)
{
    const QString shown = box->toPlainText();
    // Text in the box, even when edited by hand, takes precedence over the stored path.
    return chooser_start_folder(
        !shown.isEmpty()
            ? shown
            : QString::fromStdString(IniSettings::instance()->get_value("Standard", "upgrade_path", "", kSettingsDoc)));
}

bool check_typed_address(bool with_mask, const QString &ip, const QString &mask, const QString &gateway,
                         const QString &port_text, char *formatted, uint16_t *port)
{
    // toUInt gives 0 for text that is not a number and for values past 32 bits, so 0 reaches
    // format_ip_config, which decides whether it is accepted.
    const uint32_t p = port_text.toUInt(nullptr, 10);
    // Without the flag the mask and gateway are not looked at: single blanks stand for them.
    const QByteArray m = with_mask ? mask.toLocal8Bit() : QByteArray(" ");
    const QByteArray g = with_mask ? gateway.toLocal8Bit() : QByteArray(" ");
    // The range check runs first, so int(p) is never above 65535: "70000" is refused here before
    // anything is formatted.
    if (p > 65535
        || !format_ip_config(with_mask, ip.toLocal8Bit().constData(), m.constData(), g.constData(), int(p), formatted))
        return false;
    *port = uint16_t(p);
    return true;
}

TypedAddress read_typed_address(const QLineEdit *ip, const QLineEdit *mask, const QLineEdit *gateway,
                                const QLineEdit *port, const QString &title, const QString &refusal)
{
    TypedAddress a;
    // Passing both mask and gateway checks the device's own address; if either is null, the mask
    // and gateway are ignored and only the address and port are checked.
    const bool withMask = mask != nullptr && gateway != nullptr;
    a.ok = check_typed_address(withMask, ip->text(), withMask ? mask->text() : QString(),
                               withMask ? gateway->text() : QString(), port->text(), a.formatted, &a.port);
    if (!a.ok)
        show_warning(nullptr, title, refusal, QMessageBox::Ok);
    return a;
}

QByteArray text_command_frame(uint16_t pack, const char *text, int len)
{
    if (len < 0)
        return QByteArray();
    // The sequence is rand() kept to its low 15 bits, 0 to 32767; whatever vector
    // lh_make_crc_frame returns is copied byte for byte.
    const std::vector<uint8_t> f = lh_make_crc_frame(pack, static_cast<uint16_t>(std::rand() & 0x7FFF), text,
                                                     size_t(len));
    return QByteArray(reinterpret_cast<const char *>(f.data()), int(f.size()));
}

QByteArray address_octets(const QString &text)
{
    QByteArray out(4, '\0');
    const QStringList parts = text.split('.');
    // Missing parts leave zero octets, extra parts are ignored, and a part that does not parse
    // gives 0: "10.0.300" gives 10, 0, 44 (300 & 0xFF), 0.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        out[i] = char(parts[i].toUShort(nullptr, 10) & 0xFF);
    return out;
}

QString address_text(const uint8_t *p)
{
    return QString("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
}

QString version_text(uint32_t v)
{
    // For example, 0x04100005 gives "1 1 5": 0x04100005 >> 26 is 1, (>> 20) & 0x3F is 0x41 & 0x3F
    // = 1, and the low 20 bits are 5.
    return QString("%1 %2 %3").arg(v >> 26).arg((v >> 20) & 0x3F).arg(v & 0xFFFFF);
}

QString field_text(const uint8_t *p, size_t width)
{
    const void *zero = std::memchr(p, 0, width);
    // With no zero byte the whole width is used, so a field that fills its width needs no
    // terminator.
    const size_t n = zero != nullptr ? size_t(static_cast<const uint8_t *>(zero) - p) : width;
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(p), int(n));
}

QByteArray le_u16_bytes(uint16_t v)
{
    QByteArray out(2, '\0');
    wr_u16(reinterpret_cast<uint8_t *>(out.data()), v);
    return out;
}

QByteArray le_u32_bytes(uint32_t v)
{
    QByteArray out(4, '\0');
    wr_u32(reinterpret_cast<uint8_t *>(out.data()), v);
    return out;
}
