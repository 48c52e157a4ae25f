#pragma once
// Listens for the devices' heartbeats on the multicast group 225.225.225.225 for the whole
// life of the program and hands the good ones to the dispatcher: sig_data 17 with a checked
// 104- or 112-byte sensor heartbeat, 21 with a 91-byte box heartbeat, 3 with a socket error.

#include "datagramloop.h"

#include <QByteArray>
#include <QThread>

#include <cstdint>

class HeartBeatProc : public QThread, private DatagramLoop::Handler {
    Q_OBJECT
public:
    explicit HeartBeatProc(int port, QObject *parent = nullptr);
    ~HeartBeatProc() override;

    // Ends the loop at once (after a pause under way); a stop before the thread runs holds.
    // The program never stops its listener; tests do.
    void stop();

signals:
    void sig_data(int type, QByteArray info);

protected:
    void run() override;

private:
    // The loop's share: one datagram of the group, from whoever sent it, and the pause after a
    // pass over what was waiting.
    void datagram(int socket, const uint8_t *data, size_t size, uint32_t source) override;
    void between() override;

    int port_;
    DatagramLoop loop_;
    // Loop thread only: the pass under way owes a pause, and the datagrams it has taken.
    bool paced_ = false;
    int taken_ = 0;
};
