/*
 * Builds the modal read-choice dialog by hand with fixed pixel geometry, then lets Execute show it
 * and copy the choice back into public fields. The two radio buttons share one slot, which enables
 * the date pickers only for an interval read. "Продолжить" checks the dates and sets Confirmed
 * before accepting, while "Отменить" just closes, so Confirmed stays at the -1 that Execute sets
 * before each showing. The widgets keep their state between showings, which is how the last choice
 * carries over to the next read.
 */
#include "TReadForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "MessageBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace {

QDateEdit* makeDatePicker(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setGeometry(geometry);
    picker->setCalendarPopup(true);
    // The field shows dates in the system's short format, even though the calendar below always
    // uses Russian names.
    picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    // The calendar's month and day names in the program's language, whatever the system's.
    picker->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    return picker;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Without auto-default, a button that takes focus does not become the dialog's default, so
    // Enter does not press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TReadForm::TReadForm(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("ReadForm"));
    setWindowTitle(QStringLiteral("Прочитать статистику"));
    setFont(AppFont::verdana());
    setFixedSize(ClientWidth, ClientHeight);
    setModal(true);

    mxFCB_ReadAll = new QRadioButton(QStringLiteral("Прочитать всю статистику"), this);
    mxFCB_ReadAll->setObjectName(QStringLiteral("mxFCB_ReadAll"));
    mxFCB_ReadAll->setGeometry(18, 12, 230, 17);
    mxFCB_ReadAll->setChecked(true);

    mxFRB_ReadInterval = new QRadioButton(QStringLiteral("Прочитать статистику за интервал"), this);
    mxFRB_ReadInterval->setObjectName(QStringLiteral("mxFRB_ReadInterval"));
    mxFRB_ReadInterval->setGeometry(18, 38, 230, 17);

    Label1 = new QLabel(QStringLiteral("С:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 72, 46, 13);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mxFDTP_StartDate = makeDatePicker(this, "mxFDTP_StartDate", QRect(90, 68, 107, 21));

    Label2 = new QLabel(QStringLiteral("ПО:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(40, 100, 46, 13);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mxFDTP_EndDate = makeDatePicker(this, "mxFDTP_EndDate", QRect(90, 96, 107, 21));

    Label1->setBuddy(mxFDTP_StartDate);
    Label2->setBuddy(mxFDTP_EndDate);

    FB_Continue = makeButton(this, "FB_Continue", QStringLiteral("Продолжить"), QRect(19, 132, 105, 21));
    FB_Cancel = makeButton(this, "FB_Cancel", QStringLiteral("Отменить"), QRect(139, 132, 105, 21));

    connect(mxFCB_ReadAll, &QRadioButton::clicked, this, &TReadForm::mxFRB_ReadIntervalClick);
    connect(mxFRB_ReadInterval, &QRadioButton::clicked, this, &TReadForm::mxFRB_ReadIntervalClick);
    connect(FB_Continue, &QPushButton::clicked, this, &TReadForm::FB_ContinueClick);
    connect(FB_Cancel, &QPushButton::clicked, this, &TReadForm::FB_CancelClick);

    // The defaults are set once here, not in Execute, so later reads reopen with whatever dates
    // the user last left.
    FormCreate();
    Accessibility::describeControls(this);
}

void TReadForm::FormCreate()
{
    const QDate today = QDate::currentDate();
    // With DefaultIntervalDays of 30, opening the dialog on the 31st of a month offers the 1st of
    // that month to today.
    mxFDTP_StartDate->setDate(today.addDays(-DefaultIntervalDays));
    mxFDTP_EndDate->setDate(today);
}

bool TReadForm::Execute()
{
    // Reset here so that a close by the title bar or Esc, which never reaches FB_ContinueClick,
    // reads as cancelled.
    Confirmed = -1;
    // Brings the pickers' enabled state into line with the radio button kept from the last
    // showing.
    mxFRB_ReadIntervalClick();
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    exec();
    // The fields are filled on cancel too; only the return value tells whether to use them.
    WholeArchive = mxFCB_ReadAll->isChecked();
    StartDay = mxFDTP_StartDate->date();
    EndDay = mxFDTP_EndDate->date();
    return Confirmed > 0;
}

void TReadForm::mxFRB_ReadIntervalClick()
{
    const bool interval = mxFRB_ReadInterval->isChecked();
    mxFDTP_StartDate->setEnabled(interval);
    mxFDTP_EndDate->setEnabled(interval);
}

void TReadForm::FB_ContinueClick()
{
    // Checked whichever choice is made: the dates are kept for the next read.
    if (mxFDTP_StartDate->date() > mxFDTP_EndDate->date()) {
        MessageBox::show(this, QStringLiteral("ВНИМАНИЕ: Конечная дата не должна быть меньше начальной."));
        return;
    }
    Confirmed = 1;
    accept();
}

void TReadForm::FB_CancelClick()
{
    // Closing ends exec() as rejected, with Confirmed still -1.
    close();
}
