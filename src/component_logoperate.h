#pragma once
// The playback toolbar: first, previous, play/pause, next and last over the frames of the file
// played, the record and snapshot actions, a progress slider with its percentage, the play rate
// and the source being played. The playback session (playbacksession.h) holds the frames, the
// index, the run and its timer; the toolbar shows where it stands and hands it the user's moves.
// The main window hears the frame to draw from the session itself (PlaybackSession::frameShown).
// Live sessions use the play action as the pause switch of the display.

#include <QByteArray>
#include <QString>
#include <QToolBar>

#include <cstdint>

class PlaybackSession;
class QAction;
class QComboBox;
class QLabel;
class QSlider;
class QTimer;

class Component_LogOperate : public QToolBar {
    Q_OBJECT

public:
    explicit Component_LogOperate(QWidget *parent = nullptr);
    ~Component_LogOperate() override;

    // The session the toolbar shows and steers; set once, before the toolbar is used.
    void setSession(PlaybackSession *session);
    PlaybackSession *session() const { return session_; }

    // Starts (timer interval 1000 / rate ms, from frame 0 when at the end) or stops playing.
    void setPlayState(bool run);
    // Moves to frame `index`; at or past the last frame the run ends.
    void setPlayIndex(uint32_t index);
    // Back to the idle state: no frames, index 0, not playing, not live.
    void resetPlay();
    void setSourcePath(QString path);

    bool isPlaying() const;
    uint32_t playIndex() const;
    const QTimer &playTimer() const;
    // The checkable record action: the window unchecks it when a recording cannot start.
    QAction *recordAction() const { return actionRecord_; }

signals:
    void sig_actionFirst(bool flag);
    void sig_actionPrevious(bool flag);
    void sig_actionPlayCircle(bool flag);
    void sig_actionNext(bool flag);
    void sig_actionLast(bool flag);
    void sig_actionVideoCamera(bool flag);
    void sig_actionCamera(bool flag);
    void sig_sliderMoved(int postion);
    void sig_editingFinished();
    void sig_data(int type, QByteArray info);

public slots:
    void recv_sliderMoved(int postion);
    void recv_actionPlayCircle(bool flag);
    void recv_timeout();

private:
    // False, after the warning, when there is nothing to play.
    bool canPlay();
    // The same question without the warning.
    bool hasPlayable() const;
    void showPercent(uint32_t percent);
    void setPlayIcon(bool playing);
    // The session's position: frame `index` of `count` on the slider and the label.
    void showProgress(uint32_t index, uint32_t count);
    void showEnd();

    PlaybackSession *session_ = nullptr;
    QAction *actionPlay_ = nullptr;
    QAction *actionRecord_ = nullptr;
    QLabel *lb_percent_ = nullptr;
    QSlider *slider_ = nullptr;
    QComboBox *cb_rate_ = nullptr;
    QLabel *lb_sourcepath_ = nullptr;
    // The percentage the label shows.
    uint32_t shownPercent_ = 0;
};
