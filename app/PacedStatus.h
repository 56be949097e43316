// PacedStatus: shows the worker's status line in its label without redrawing it every cycle. The
// line's position ("Pos=1:05.30") changes with every cycle; a line that differs from the one shown
// in its position only is shown at most once a second (the latest one, when the second is up),
// while any other change (a key's ir=, the figures, the track) is shown at once.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

// How often at most a line that changed only in its position is shown.
constexpr int StatusPositionEveryMs = 1000;

// Whether two status lines differ, and only in their "Pos=" field.
bool onlyPositionDiffers(const QString &shown, const QString &next);

class PacedStatus : public QObject
{
public:
    // Shows its lines in label; the label owns this object.
    explicit PacedStatus(QLabel *label);

    void setText(const QString &text);

private:
    void show(const QString &text);

    QLabel *m_label;
    QElapsedTimer m_sinceShown;
    QString m_waiting; // the latest line held back, shown when the timer fires
    QTimer m_timer;
};
