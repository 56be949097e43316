// maindialogBase: the main window form, in the shape the form designer produces. The constructor
// builds the widget tree (two raised panels and a text view), its layouts, the four button icons
// and the connections; the six slots are virtual placeholders that the behaviour class overrides.
#pragma once

#include <QDialog>

class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLCDNumber;
class QPushButton;
class QSlider;
class QTextBrowser;
class QVBoxLayout;

class maindialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit maindialogBase(QWidget *parent = nullptr, const char *name = nullptr,
        bool modal = false, Qt::WindowFlags fl = {});
    ~maindialogBase() override;

    QFrame *Frame8;
    QLabel *lblTitre;
    QLabel *lblTime;
    QPushButton *btnUpdateInfo;
    QFrame *Frame9;
    QPushButton *btnPrevious;
    QPushButton *btnNext;
    QPushButton *btnStop;
    QPushButton *btnPlay;
    QSlider *Slider2;
    QLCDNumber *LCDNumber4;
    QTextBrowser *TxtEeprom;

public slots:
    virtual void previous_click();
    virtual void next_click();
    virtual void stop_click();
    virtual void play_click();
    virtual void updateInfo_click();
    virtual void volume_changed(int);

protected:
    QVBoxLayout *maindialogBaseLayout;
    QVBoxLayout *Frame8Layout;
    QVBoxLayout *Frame9Layout;
    QHBoxLayout *buttonsLayout;
    QHBoxLayout *volumeLayout;

    bool event(QEvent *e) override;
};
