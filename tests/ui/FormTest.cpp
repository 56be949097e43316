// Tests of the main window form: its widget tree and layouts, the slider settings, the quiet
// start, the placeholder slots, the application-font-change handling, the translation context
// and the button icons.
#include "MessageCapture.h"
#include "maindialogBase.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <QTranslator>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The widget or nested layout at each position of a layout, as object names ("layout" for a
// nested one, which has none).
QStringList layoutItems(QLayout *layout)
{
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // A spacer item is neither a widget nor a layout, so it adds no entry here; the list can
        // then be shorter than count().
        if (item->widget())
            items << item->widget()->objectName();
        else if (item->layout())
            items << QStringLiteral("layout");
    }
    return items;
}

// One expected widget: its object name, the class its meta-object reports and the object name of
// its parent.
struct WidgetRow
{
    const char *name;
    const char *className;
    const char *parentName;
};

// Goes through two parallel lists: rows holds the expected texts and members the form's pointers,
// paired by index. A widget added to the form needs an entry at the same position in both.
TEST(MaindialogBaseForm, WidgetsHaveTheirNamesTypesAndParents)
{
    maindialogBase form;
    EXPECT_EQ(form.objectName(), "maindialogBase");
    EXPECT_STREQ(form.metaObject()->className(), "maindialogBase");
    EXPECT_STREQ(form.metaObject()->superClass()->className(), "QDialog");
    EXPECT_EQ(form.windowTitle(), "Form3");
    EXPECT_EQ(form.size(), QSize(546, 302));
    EXPECT_FALSE(form.isModal());

    const std::vector<WidgetRow> rows = {
        { "Frame8", "QFrame", "maindialogBase" },
        { "lblTitre", "QLabel", "Frame8" },
        { "lblTime", "QLabel", "Frame8" },
        { "btnUpdateInfo", "QPushButton", "Frame8" },
        { "Frame9", "QFrame", "maindialogBase" },
        { "btnPrevious", "QPushButton", "Frame9" },
        { "btnNext", "QPushButton", "Frame9" },
        { "btnStop", "QPushButton", "Frame9" },
        { "btnPlay", "QPushButton", "Frame9" },
        { "Slider2", "QSlider", "Frame9" },
        { "LCDNumber4", "QLCDNumber", "Frame9" },
        { "TxtEeprom", "QTextBrowser", "maindialogBase" },
    };
    const QWidget *members[] = { form.Frame8, form.lblTitre, form.lblTime, form.btnUpdateInfo,
        form.Frame9, form.btnPrevious, form.btnNext, form.btnStop, form.btnPlay, form.Slider2,
        form.LCDNumber4, form.TxtEeprom };
    // An assertion rather than an expectation, because the loop indexes members by the size of
    // rows and would read past the end of a shorter array.
    ASSERT_EQ(rows.size(), std::size(members));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Must stop the test on null, since the checks that follow dereference the pointer.
        ASSERT_NE(members[i], nullptr);
        EXPECT_EQ(members[i]->objectName(), rows[i].name);
        // The meta-object gives the class of the object really created, not the declared type of
        // the member.
        EXPECT_STREQ(members[i]->metaObject()->className(), rows[i].className);
        EXPECT_EQ(members[i]->parent()->objectName(), rows[i].parentName);
    }

    // frameStyle() combines the frame's shape and its shadow in one number, so a single comparison
    // covers both.
    EXPECT_EQ(form.Frame8->frameStyle(), 0x26);
    EXPECT_EQ(form.Frame9->frameStyle(), 0x26);
    EXPECT_EQ(form.lblTitre->text(), "Titre");
    EXPECT_EQ(form.lblTime->text(), "Time");
    EXPECT_EQ(form.btnUpdateInfo->text(), "Update Info");
    // These four carry icons instead of text; ButtonsCarryTheirDrawnIcons checks the pictures.
    for (QPushButton *b : { form.btnPrevious, form.btnNext, form.btnStop, form.btnPlay })
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    EXPECT_TRUE(form.TxtEeprom->isReadOnly());
    EXPECT_TRUE(form.TxtEeprom->toPlainText().isEmpty());
    EXPECT_EQ(form.LCDNumber4->segmentStyle(), QLCDNumber::Flat);
}

// The counterpart of the default construction above: a name that is passed in replaces
// "maindialogBase", and true as the third argument makes the dialog modal.
TEST(MaindialogBaseForm, KeepsTheNameItIsGiven)
{
    maindialogBase named(nullptr, "mainWindow", true);
    EXPECT_EQ(named.objectName(), "mainWindow");
    EXPECT_TRUE(named.isModal());
}

// Reaches the form's protected layout members for inspection.
class InspectedForm : public maindialogBase
{
public:
    using maindialogBase::buttonsLayout;
    using maindialogBase::event;
    using maindialogBase::Frame8Layout;
    using maindialogBase::Frame9Layout;
    using maindialogBase::maindialogBaseLayout;
    using maindialogBase::volumeLayout;
};

// The baseline for EventReturnsWhatTheDialogReturns. QDialog::event is protected, so a subclass
// has to make it public before a test can call it directly.
class PlainDialog : public QDialog
{
public:
    using QDialog::event;
};

TEST(MaindialogBaseForm, LayoutsNestInOrderWithTheirSpacingAndMargins)
{
    InspectedForm form;
    // Compares pointers to show that each layout is really installed on its widget, not merely
    // created.
    EXPECT_EQ(form.layout(), form.maindialogBaseLayout);
    EXPECT_EQ(form.Frame8->layout(), form.Frame8Layout);
    EXPECT_EQ(form.Frame9->layout(), form.Frame9Layout);

    EXPECT_EQ(
        layoutItems(form.maindialogBaseLayout), QStringList({ "Frame8", "Frame9", "TxtEeprom" }));
    EXPECT_EQ(
        layoutItems(form.Frame8Layout), QStringList({ "lblTitre", "lblTime", "btnUpdateInfo" }));
    // Has to hold before the next two lines, since itemAt() returns null for a position that does
    // not exist.
    ASSERT_EQ(form.Frame9Layout->count(), 2);
    // Compared by pointer, because layoutItems() would write "layout" for both nested layouts and
    // could not tell their order.
    EXPECT_EQ(form.Frame9Layout->itemAt(0)->layout(), form.buttonsLayout);
    EXPECT_EQ(form.Frame9Layout->itemAt(1)->layout(), form.volumeLayout);
    EXPECT_EQ(layoutItems(form.buttonsLayout),
        QStringList({ "btnPrevious", "btnNext", "btnStop", "btnPlay" }));
    EXPECT_EQ(layoutItems(form.volumeLayout), QStringList({ "Slider2", "LCDNumber4" }));

    // The margin stands for all four sides. The two rows nested in Frame9Layout have margin 0, so
    // that only the 11 of Frame9Layout surrounds them.
    struct
    {
        QBoxLayout *layout;
        int spacing;
        int margin;
    } const settings[] = { { form.maindialogBaseLayout, 6, 11 }, { form.Frame8Layout, 6, 11 },
        { form.Frame9Layout, 6, 11 }, { form.buttonsLayout, 6, 0 }, { form.volumeLayout, 6, 0 } };
    for (const auto &s : settings) {
        EXPECT_EQ(s.layout->spacing(), s.spacing);
        EXPECT_EQ(s.layout->contentsMargins(), QMargins(s.margin, s.margin, s.margin, s.margin));
        EXPECT_TRUE(s.layout->objectName().isEmpty());
        // No item may have a stretch factor or an alignment of its own; either would change how
        // the space is shared out when the window is resized.
        for (int i = 0; i < s.layout->count(); ++i) {
            EXPECT_EQ(s.layout->stretch(i), 0);
            EXPECT_EQ(s.layout->itemAt(i)->alignment(), Qt::Alignment());
        }
    }
    // dynamic_cast gives null for any other class, so these lines check the direction: vertical
    // for the form, horizontal for the two rows inside Frame9.
    EXPECT_NE(dynamic_cast<QVBoxLayout *>(form.maindialogBaseLayout), nullptr);
    EXPECT_NE(dynamic_cast<QHBoxLayout *>(form.buttonsLayout), nullptr);
    EXPECT_NE(dynamic_cast<QHBoxLayout *>(form.volumeLayout), nullptr);
}

// Pins signatures and order as the meta-object lists them. Adding, renaming or moving a slot
// changes the list, and so does a signal or invokable method, which also fails the type check.
TEST(MaindialogBaseForm, SlotTableListsTheSixPublicSlotsInOrder)
{
    const QMetaObject *mo = &maindialogBase::staticMetaObject;
    QStringList slotNames;
    // methodOffset() is the index of the first method the class itself declares, so the slots
    // inherited from QDialog and its bases stay out of the list.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        EXPECT_EQ(m.methodType(), QMetaMethod::Slot);
        EXPECT_EQ(m.access(), QMetaMethod::Public);
        slotNames << QString::fromLatin1(m.methodSignature());
    }
    EXPECT_EQ(slotNames,
        QStringList({ "previous_click()", "next_click()", "stop_click()", "play_click()",
            "updateInfo_click()", "volume_changed(int)" }));
}

TEST(MaindialogBaseForm, StartsQuietWithTheSliderAt127)
{
    // Must exist before the form, so that a warning printed during construction is caught too.
    MessageCapture capture;
    maindialogBase form;
    EXPECT_EQ(form.Slider2->minimum(), 0);
    EXPECT_EQ(form.Slider2->maximum(), 255);
    EXPECT_EQ(form.Slider2->singleStep(), 8);
    EXPECT_EQ(form.Slider2->pageStep(), 32);
    EXPECT_EQ(form.Slider2->value(), 127);
    EXPECT_EQ(form.Slider2->orientation(), Qt::Horizontal);
    // The connections come after the slider's value, so the readout never saw 127.
    EXPECT_EQ(form.LCDNumber4->intValue(), 0);
    // Had the slider's value been set after the connections, volume_changed(int) would have
    // printed its placeholder here.
    EXPECT_TRUE(capture.warnings.isEmpty()) << capture.warnings.join('\n').toStdString();
}

// A starting value, the action applied to it and the value that must result. Results are held
// within the slider's range of 0 to 255: 127 + 8 gives 135, but 250 + 8 = 258 stops at 255, 240 +
// 32 = 272 stops at 255, and 3 - 8 = -5 stops at 0.
struct SliderRow
{
    int from;
    QAbstractSlider::SliderAction action;
    int expected;
};

TEST(MaindialogBaseForm, SliderStepsReachReadoutAndSlotOncePerChange)
{
    // In each row the expected value differs from the starting one, because valueChanged is
    // emitted only for a real change and the test counts on one warning per row.
    const SliderRow rows[] = {
        { 127, QAbstractSlider::SliderSingleStepAdd, 135 },
        { 127, QAbstractSlider::SliderSingleStepSub, 119 },
        { 127, QAbstractSlider::SliderPageStepAdd, 159 },
        { 127, QAbstractSlider::SliderPageStepSub, 95 },
        { 250, QAbstractSlider::SliderSingleStepAdd, 255 },
        { 240, QAbstractSlider::SliderPageStepAdd, 255 },
        { 3, QAbstractSlider::SliderSingleStepSub, 0 },
        { 127, QAbstractSlider::SliderToMaximum, 255 },
        { 127, QAbstractSlider::SliderToMinimum, 0 },
    };
    for (const SliderRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " action " << row.action);
        maindialogBase form;
        {
            // Moving the slider to its starting value already prints a warning when that value is
            // not 127. It lands in this separate capture, which ends with the block. Captures
            // share one static pointer that the ending one sets to null, so they are kept from
            // overlapping.
            MessageCapture setUp;
            form.Slider2->setValue(row.from);
        }
        MessageCapture capture;
        // Takes the same path as a key press or a click in the groove: the step is applied,
        // limited to the range, and valueChanged emitted before the call returns.
        form.Slider2->triggerAction(row.action);
        EXPECT_EQ(form.Slider2->value(), row.expected);
        EXPECT_EQ(form.LCDNumber4->intValue(), row.expected);
        // The list must hold exactly one entry; a slot connected twice would print the text twice.
        EXPECT_EQ(capture.warnings,
            QStringList({ "maindialogBase::volume_changed(int): Not implemented yet!" }));
    }
}

TEST(MaindialogBaseForm, ButtonsPrintTheirSlotsPlaceholder)
{
    maindialogBase form;
    const std::pair<QPushButton *, const char *> rows[] = {
        { form.btnPrevious, "maindialogBase::previous_click(): Not implemented yet!" },
        { form.btnNext, "maindialogBase::next_click(): Not implemented yet!" },
        { form.btnStop, "maindialogBase::stop_click(): Not implemented yet!" },
        { form.btnPlay, "maindialogBase::play_click(): Not implemented yet!" },
        { form.btnUpdateInfo, "maindialogBase::updateInfo_click(): Not implemented yet!" },
    };
    // A new capture for each button, so that every list holds the output of one click only.
    // click() runs the connected slot before it returns, so no event loop is needed.
    for (const auto &[button, text] : rows) {
        MessageCapture capture;
        button->click();
        EXPECT_EQ(capture.warnings, QStringList({ QString::fromLatin1(text) }));
        // 127 and 0 are the values the form starts with: a button must move neither the slider nor
        // the readout.
        EXPECT_EQ(form.Slider2->value(), 127);
        EXPECT_EQ(form.LCDNumber4->intValue(), 0);
    }
}

// Compares with a plain QDialog instead of fixed results, so the test stays right whatever QDialog
// answers for a type. ApplicationFontChange is in the list because the form's own handling of it
// must not alter the result.
TEST(MaindialogBaseForm, EventReturnsWhatTheDialogReturns)
{
    const QEvent::Type types[] = { QEvent::ApplicationFontChange, QEvent::User, QEvent::Timer };
    for (QEvent::Type type : types) {
        SCOPED_TRACE(type);
        PlainDialog plain;
        // Each dialog gets its own event object, so that nothing the first one does to the event,
        // such as accepting it, carries over to the second.
        QEvent plainEvent(type);
        InspectedForm form;
        QEvent event(type);
        EXPECT_EQ(form.event(&event), plain.event(&plainEvent));
    }
}

TEST(MaindialogBaseForm, TitleFollowsAnApplicationFontChange)
{
    InspectedForm form;
    const QFont before = QApplication::font();
    QFont bigger = before;
    // The new size must differ from the old one, or the check would pass without any change
    // reaching the label.
    bigger.setPointSize(before.pointSize() + 7);
    bigger.setItalic(true);
    QApplication::setFont(bigger);
    // No event loop runs in this test, so change events still waiting in the queue are delivered
    // here, before the label's font is read.
    QCoreApplication::sendPostedEvents();
    // The label holds a copy of its current font, which is now the application's new one.
    const QFont after = form.lblTitre->font();
    // The font belongs to the whole application, which all tests of the process share, so it is
    // put back before anything is checked.
    QApplication::setFont(before);
    EXPECT_EQ(after.pointSize(), bigger.pointSize());
    EXPECT_TRUE(after.italic());
    EXPECT_EQ(after, form.lblTime->font());
}

// Records every lookup and answers none of them, as when no translation is installed.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Context and source text are joined with a bar, for example "maindialogBase|Titre", so
        // that one string comparison covers both.
        lookups << (QString::fromLatin1(context) + '|' + QString::fromLatin1(sourceText));
        // A null string means "not found", so Qt goes on to use the source text and the form keeps
        // its normal labels.
        return {};
    }
    // A QTranslator that has loaded no file reports itself as empty. This one answers in code, so
    // it has to say otherwise.
    bool isEmpty() const override { return false; }
    // Mutable because translate() is const and still has to add to it.
    mutable QStringList lookups;
};

TEST(MaindialogBaseForm, EveryTextGoesThroughTheFormsTranslationContext)
{
    RecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Installing a translator can itself cause lookups; only those made while the form is
    // constructed are to count.
    translator.lookups.clear();
    maindialogBase form;
    QCoreApplication::removeTranslator(&translator);

    QStringList expected = { "maindialogBase|Form3", "maindialogBase|Titre", "maindialogBase|Time",
        "maindialogBase|Update Info" };
    for (int i = 0; i < 4; ++i)
        expected << "maindialogBase|";
    QStringList seen = translator.lookups;
    // Sorting both lists makes the order of the lookups irrelevant but keeps duplicates, so an
    // entry expected four times must be seen exactly four times.
    seen.sort();
    expected.sort();
    EXPECT_EQ(seen, expected);
}

// Each button's icon as drawn: 'a' black, '.' magenta, '#' white.
const char *const PreviousRows[16]
    = { ".....######.....", "...##########...", "..########aa##..", ".##aa####aaa###.",
          ".##aa###aaaa###.", "###aa##aaaaa####", "###aa#aaaaaa####", "###aaaaaaaaa####",
          "###aaaaaaaaa####", "###aa#aaaaaa####", "###aa##aaaaa####", ".##aa###aaaa###.",
          ".##aa####aaa###.", "..########aa##..", "...##########...", ".....######....." };
// Each row is the same row of PreviousRows read backwards, so a change to one drawing normally
// belongs in the other as well.
const char *const NextRows[16]
    = { ".....######.....", "...##########...", "..##aa########..", ".###aaa####aa##.",
          ".###aaaa###aa##.", "####aaaaa##aa###", "####aaaaaa#aa###", "####aaaaaaaaa###",
          "####aaaaaaaaa###", "####aaaaaa#aa###", "####aaaaa##aa###", ".###aaaa###aa##.",
          ".###aaa####aa##.", "..##aa########..", "...##########...", ".....######....." };
// The black square is 8 by 8 pixels, in rows and columns 4 to 11 counted from 0.
const char *const StopRows[16]
    = { ".....######.....", "...##########...", "..############..", ".##############.",
          ".###aaaaaaaa###.", "####aaaaaaaa####", "####aaaaaaaa####", "####aaaaaaaa####",
          "####aaaaaaaa####", "####aaaaaaaa####", "####aaaaaaaa####", ".###aaaaaaaa###.",
          ".##############.", "..############..", "...##########...", ".....######....." };
// The lower half is not an exact mirror of the upper one: row 4 ends in magenta and row 11 in
// white.
const char *const PlayRows[16]
    = { ".....######.....", "...##########...", ".aa#######aa#aa.", ".aaa######aa#aa.",
          ".aaaa#####aa#aa.", "#aaaaa####aa#aa#", "#aaaaaa###aa#aa#", "#aaaaaaa##aa#aa#",
          "#aaaaaaa##aa#aa#", "#aaaaaa###aa#aa#", "#aaaaa####aa#aa#", ".aaaa#####aa#aa#",
          ".aaa######aa#aa.", ".aa#######aa#aa.", "...##########...", ".....######....." };

// Turns an image into text in the notation of the tables above, one line per pixel row, so that a
// failed comparison prints both pictures readably.
QString drawing(const QImage &image)
{
    QString rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Drops the alpha byte, so 0xFFFF00FF becomes 0xFF00FF and is drawn as '.'. A pixel's
            // transparency is therefore not checked.
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            // Any other colour becomes '?', which no table contains, so it makes the comparison
            // fail.
            rows += c == 0x000000 ? 'a' : c == 0xFF00FF ? '.' : c == 0xFFFFFF ? '#' : '?';
        }
        rows += '\n';
    }
    return rows;
}

TEST(MaindialogBaseForm, ButtonsCarryTheirDrawnIcons)
{
    maindialogBase form;
    const std::pair<QPushButton *, const char *const *> rows[]
        = { { form.btnPrevious, PreviousRows }, { form.btnNext, NextRows },
              { form.btnStop, StopRows }, { form.btnPlay, PlayRows } };
    for (const auto &[button, drawn] : rows) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QList<QSize> sizes = button->icon().availableSizes();
        // With 16 by 16 as the only size, the pixmap requested below is the stored picture and not
        // a scaled one.
        ASSERT_EQ(sizes, QList<QSize>({ QSize(16, 16) }));
        QString expected;
        for (int y = 0; y < 16; ++y)
            expected += QString::fromLatin1(drawn[y]) + '\n';
        EXPECT_EQ(
            drawing(button->icon().pixmap(16, 16).toImage()).toStdString(), expected.toStdString());
    }
}

} // namespace
