#pragma once
// Command thread of the algorithm box: one UDP socket on port 6666. The configurator sends the
// box's text commands through it from the GUI thread; the loop reads the box's text replies,
// classifies each by its first six characters and posts it as sig_BoxMSG, and carries out a
// firmware upgrade (port 6665) when one has been asked for. Only datagrams from the box
// address (the box the configurator chose, setBoxAddr) are read as replies; anything else is
// dropped before it is parsed, and never changes where the commands go.

#include "datagramloop.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class AlgorithmBoxProc : public QThread, private DatagramLoop::Handler {
    Q_OBJECT
public:
    static constexpr int kBoxPort = 6666;
    static constexpr uint16_t kTextCommand = 117;
    static constexpr uint16_t kTextReply = 0xFF8A; // ~117: what the box answers a text with
    static constexpr size_t kTextBufferSize = 512;
    static constexpr size_t kReceiveBufferSize = 8192;
    static constexpr int kFirmwarePort = 6665;

    // Reply classes of sig_BoxMSG besides the eleven text classes.
    static constexpr int kFirmwareResult = 21;
    static constexpr int kSocketFailure = -1;

    AlgorithmBoxProc();
    ~AlgorithmBoxProc() override;

    // Sends `text` (local 8-bit encoding) to the box's port 6666 as an LhCrcFrame of command
    // 117. Nothing happens for any other mode or while the socket is not open.
    void sendCmd(int mode, QString text);

    // Destination of the commands; `port` is the firmware transfer's port.
    void setBoxAddr(QString ip, int port);

    // Asks the loop to send the image at `path` to `ip` (on the port of the last setBoxAddr),
    // and wakes it to do so. The transfer goes to this address even when another device speaks
    // on port 6666 meanwhile.
    void setUpgradeFile(QString ip, QString path);

    // True from setUpgradeFile until the loop has finished that transfer.
    bool upgradePending() const;

    // The loop ends at once (or when a running transfer ends); a stop before the thread runs
    // holds.
    void stop();

    // Classifies one datagram of `length` bytes: the reply class 1 to 11, or -1. The reply text,
    // zero-terminated and cut to what the datagram carries and the buffer holds, is left in
    // `text`, which must hold kTextBufferSize bytes.
    static int parseBoxMsg(int length, const uint8_t *data, char *text);
    // The reply class that a text of the box's vocabulary gets by its first six characters: the
    // class of a reply, and of the answer to a command of that text; -1 for none.
    static int replyClass(const char *text);

    // Local address the socket binds (empty: any). Tests bind 127.0.0.1 so that a fake box on
    // 127.0.0.2 can hold port 6666 too. Read when a thread starts; any thread may set it.
    static void setBindAddress(const QString &ip);
    static QString bindAddress();

    // The clock a reply is stamped with when it arrives and the configurator stamps its
    // commands with: milliseconds of the system's monotonic clock, which no step of the wall
    // clock (NTP, the user) moves. Tests move it on by `offset` ms, as if that time had passed.
    static qint64 answerClockMs();
    static void setAnswerClockOffset(qint64 offset);

signals:
    // `ip` is the address a reply came from (for the other messages, the box they concern).
    // `arrivedMs` is the answer clock's reading when the reply arrived (or the message was
    // made): the window judges a reply by when it came, not by when the GUI thread gets to it.
    void sig_BoxMSG(QString ip, int type, QString info, qint64 arrivedMs);

protected:
    void run() override;

private:
    // The loop's share: a reply of the box, and the upgrade between turns.
    void datagram(int socket, const uint8_t *data, size_t size, uint32_t source) override;
    void between() override;

    void runUpgrade();
    QString boxAddr() const;

    // The one socket, port 6666: it takes only the box address's datagrams, which follows
    // setBoxAddr while the loop runs, and carries the commands (sendCmd, from the GUI thread)
    // under its lock.
    DatagramLoop loop_;

    // The box address, the box port, the upgrade request and the firmware path are shared by
    // both threads (the GUI thread writes them, the loop reads them).
    mutable std::mutex mutex_;
    QString box_addr_;
    int box_port_ = 0;
    bool upgrade_pending_ = false;
    QString upgrade_addr_;
    QString firmware_path_;
};
