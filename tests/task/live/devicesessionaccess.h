#pragma once
// Reaches a device session's state in tests: its notes, what its Raxo reply reader counts, its
// receiver as its family's class, and a receiver of the test's own made the session's.

#include "devicesession.h"
#include "raxoreplyreader.h"
#include "recvboxdataproc.h"
#include "recvdataproc.h"
#include "recvdataproc2.h"
#include "recvdataproc3.h"

#include <QVector>

#include <initializer_list>
#include <utility>

// The session's notes as the tests read and set them: by their texts, with the kind of answer
// that confirms each (DeviceAnswer) and keyed where a test says so.
struct NotesRef {
    QVector<PendingCommand> &v;
    // Notes no answer confirms, for a test that only counts or clears them.
    NotesRef &operator=(std::initializer_list<QString> texts)
    {
        v.clear();
        for (const QString &t : texts)
            v.append({t, -1, ANSWER_NONE});
        return *this;
    }
    // Notes, each with the answer that confirms it.
    NotesRef &operator=(std::initializer_list<std::pair<QString, int>> notes)
    {
        v.clear();
        for (const auto &n : notes)
            v.append({n.first, -1, n.second});
        return *this;
    }
    void append(const QString &note, int key, int answer) { v.append({note, key, answer}); }
    bool isEmpty() const { return v.isEmpty(); }
    int size() const { return v.size(); }
    void clear() { v.clear(); }
    QVector<QString> texts() const
    {
        QVector<QString> out;
        for (const PendingCommand &c : v)
            out.append(c.note);
        return out;
    }
    bool operator==(const QVector<QString> &o) const { return texts() == o; }
};

struct DeviceSessionTestAccess {
    explicit DeviceSessionTestAccess(DeviceSession &s) : s(s) {}
    DeviceSession &s;

    NotesRef notes() { return NotesRef{s.notes_}; }
    // The Raxo family's algorithm queries not answered yet (its reply reader counts them).
    int algQueriesAsked() const
    {
        const auto *raxo = dynamic_cast<const RaxoReplyReader *>(s.readerOf(LIDAR_RAXO_S));
        return raxo != nullptr ? raxo->algQueriesAsked() : 0;
    }
    // Makes `r` (not started by the session) the running session's receiver, of `model`.
    void setReceiver(SensorReceiver *r, uint8_t model)
    {
        s.receiver_ = r;
        s.model_ = model;
    }
    QPointer<SensorReceiver> &receiver() { return s.receiver_; }
    RecvDataProc *fenkReceiver() { return qobject_cast<RecvDataProc *>(s.receiver_.data()); }
    RecvDataProc2 *raxoReceiver() { return qobject_cast<RecvDataProc2 *>(s.receiver_.data()); }
    RecvDataProc3 *vimoReceiver() { return qobject_cast<RecvDataProc3 *>(s.receiver_.data()); }
    RecvBoxDataProc *boxReceiver() { return qobject_cast<RecvBoxDataProc *>(s.receiver_.data()); }
};
