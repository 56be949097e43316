// Builds the main window form: widgets, layouts, icons and connections, in the designer's order.
// The slots only say that they are not implemented; maindialogImpl gives them their behaviour.
#include "maindialogBase.h"

#include "maindialogIcons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// Looks text up under the form's class name. The helpers here are free functions without a tr() of
// their own, so the context is passed explicitly.
QString trForm(const char *text)
{
    return QCoreApplication::translate("maindialogBase", text);
}

void setRaisedPanel(QFrame *frame)
{
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
}

// Applies one margin to all four sides. The outer and panel layouts use 11; the two rows nested in
// a panel use 0, so that the panel's margin is not added twice.
void setSpacingAndMargin(QBoxLayout *layout, int spacing, int margin)
{
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
}

// The parent owns the button; the caller keeps the returned pointer in a member and still has to
// add it to a layout. The name becomes the object name, by which findChild() or a style sheet can
// find it.
QPushButton *iconButton(QWidget *parent, const char *name, const QPixmap &pixmap)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(trForm(""));
    button->setIcon(QIcon(pixmap));
    return button;
}
} // namespace

// Works from the outside in: each panel is made first, then its layout, then its widgets, which
// take the panel as parent. Order of addWidget() calls decides the order on screen.
maindialogBase::maindialogBase(QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // QDialog's constructor takes no modal argument, so the flag is applied separately.
    setModal(modal);
    // Temporaries for the icons, released when the constructor ends; each button keeps a copy.
    const QPixmap image0(maindialogIcons::previous_data);
    const QPixmap image1(maindialogIcons::next_data);
    const QPixmap image2(maindialogIcons::stop_data);
    const QPixmap image3(maindialogIcons::playPause_data);

    // A null name falls back to the class name, so the dialog has an object name either way.
    setObjectName(QString::fromLatin1(name ? name : "maindialogBase"));
    resize(546, 302);
    setWindowTitle(trForm("Form3"));

    // Passing the dialog as parent installs this as its top-level layout, which then resizes the
    // two panels and the text view with the window.
    maindialogBaseLayout = new QVBoxLayout(this);
    setSpacingAndMargin(maindialogBaseLayout, 6, 11);

    Frame8 = new QFrame(this);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    setRaisedPanel(Frame8);
    Frame8Layout = new QVBoxLayout(Frame8);
    setSpacingAndMargin(Frame8Layout, 6, 11);

    lblTitre = new QLabel(Frame8);
    lblTitre->setObjectName(QStringLiteral("lblTitre"));
    QFont lblTitre_font(lblTitre->font());
    lblTitre->setFont(lblTitre_font);
    lblTitre->setText(trForm("Titre"));
    Frame8Layout->addWidget(lblTitre);

    lblTime = new QLabel(Frame8);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setText(trForm("Time"));
    Frame8Layout->addWidget(lblTime);

    btnUpdateInfo = new QPushButton(Frame8);
    btnUpdateInfo->setObjectName(QStringLiteral("btnUpdateInfo"));
    btnUpdateInfo->setText(trForm("Update Info"));
    Frame8Layout->addWidget(btnUpdateInfo);
    maindialogBaseLayout->addWidget(Frame8);

    Frame9 = new QFrame(this);
    Frame9->setObjectName(QStringLiteral("Frame9"));
    setRaisedPanel(Frame9);
    Frame9Layout = new QVBoxLayout(Frame9);
    setSpacingAndMargin(Frame9Layout, 6, 11);

    // Made without a parent, because it is a row inside the panel and not the panel's own layout.
    // addLayout() below hands it to Frame9Layout, which then owns it.
    buttonsLayout = new QHBoxLayout();
    setSpacingAndMargin(buttonsLayout, 6, 0);
    btnPrevious = iconButton(Frame9, "btnPrevious", image0);
    buttonsLayout->addWidget(btnPrevious);
    btnNext = iconButton(Frame9, "btnNext", image1);
    buttonsLayout->addWidget(btnNext);
    btnStop = iconButton(Frame9, "btnStop", image2);
    buttonsLayout->addWidget(btnStop);
    btnPlay = iconButton(Frame9, "btnPlay", image3);
    buttonsLayout->addWidget(btnPlay);
    Frame9Layout->addLayout(buttonsLayout);

    volumeLayout = new QHBoxLayout();
    setSpacingAndMargin(volumeLayout, 6, 0);
    Slider2 = new QSlider(Frame9);
    Slider2->setObjectName(QStringLiteral("Slider2"));
    // Set before the value: a slider's maximum starts at 99, and setValue(127) would be cut to
    // that. With the default minimum of 0, the range is 0 to 255.
    Slider2->setMaximum(255);
    Slider2->setSingleStep(8);
    // A page step of 32 crosses the range in eight steps, and a single step is a quarter of a
    // page.
    Slider2->setPageStep(32);
    Slider2->setValue(127);
    // A QSlider made with a parent alone is vertical, so the direction has to be set for this row.
    Slider2->setOrientation(Qt::Horizontal);
    volumeLayout->addWidget(Slider2);
    LCDNumber4 = new QLCDNumber(Frame9);
    LCDNumber4->setObjectName(QStringLiteral("LCDNumber4"));
    LCDNumber4->setSegmentStyle(QLCDNumber::Flat);
    volumeLayout->addWidget(LCDNumber4);
    Frame9Layout->addLayout(volumeLayout);
    maindialogBaseLayout->addWidget(Frame9);

    TxtEeprom = new QTextBrowser(this);
    TxtEeprom->setObjectName(QStringLiteral("TxtEeprom"));
    maindialogBaseLayout->addWidget(TxtEeprom);

    // Made last, so the slider's start value reaches neither the readout nor volume_changed.
    connect(btnPlay, &QPushButton::clicked, this, &maindialogBase::play_click);
    // display() has several overloads, and qOverload picks the int one that matches valueChanged.
    // This connection precedes the one to volume_changed, so the readout already shows the new
    // value when that slot runs.
    connect(Slider2, &QSlider::valueChanged, LCDNumber4, qOverload<int>(&QLCDNumber::display));
    connect(Slider2, &QSlider::valueChanged, this, &maindialogBase::volume_changed);
    connect(btnUpdateInfo, &QPushButton::clicked, this, &maindialogBase::updateInfo_click);
    connect(btnPrevious, &QPushButton::clicked, this, &maindialogBase::previous_click);
    connect(btnNext, &QPushButton::clicked, this, &maindialogBase::next_click);
    connect(btnStop, &QPushButton::clicked, this, &maindialogBase::stop_click);
}

// The widgets and layouts go with the dialog.
maindialogBase::~maindialogBase() = default;

// An application font change would leave the label's own font behind; give it its font again.
bool maindialogBase::event(QEvent *e)
{
    // The base class handles the event first, and its result is returned unchanged, so the font
    // step below does not alter how the event counts as handled.
    const bool ret = QDialog::event(e);
    if (e->type() == QEvent::ApplicationFontChange) {
        QFont lblTitre_font(lblTitre->font());
        lblTitre->setFont(lblTitre_font);
    }
    return ret;
}

// This body and the five below run when a derived class does not override the slot; they log a
// warning and change nothing.
void maindialogBase::previous_click()
{
    qWarning("maindialogBase::previous_click(): Not implemented yet!");
}

void maindialogBase::next_click()
{
    qWarning("maindialogBase::next_click(): Not implemented yet!");
}

void maindialogBase::stop_click()
{
    qWarning("maindialogBase::stop_click(): Not implemented yet!");
}

void maindialogBase::play_click()
{
    qWarning("maindialogBase::play_click(): Not implemented yet!");
}

void maindialogBase::updateInfo_click()
{
    qWarning("maindialogBase::updateInfo_click(): Not implemented yet!");
}

// Receives the slider's new value, 0 to 255, for each change, whether it comes from the user or
// from setValue() in code. Setting the value the slider already has does not call it.
void maindialogBase::volume_changed(int)
{
    qWarning("maindialogBase::volume_changed(int): Not implemented yet!");
}
