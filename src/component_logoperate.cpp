#include "component_logoperate.h"

#include "appresources.h"
#include "messagebox.h"
#include "playbacksession.h"
#include "userpointdata.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

const char kPlayIcon[] = ":/resource/playback/playCircle.png";
const char kPauseIcon[] = ":/resource/playback/pauseCircle.png";

QLabel *fixedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// Characters of a path the source label keeps however narrow the window.
constexpr int kLeastPathChars = 12;

// The path of the file played. A deep folder is longer than a laptop's window is wide: the
// label takes the room the rest of the toolbar leaves, never the other way round, and where the
// path is longer it shows its start and its file name with "..." between them. Its text and its
// tooltip stay the whole path.
class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().averageCharWidth() * kLeastPathChars, QLabel::sizeHint().height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
    }
};

// The progress slider. A click on its groove puts the handle under the pointer at once (not a
// page step towards it) and holds it there, so the user can drag on from where they clicked.
class ProgressSlider : public QSlider {
public:
    ProgressSlider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
            QSlider::mousePressEvent(event);
            return;
        }
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        if (handle.contains(event->pos())) {
            QSlider::mousePressEvent(event);
            return;
        }
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
        const int span = groove.width() - handle.width();
        const int at = event->pos().x() - groove.x() - handle.width() / 2;
        // Not held yet: the jump is an action of the slider of its own (SliderMove).
        const int target = QStyle::sliderValueFromPosition(minimum(), maximum(), at, span, opt.upsideDown);
        setSliderPosition(target);
        if (sliderPosition() != target)
            return; // refused (nothing to play): the handle is back, nothing to hold
        // The press goes on as a press on the handle, now under the pointer.
        initStyleOption(&opt);
        const QPoint grip = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this).center();
        QMouseEvent onHandle(event->type(), grip, mapTo(window(), grip), mapToGlobal(grip), event->button(),
                             event->buttons(), event->modifiers());
        QSlider::mousePressEvent(&onHandle);
    }
};

} // namespace

Component_LogOperate::Component_LogOperate(QWidget *parent) : QToolBar(parent)
{
    init_app_resources();
    if (objectName().isEmpty())
        setObjectName("Component_LogOperate");
    resize(323, 27);
    setWindowTitle(tr("Form"));

    connect(addAction(QIcon(":/resource/playback/first.png"), tr("first")), &QAction::triggered, this,
            &Component_LogOperate::sig_actionFirst);
    connect(addAction(QIcon(":/resource/playback/previous.png"), tr("previous")), &QAction::triggered, this,
            &Component_LogOperate::sig_actionPrevious);
    actionPlay_ = addAction(QIcon(kPlayIcon), tr("play"));
    connect(actionPlay_, &QAction::triggered, this, &Component_LogOperate::recv_actionPlayCircle);
    connect(addAction(QIcon(":/resource/playback/next.png"), tr("next")), &QAction::triggered, this,
            &Component_LogOperate::sig_actionNext);
    connect(addAction(QIcon(":/resource/playback/last.png"), tr("last")), &QAction::triggered, this,
            &Component_LogOperate::sig_actionLast);
    QAction *record = addAction(QIcon(":/resource/playback/videoCamera.png"), tr("videoCamera"));
    record->setCheckable(true);
    actionRecord_ = record;
    connect(record, &QAction::triggered, this, &Component_LogOperate::sig_actionVideoCamera);
    connect(addAction(QIcon(":/resource/playback/camera.png"), tr("camera")), &QAction::triggered, this,
            &Component_LogOperate::sig_actionCamera);
    addSeparator();

    QLabel *progress = fixedLabel(tr("progress"), this);
    addWidget(progress);
    slider_ = new ProgressSlider(Qt::Horizontal, this);
    slider_->setRange(0, 100);
    slider_->setToolTip(tr("playback progress value"));
    slider_->setAccessibleName(slider_->toolTip());
    slider_->setMaximumWidth(200);
    slider_->setStyleSheet(
        "QSlider::groove:horizontal {height: 8px; background: rgb(200, 200, 200); border-radius: 4px;}"
        "QSlider::handle:horizontal {width: 14px; background: rgb(207, 207, 207);"
        " border: 1px solid #5c5c5c; margin: -4px 0; border-radius: 8px;}"
        "QSlider::handle:horizontal:hover {width: 12px; border: 2px solid #5c5c5c;}");
    progress->setBuddy(slider_);
    connect(slider_, &QSlider::sliderMoved, this, &Component_LogOperate::recv_sliderMoved);
    // A click on the groove, the keys and the wheel move the handle without a drag: they seek as
    // a drag to the same place does, or the handle would show a place the playback is not at.
    // With nothing to play they do nothing, without a word: a wheel turned over the bar on its
    // way elsewhere, or an arrow key, would otherwise open a box per notch. A drag is deliberate
    // and still says why it cannot move.
    connect(slider_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction || slider_->isSliderDown())
            return;
        if (!hasPlayable()) {
            slider_->setValue(int(shownPercent_));
            return;
        }
        recv_sliderMoved(slider_->sliderPosition());
    });
    addWidget(slider_);
    // As wide as its widest text from the start: otherwise the play rate after it steps aside
    // under the user's hand at 10% and 100%, and the toolbar is laid out again on those ticks.
    lb_percent_ = fixedLabel("100%", this);
    lb_percent_->setMinimumWidth(lb_percent_->sizeHint().width());
    lb_percent_->setText("%0");
    addWidget(lb_percent_);
    addSeparator();

    QLabel *rate = fixedLabel(tr("play rate"), this);
    addWidget(rate);
    cb_rate_ = new QComboBox(this);
    cb_rate_->addItems({"1", "2", "5", "10", "20"});
    cb_rate_->setCurrentText("10");
    rate->setBuddy(cb_rate_);
    addWidget(cb_rate_);
    addSeparator();

    addWidget(fixedLabel(tr("play source path:"), this));
    lb_sourcepath_ = new PathLabel(this);
    lb_sourcepath_->setObjectName("lb_sourcepath");
    addWidget(lb_sourcepath_);
    addSeparator();
}

Component_LogOperate::~Component_LogOperate() = default;

void Component_LogOperate::setSession(PlaybackSession *session)
{
    session_ = session;
    connect(session, &PlaybackSession::progress, this, &Component_LogOperate::showProgress);
    connect(session, &PlaybackSession::ended, this, &Component_LogOperate::showEnd);
    connect(session, &PlaybackSession::runStateChanged, this, &Component_LogOperate::setPlayIcon);
    connect(session, &PlaybackSession::fileChanged, this, &Component_LogOperate::setSourcePath);
    // The rate counts from the next start of a run.
    session->setRate(cb_rate_->currentText().toInt());
    connect(cb_rate_, &QComboBox::currentTextChanged, session,
            [session](const QString &rate) { session->setRate(rate.toInt()); });
}

bool Component_LogOperate::isPlaying() const
{
    return session_->isRunning();
}

uint32_t Component_LogOperate::playIndex() const
{
    return session_->index();
}

const QTimer &Component_LogOperate::playTimer() const
{
    return session_->timer();
}

void Component_LogOperate::setPlayIcon(bool playing)
{
    actionPlay_->setIcon(QIcon(playing ? kPauseIcon : kPlayIcon));
}

void Component_LogOperate::showPercent(uint32_t percent)
{
    lb_percent_->setText(QString("%1%").arg(percent));
    shownPercent_ = percent;
}

void Component_LogOperate::showProgress(uint32_t index, uint32_t count)
{
    const uint32_t p = count > 1 ? uint32_t(uint64_t(std::min(index, count - 1)) * 100 / (count - 1)) : 0;
    slider_->setValue(int(p));
    showPercent(p);
}

void Component_LogOperate::showEnd()
{
    showPercent(100);
    slider_->setValue(100);
    emit sig_data(MSG_LOG, tr("Playback is end!").toLocal8Bit());
}

void Component_LogOperate::setPlayState(bool run)
{
    session_->setRunning(run);
}

void Component_LogOperate::recv_timeout()
{
    session_->tick();
}

bool Component_LogOperate::hasPlayable() const
{
    return session_->frameCount() != 0 && !lb_sourcepath_->text().isEmpty();
}

bool Component_LogOperate::canPlay()
{
    if (session_->frameCount() == 0) {
        show_warning(this, tr("error"), tr("No data can be playeback!"));
        return false;
    }
    if (lb_sourcepath_->text().isEmpty()) {
        show_warning(this, tr("error"), tr("Not available Valid data sources can be playeback!"));
        return false;
    }
    return true;
}

void Component_LogOperate::recv_actionPlayCircle(bool)
{
    if (!session_->isLive() && !canPlay())
        return;
    const bool run = !session_->isRunning();
    session_->setRunning(run);
    emit sig_actionPlayCircle(run);
}

void Component_LogOperate::recv_sliderMoved(int postion)
{
    if (!hasPlayable()) {
        // Nothing to move to: the handle goes back to what the label shows, and the drag ends
        // here, before the box takes the pointer. Still held, the way back would be a move of
        // the drag of its own, and a second box.
        slider_->setSliderDown(false);
        slider_->setValue(int(shownPercent_));
        canPlay();
        return;
    }
    showPercent(uint32_t(postion));
    session_->seek(postion);
}

void Component_LogOperate::setPlayIndex(uint32_t index)
{
    session_->setIndex(index);
}

void Component_LogOperate::resetPlay()
{
    session_->stop();
}

void Component_LogOperate::setSourcePath(QString path)
{
    lb_sourcepath_->setText(path);
    lb_sourcepath_->setToolTip(path);
}
