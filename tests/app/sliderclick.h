#pragma once
// Where on a horizontal slider the pointer must be for the handle's centre to stand at a value:
// the slider's own style says where its groove and its handle are.

#include <QPoint>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

inline QPoint slider_point_for(const QSlider *s, int value)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    opt.upsideDown = s->invertedAppearance() != (opt.direction == Qt::RightToLeft);
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    opt.state |= QStyle::State_Horizontal;
    const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s);
    const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
    const int span = groove.width() - handle.width();
    return QPoint(groove.x() + handle.width() / 2
                      + QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), value, span, opt.upsideDown),
                  s->height() / 2);
}
