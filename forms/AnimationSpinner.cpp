/*
 * Paints a ring of twelve spokes whose darkest one moves on with each timer tick. The timer
 * advances the step and asks for a repaint, and painting derives every spoke's shade from that
 * step alone.
 */
#include "forms/AnimationSpinner.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorpel {

namespace {
// Twelve steps of 80 ms make one turn in 960 ms.
constexpr int kStepMs = 80;
} // namespace

AnimationSpinner::AnimationSpinner(QWidget* parent) : QWidget(parent)
{
    ticker_.setInterval(kStepMs);
    connect(&ticker_, &QTimer::timeout, this, &AnimationSpinner::advance);
}

void AnimationSpinner::start()
{
    // Starting a running QTimer again restarts its interval, so frequent calls would hold back the
    // next step.
    if (!ticker_.isActive())
        ticker_.start();
}

void AnimationSpinner::stop()
{
    ticker_.stop();
}

void AnimationSpinner::advance()
{
    step_ = (step_ + 1) % kSteps;
    update();
}

void AnimationSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2.0 - 2.0;
    const double inner = outer * 0.45;
    painter.translate(width() / 2.0, height() / 2.0);

    const QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSteps; ++i) {
        // The spoke at the current step is the darkest; the ones behind it fade out.
        const int age = (step_ - i + kSteps) % kSteps;
        QColor colour = base;
        // Opacity falls from 1.0 at age 0 to about 0.27 at age 11.
        colour.setAlphaF(static_cast<float>(1.0 - 0.8 * age / kSteps));
        QPen pen(colour, std::max(2.0, side / 14.0), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points up and the rest follow clockwise, since y grows downwards.
        const double angle = 2.0 * M_PI * i / kSteps;
        painter.drawLine(QPointF(inner * std::sin(angle), -inner * std::cos(angle)),
                         QPointF(outer * std::sin(angle), -outer * std::cos(angle)));
    }
}

} // namespace vorpel
