#pragma once
// The find-folder animation of the scan window: a small painted spinner. It only turns while
// the event loop runs, which is why the scan's pauses wait in a local event loop.
#include <QTimer>
#include <QWidget>

namespace vorpel {

class AnimationSpinner : public QWidget {
    Q_OBJECT
public:
    explicit AnimationSpinner(QWidget* parent = nullptr);

    void start(); // turning; calling it again while it turns changes nothing
    void stop();  // stands still on its current step
    bool isActive() const { return ticker_.isActive(); }
    int step() const { return step_; }

    static constexpr int kSteps = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();

    QTimer ticker_;
    int step_ = 0;
};

} // namespace vorpel
