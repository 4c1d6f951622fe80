/*
 * Shows the link's exchange log live, in a window of its own. Ticking the box hands m_log to the
 * link through setLog and starts a timer. On every tick, refresh has the model take in new events,
 * updates the count and follows the newest row unless the user has scrolled up. Unticking detaches
 * the log and stops the timer, but the events kept so far stay until cleared. Saving writes a
 * header naming the program, port, bus address and device, then one line per event, through
 * AtomicFile.
 */
#include "TLinkLogForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "AtomicFile.h"
#include "LinkEventText.h"
#include "LinkLogModel.h"
#include "LinkSetup.h"
#include "MessageBox.h"
#include "StatisticsReadHost.h"
#include "Tmcf.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString SaveError = QStringLiteral("Ошибка при сохранении файла ");
const QString Count = QStringLiteral("Событий: ");
const QString Filter = QStringLiteral("Журнал обмена (*.txt)");
const QString DefaultName = QStringLiteral("Журнал обмена.txt");
constexpr int InitialWidth = 1000;
// Room around a column's widest text: the cell's margins and the header's sort mark.
constexpr int ColumnPadding = 24;
constexpr int BytesColumnWidth = 340;
// Measured to size the time column; it is as long as any timestamp that column shows.
const QString WidestTime = QStringLiteral("0000-00-00 00:00:00.000");
constexpr int InitialHeight = 500;

} // namespace

TLinkLogForm::TLinkLogForm(LinkSetup& setup, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_setup(setup)
{
    setObjectName(QStringLiteral("LinkLogForm"));
    setWindowTitle(QStringLiteral("Журнал обмена"));
    setFont(AppFont::verdana());
    resize(InitialWidth, InitialHeight);

    CB_Logging = new QCheckBox(QStringLiteral("Вести журнал"), this);
    CB_Logging->setObjectName(QStringLiteral("CB_Logging"));
    FB_Save = new QPushButton(QStringLiteral("Сохранить..."), this);
    FB_Save->setObjectName(QStringLiteral("FB_Save"));
    FB_Clear = new QPushButton(QStringLiteral("Очистить"), this);
    FB_Clear->setObjectName(QStringLiteral("FB_Clear"));
    L_Count = new QLabel(Count + QLatin1Char('0'), this);
    L_Count->setObjectName(QStringLiteral("L_Count"));

    // The model reads m_log, which this form owns; the model is a child of the form and goes with
    // it.
    m_model = new LinkLogModel(m_log, this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(windowTitle());
    Grid->setModel(m_model);
    // Rows of one height let the view place 100 000 rows without measuring them.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->hide();
    // The last column takes whatever width the others leave.
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setWordWrap(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // As wide as what they hold, so that neither the date nor "Направление" is cut.
    const QFontMetrics cells(Grid->font());
    const QFontMetrics header(Grid->horizontalHeader()->font());
    Grid->setColumnWidth(LinkLogModel::TimeColumn, cells.horizontalAdvance(WidestTime) + ColumnPadding);
    Grid->setColumnWidth(LinkLogModel::DirectionColumn,
                         header.horizontalAdvance(
                             m_model->headerData(LinkLogModel::DirectionColumn, Qt::Horizontal, Qt::DisplayRole).toString())
                             + ColumnPadding);
    Grid->setColumnWidth(LinkLogModel::BytesColumn, BytesColumnWidth);

    auto* top = new QHBoxLayout;
    top->addWidget(CB_Logging);
    top->addStretch();
    top->addWidget(L_Count);
    top->addWidget(FB_Clear);
    top->addWidget(FB_Save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid);

    m_timer = new QTimer(this);
    // The timer is made stopped; only CB_LoggingClick starts it, so nothing refreshes on its own
    // while logging is off.
    m_timer->setInterval(RefreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TLinkLogForm::refresh);
    connect(CB_Logging, &QCheckBox::toggled, this, &TLinkLogForm::CB_LoggingClick);
    connect(FB_Save, &QPushButton::clicked, this, &TLinkLogForm::FB_SaveClick);
    connect(FB_Clear, &QPushButton::clicked, this, &TLinkLogForm::FB_ClearClick);

    Accessibility::describeControls(this);
}

void TLinkLogForm::ShowLog()
{
    // Refreshed before showing, so the window opens with the current rows and count.
    refresh();
    show();
    raise();
    activateWindow();
}

void TLinkLogForm::CB_LoggingClick(bool on)
{
    // Passing null detaches m_log from the link.
    m_setup.link().setLog(on ? &m_log : nullptr);
    if (on)
        m_timer->start();
    else
        m_timer->stop();
    // One last refresh takes in whatever arrived since the previous tick, also when switching off.
    refresh();
}

// Follows the newest event only while the user has not scrolled away from it.
void TLinkLogForm::refresh()
{
    QScrollBar* bar = Grid->verticalScrollBar();
    // Taken before the model refresh, which raises the maximum. With value and maximum both 500
    // the view follows to the new end; at 300 of 500 it stays where the user left it.
    const bool atEnd = bar->value() == bar->maximum();
    m_model->refresh();
    L_Count->setText(Count + QString::number(m_log.size()));
    if (atEnd)
        Grid->scrollToBottom();
}

void TLinkLogForm::FB_ClearClick()
{
    // Logging stays on if it was; only the kept events go.
    m_log.clear();
    refresh();
}

void TLinkLogForm::FB_SaveClick()
{
    // The dialog starts in the program folder with the default file name; an empty path means it
    // was cancelled.
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(),
                                                      m_setup.programDir() + DefaultName, Filter);
    if (!path.isEmpty())
        saveTo(path);
}

bool TLinkLogForm::saveTo(const QString& path)
{
    LinkEventText::Origin origin;
    // The main window's title names the program; the form's own title is used when it has no
    // parent.
    origin.program = parentWidget() ? parentWidget()->windowTitle() : windowTitle();
    origin.port = m_setup.comPortNumber();
    origin.busAddress = m_setup.busAddress();
    // Only a setup that is also a StatisticsReadHost can name the device; otherwise that field
    // keeps Origin's default.
    if (const auto* host = dynamic_cast<const StatisticsReadHost*>(&m_setup))
        origin.device = host->deviceLabel();
    // The whole file is built in memory as UTF-8 and handed to AtomicFile in one write.
    QByteArray text = LinkEventText::fileHeader(origin, QDateTime::currentDateTime()).toUtf8();
    for (int i = 0; i < m_log.size(); ++i) {
        text += LinkEventText::line(m_log.at(i)).toUtf8();
        text += '\n';
    }
    QString reason;
    if (AtomicFile::write(path, text, &reason))
        return true;
    // The message gives the path in native separators, then the reason after a carriage return.
    MessageBox::error(this, SaveError + QDir::toNativeSeparators(path) + QLatin1Char('\r') + reason);
    return false;
}
