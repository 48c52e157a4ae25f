/*
 * Collects everything a RecvDataProc2 emits into plain vectors so a test can count and inspect
 * what the receiver posted. collect wires each signal to a lambda that appends to a RaxoPosted,
 * through a context object whose thread decides how each signal is delivered. feed hands a whole
 * datagram to the data entry point. Call collect before feeding, or the signals emitted in between
 * are not recorded.
 */
#pragma once
// What the Raxo receiver posted, collected on the test's thread.

#include "fakeraxo.h"
#include "receiverprobe.h"
#include "recvdataproc2.h"

#include <QObject>

#include <utility>
#include <vector>

struct RaxoPosted : PostedLog {
    std::vector<std::vector<UserPointData>> frames2D;
    std::vector<float> heights;
    std::vector<QString> models;
    std::vector<QByteArray> debug;
    std::vector<zones> zoneTables;

    size_t total() const
    {
        // bindFailures is not part of this sum, so a bind failure alone leaves total at zero.
        return data.size() + frames.size() + frames2D.size() + heights.size() + models.size() + debug.size()
               + zoneTables.size();
    }
    // Assigning a freshly constructed object empties every vector, including those inherited from
    // PostedLog.
    void clear() { *this = RaxoPosted(); }
};

// Connects every signal of the receiver to the collector through `context`: queued when the
// receiver's loop emits, direct when the test calls an entry point itself.
inline void collect(RecvDataProc2 *rx, QObject *context, RaxoPosted *p)
{
    // Registering these types lets queued connections carry zones and point vectors between
    // threads.
    register_point_meta_types();
    register_zone_meta_types();
    // Each lambda keeps only the raw pointer p, so the RaxoPosted must stay alive for as long as
    // rx can emit into context.
    QObject::connect(rx, &RecvDataProc2::sig_zoneData, context, [p](zones z) { p->zoneTables.push_back(z); });
    QObject::connect(rx, &RecvDataProc2::sig_data, context, [p](int t, QByteArray b) { p->data.emplace_back(t, b); });
    // The trailing int of both frame signals is dropped; only the points are kept.
    QObject::connect(rx, &RecvDataProc2::sig_framedata, context,
                     [p](std::vector<UserPointData> f, int) { p->frames.push_back(f); });
    QObject::connect(rx, &RecvDataProc2::sig_framedata_2D, context,
                     [p](std::vector<UserPointData> f, int) { p->frames2D.push_back(f); });
    QObject::connect(rx, &RecvDataProc2::sig_compensate, context, [p](float h) { p->heights.push_back(h); });
    QObject::connect(rx, &RecvDataProc2::sig_modelData, context, [p](QString path) { p->models.push_back(path); });
    QObject::connect(rx, &RecvDataProc2::sig_debug_show, context, [p](QByteArray b) { p->debug.push_back(b); });
    QObject::connect(rx, &RecvDataProc2::sig_bindFailed, context,
                     [p](QString text) { p->bindFailures.push_back(text); });
}

inline void feed(RecvDataProc2 &rx, const std::vector<uint8_t> &datagram)
{
    // The vector's buffer and size form the (pointer, length) pair; an empty vector passes length
    // 0.
    rx.processDataDatagram(datagram.data(), datagram.size());
}
