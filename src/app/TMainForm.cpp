/*
 * Main window of the statistics reader: a top strip of port, bus address and command buttons over
 * a statistics grid, a centred status panel with animation and progress, and the menus. It is also
 * the host a StatisticsRead works through. The read is given *this and drives the window through
 * the status, progress, label, title and enable methods, asks it for a dump file or a read
 * interval, and reports back through readFinished, which adds the read to the history. Reads,
 * sorting and dump opening run inside runLongOperation, which marks the window busy so that
 * closing waits for them to end. Port and bus address are kept in the Settings.ini store under
 * Hardware and written as the user changes them.
 */
#include "TMainForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "ArchivePlotWindow.h"
#include "DumpFile.h"
#include "DumpFileDialog.h"
#include "FinishedRead.h"
#include "HistoryFeed.h"
#include "BusyAnimation.h"
#include "ColumnGroupBand.h"
#include "CsvExport.h"
#include "IntSpinBox.h"
#include "MessageBox.h"
#include "SelectLinkTimeouts.h"
#include "SettingsStore.h"
#include "ShiftKey.h"
#include "StatisticsRead.h"
#include "StatsGrid.h"
#include "StatsTableModel.h"
#include "StatusPanel.h"
#include "SylkWriter.h"
#include "THistoryForm.h"
#include "TLinkLogForm.h"
#include "TOptionsForm.h"
#include "TPortMapForm.h"
#include "TModemForm.h"
#include "TReadForm.h"
#include "TTimeoutsForm.h"
#include "Tmcf.h"

#include <QApplication>
#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

// The section and keys under which port and bus address are kept in the settings file.
const QString Hardware = QStringLiteral("Hardware");
const QString ComPort = QStringLiteral("ComPort");
const QString BusAddr = QStringLiteral("BusAddr");
const QString SettingsFile = QStringLiteral("Settings.ini");
const QString Sorting = QStringLiteral("Сортировка");

constexpr int DefaultComPort = 1;
constexpr int DefaultBusAddr = 0;
constexpr int TitleInset = 3;    // titles sit inside the band's upper cells
constexpr int TitleTop = 2;
constexpr int TitleWidth = 212;
constexpr int TitleHeight = 13;

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = named(new QPushButton(caption, parent), name);
    button->setGeometry(geometry);
    // Not auto-default, so a focused button does not become the default push button.
    button->setAutoDefault(false);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    auto* label = named(new QLabel(text, parent), name);
    label->move(at);
    // Sized to its text, since the strip has no layout to size it.
    label->adjustSize();
    return label;
}

QLabel* makeTitle(QWidget* parent, const char* name, const QString& text)
{
    auto* title = named(new QLabel(text, parent), name);
    title->setAlignment(Qt::AlignCenter);
    title->setTextFormat(Qt::PlainText); // it may carry bytes of the controller
    // A translucent label with no filled background lets the band drawn beneath it show through
    // around the text.
    title->setAttribute(Qt::WA_TranslucentBackground);
    title->setAutoFillBackground(false);
    title->resize(TitleWidth, TitleHeight);
    return title;
}

} // namespace

TMainForm::TMainForm(const QString& programDir, QWidget* parent)
    : QMainWindow(parent)
    , ProgramDir(programDir)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(MessageBox::applicationTitle());
    setFont(AppFont::verdana());
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(InitialWidth, InitialHeight);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setAutoFillBackground(true);
    client->setBackgroundRole(QPalette::Button);
    // The filter catches the client's resizes and lays the client out in FormResize.
    client->installEventFilter(this);
    setCentralWidget(client);

    createTopStrip();
    m_table = new StatsTableModel(this);
    Grid1 = named(new StatsGrid(client), "Grid1");
    Grid1->setStatsModel(m_table);
    Panel1 = new StatusPanel(client);
    // Anima1, PBar and Label1 are only shortcuts to the panel's own widgets; they belong to
    // Panel1.
    Anima1 = Panel1->Anima1;
    PBar = Panel1->PBar;
    Label1 = Panel1->Label1;
    // Hidden until a long operation shows it; raised so that it is drawn above the grid once it
    // appears.
    Panel1->hide();
    Panel1->raise();
    createMenus();

    // Runs after every control and menu exists, since it loads stored values into CB_ComPort and
    // FSEI_BusAddr.
    FormCreate();
    Accessibility::describeControls(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    // The task bar shows the window's own caption here; an application display
    // name would be appended to every dialog's caption as well, so none is set.
    m_link = std::make_unique<Tmcf>(ProgramDir);
    m_settingsStore = new SettingsStore(ProgramDir + SettingsFile, this);
    // Every failed write of the store reaches reportSettingsWriteFailure, which shows one box at a
    // time.
    connect(m_settingsStore, &SettingsStore::writeFailed, this, &TMainForm::reportSettingsWriteFailure);

    // A number outside 1..16 leaves the list without a selection.
    const int port = m_settingsStore->readInteger(Hardware, ComPort, DefaultComPort);
    // A stored 3 selects index 2, which is COM3.
    CB_ComPort->setCurrentIndex(port >= 1 && port <= PortCount ? port - 1 : -1);
    FSEI_BusAddr->setValue(m_settingsStore->readInteger(Hardware, BusAddr, DefaultBusAddr));
    PBar->setValue(0);
    // The animation runs from the start; it is seen only while the panel is shown.
    Anima1->start();

    // Connected only now, so that loading the stored values writes nothing.
    connect(CB_ComPort, &QComboBox::activated, this, &TMainForm::CB_ComPortChange);
    connect(FSEI_BusAddr, &IntSpinBox::valueChanged, this, &TMainForm::FSEI_BusAddrChange);
}

void TMainForm::createTopStrip()
{
    Panel2 = named(new QWidget(centralWidget()), "Panel2");

    Label3 = makeLabel(Panel2, "Label3", QStringLiteral("COM порт:"), {22, 6});
    CB_ComPort = named(new QComboBox(Panel2), "CB_ComPort");
    CB_ComPort->setGeometry(88, 2, 65, 21);
    for (int n = 1; n <= PortCount; ++n)
        CB_ComPort->addItem(QStringLiteral("COM%1").arg(n));
    // No port is selected until FormCreate loads the stored one.
    CB_ComPort->setCurrentIndex(-1);

    Label2 = makeLabel(Panel2, "Label2", QStringLiteral("Сетевой адрес:"), {164, 6});
    FSEI_BusAddr = named(new IntSpinBox(Panel2), "FSEI_BusAddr");
    FSEI_BusAddr->setGeometry(264, 2, 54, 21);
    FSEI_BusAddr->setRange(0, MaxBusAddress);
    FSEI_BusAddr->setValue(0);
    Label3->setBuddy(CB_ComPort);
    Label2->setBuddy(FSEI_BusAddr);

    FB_Read = makeButton(Panel2, "FB_Read", QStringLiteral("Прочитать статистику"), {324, 2, 144, 21});
    FB_Stop = makeButton(Panel2, "FB_Stop", QStringLiteral("Остановить"), {472, 2, 78, 21});
    FB_Sort = makeButton(Panel2, "FB_Sort", QStringLiteral("Сортировать записи по возрастанию даты"),
                         {21, 27, 285, 21});
    FB_Export = makeButton(Panel2, "FB_Export", QStringLiteral("Экспорт данных в MS Excel"), {310, 27, 240, 21});

    L_DevNum = named(new QLabel(Panel2), "L_DevNum");
    L_DevNum->setGeometry(5, 64, 117, 13);
    L_DevNum->setAlignment(Qt::AlignCenter);
    L_DevNum->setTextFormat(Qt::PlainText); // the controller's bytes, which may look like markup
    L_DevNum->setFont(AppFont::verdana(AppFont::NormalPixelSize, true));

    Image1 = named(new ColumnGroupBand(Panel2), "Image1");
    // Only this y stays fixed; layoutClient moves the band and its titles horizontally to follow
    // the grid.
    Image1->move(127, 53);
    L_Title1 = makeTitle(Panel2, "L_Title1", QStringLiteral("Контур 1"));
    L_Title2 = makeTitle(Panel2, "L_Title2", QStringLiteral("Контур 2"));

    connect(FB_Read, &QPushButton::clicked, this, &TMainForm::FB_ReadClick);
    connect(FB_Stop, &QPushButton::clicked, this, &TMainForm::FB_StopClick);
    connect(FB_Sort, &QPushButton::clicked, this, &TMainForm::FB_SortClick);
    connect(FB_Export, &QPushButton::clicked, this, &TMainForm::FB_ExportClick);
}

void TMainForm::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    N1 = named(bar->addMenu(QStringLiteral("Файл")), "N1");
    MSExcel1 = named(N1->addAction(QStringLiteral("Экспорт статистики в MS Excel")), "MSExcel1");
    // The separator is named so that createMenus can find it again and put the CSV item before it.
    named(N1->addSeparator(), "N4");
    N5 = named(N1->addAction(QStringLiteral("Выход")), "N5");

    N9 = named(bar->addMenu(QStringLiteral("Модем")), "N9");
    MenuModemDial = named(N9->addAction(QStringLiteral("Звонить")), "MenuModemDial");
    MenuModemHangup = named(N9->addAction(QStringLiteral("Положить трубку")), "MenuModemHangup");

    N2 = named(bar->addMenu(QStringLiteral("Статистика")), "N2");
    N6 = named(N2->addAction(QStringLiteral("Прочитать")), "N6");
    N7 = named(N2->addAction(QStringLiteral("Сортировать по дате")), "N7");

    N3 = named(bar->addMenu(QStringLiteral("Настройка")), "N3");
    N8 = named(N3->addAction(QStringLiteral("Настройка ЗУЛАН")), "N8");
    N10 = named(N3->addAction(QStringLiteral("Настройка таймаутов")), "N10");
    MenuQuickRead = named(N2->addAction(QStringLiteral("Быстрое чтение статистики")), "MenuQuickRead");
    MenuLinkLog = named(N3->addAction(QStringLiteral("Журнал обмена")), "MenuLinkLog");
    N11 = named(N3->addAction(QStringLiteral("Порты...")), "N11");

    connect(MSExcel1, &QAction::triggered, this, &TMainForm::FB_ExportClick);
    connect(N5, &QAction::triggered, this, &TMainForm::N5Click);
    connect(MenuModemDial, &QAction::triggered, this, &TMainForm::MenuModemDialClick);
    connect(MenuModemHangup, &QAction::triggered, this, &TMainForm::MenuModemHangupClick);
    connect(N6, &QAction::triggered, this, &TMainForm::FB_ReadClick);
    connect(N7, &QAction::triggered, this, &TMainForm::FB_SortClick);
    connect(N8, &QAction::triggered, this, &TMainForm::N8Click);
    connect(N10, &QAction::triggered, this, &TMainForm::N10Click);
    connect(N11, &QAction::triggered, this, &TMainForm::N11Click);
    connect(MenuQuickRead, &QAction::triggered, this, &TMainForm::MenuQuickReadClick);
    connect(MenuLinkLog, &QAction::triggered, this, &TMainForm::MenuLinkLogClick);

    // Beyond the original: the CSV export beside the SYLK one, the plot at the end of "Статистика".
    MenuExportCsv = named(new QAction(QStringLiteral("Экспорт в CSV..."), N1), "MenuExportCsv");
    // findChild finds the separator by its name among N1's children, so the CSV item lands after
    // the SYLK export and before the separator above Выход.
    N1->insertAction(N1->findChild<QAction*>(QStringLiteral("N4")), MenuExportCsv);
    MenuStatisticsPlot = named(N2->addAction(QStringLiteral("График статистики...")), "MenuStatisticsPlot");
    connect(MenuExportCsv, &QAction::triggered, this, &TMainForm::MenuExportCsvClick);
    connect(MenuStatisticsPlot, &QAction::triggered, this, &TMainForm::MenuStatisticsPlotClick);
    // The history of every read, after the plot.
    MenuHistoryImport = named(N2->addAction(QStringLiteral("Импорт дампов в историю...")), "MenuHistoryImport");
    MenuHistory = named(N2->addAction(QStringLiteral("История...")), "MenuHistory");
    connect(MenuHistoryImport, &QAction::triggered, this, &TMainForm::MenuHistoryImportClick);
    connect(MenuHistory, &QAction::triggered, this, &TMainForm::MenuHistoryClick);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the central widget are acted on; every event still goes on to the base
    // filter.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormResize()
{
    layoutClient();
    const QWidget* client = centralWidget();
    // Centres the panel in the client: with a client of 800 by 500 and a panel of 300 by 100 it
    // goes to 250, 200.
    Panel1->move((client->width() - Panel1->width()) / 2, (client->height() - Panel1->height()) / 2);
}

void TMainForm::layoutClient()
{
    const QWidget* client = centralWidget();
    Panel2->setGeometry(0, 0, client->width(), TopStripHeight);
    // The grid takes everything below the strip.
    Grid1->setGeometry(0, TopStripHeight, client->width(), client->height() - TopStripHeight);

    // The band's left line stands on the grid line before column 2.
    const int bandLeft = Grid1->x() + Grid1->columnLineX(2);
    // The band keeps the y set in createTopStrip; each title sits TitleInset right of its half's
    // left edge and TitleTop below the band's top.
    Image1->move(bandLeft, Image1->y());
    L_Title1->move(bandLeft + TitleInset, Image1->y() + TitleTop);
    L_Title2->move(bandLeft + ColumnGroupBand::BandWidth / 2 + TitleInset, Image1->y() + TitleTop);
}

bool TMainForm::fileModeRequested() const
{
    // m_givenDump is set only while an openDumpFile run lasts.
    return !m_givenDump.isEmpty() || ShiftKey::isDown();
}

void TMainForm::followNewestRow(int row)
{
    // Painted first, so the rows read so far show before the view scrolls.
    Grid1->repaintNow();
    // With a grid 400 high and rows of 15, 400 / 16 gives 25 visible rows; row 100 then puts row
    // 75 + ScrollMarginRows at the top, and any result below 1 is raised to 1.
    const int visibleRows = Grid1->height() / (Grid1->defaultRowHeight() + 1);
    Grid1->setTopRow(std::max(1, row - visibleRows + ScrollMarginRows));
}

void TMainForm::selectLinkTimeouts()
{
    // The timeouts are chosen by whether the modem line is in use.
    SelectLinkTimeouts(*m_link, *m_settingsStore, modemLineInUse());
}

int TMainForm::comPortNumber() const
{
    // No selection, index -1, gives 0.
    return CB_ComPort->currentIndex() + 1;
}

int TMainForm::busAddress() const
{
    return FSEI_BusAddr->value();
}

QString TMainForm::chooseDumpFile(const QString& initialFolder)
{
    if (!m_givenDump.isEmpty())
        return m_givenDump;
    return DumpFileDialog::choose(this, initialFolder);
}

bool TMainForm::askReadInterval(ReadInterval& interval)
{
    // With no read form or a cancelled dialog, false is returned and the interval is left
    // unchanged.
    if (!m_readForm || !m_readForm->Execute())
        return false;
    interval.wholeArchive = m_readForm->WholeArchive;
    interval.startDay = m_readForm->StartDay;
    interval.endDay = m_readForm->EndDay;
    return true;
}

QString TMainForm::deviceLabel() const
{
    return L_DevNum->text();
}

void TMainForm::setDeviceLabel(const QString& text)
{
    L_DevNum->setText(text);
}

void TMainForm::setCircuitTitle(int circuit, const QString& text)
{
    (circuit == 1 ? L_Title1 : L_Title2)->setText(text);
}

void TMainForm::setReadControlsEnabled(bool enabled)
{
    // FB_Stop is not in this list, so it keeps its state while the read controls are off; the
    // modem menu N9 is switched along with them.
    for (QWidget* button : {FB_Read, FB_Sort, FB_Export})
        button->setEnabled(enabled);
    for (QMenu* menu : {N1, N2, N3, N9})
        menu->menuAction()->setEnabled(enabled);
}

void TMainForm::setSortControlsEnabled(bool enabled)
{
    // Sorting also switches FB_Stop, but leaves the modem menu N9 as it was.
    for (QWidget* button : {FB_Read, FB_Stop, FB_Sort, FB_Export})
        button->setEnabled(enabled);
    for (QMenu* menu : {N1, N2, N3})
        menu->menuAction()->setEnabled(enabled);
}

void TMainForm::setPanelVisible(bool visible)
{
    Panel1->setVisible(visible);
    // Raised on showing, so the panel stays over the grid.
    if (visible)
        Panel1->raise();
}

void TMainForm::setStatusText(const QString& text)
{
    Panel1->setText(text);
}

void TMainForm::setProgressMaximum(int maximum)
{
    PBar->setMaximum(maximum);
}

void TMainForm::setProgressPosition(int position)
{
    PBar->setValue(position);
}

void TMainForm::processEvents()
{
    // Lets the window repaint and take clicks, such as on Остановить, while a long operation runs
    // inside a handler.
    QCoreApplication::processEvents();
}

void TMainForm::showMessage(const QString& text)
{
    MessageBox::show(this, text);
}

// The history's own message, if any, comes after everything the read said.
void TMainForm::readFinished(const FinishedRead& read)
{
    // The read is recorded with the window as its source and the port as "COM" plus its number; an
    // empty string means it was added.
    const QString error = HistoryFeed(HistoryFeed::configured(ProgramDir))
                              .addRead(read, HistoryRead::Source::Window, QStringLiteral("COM%1").arg(comPortNumber()));
    if (!error.isEmpty())
        MessageBox::error(this, error);
    else if (m_historyForm && m_historyForm->isVisible())
        m_historyForm->refresh();
}

void TMainForm::FB_ReadClick()
{
    runLongOperation([this] { StatisticsRead(*this).run(); });
}

void TMainForm::openDumpFile(const QString& path)
{
    // Ignored during another long operation or for an empty path.
    if (m_busy || path.isEmpty())
        return;
    // Set only for this run, so chooseDumpFile and fileModeRequested see it; cleared afterwards,
    // so later reads behave as usual.
    m_givenDump = path;
    runLongOperation([this] { StatisticsRead(*this).run(); });
    m_givenDump.clear();
}

void TMainForm::MenuQuickReadClick()
{
    runLongOperation([this] { StatisticsRead(*this, StatisticsRead::Mode::Quick).run(); });
}

void TMainForm::MenuLinkLogClick()
{
    if (m_linkLogForm)
        m_linkLogForm->ShowLog();
}

void TMainForm::FB_StopClick()
{
    // Only raises the flag and ends nothing by itself; closeEvent relies on it the same way.
    StopRequested = true;
}

void TMainForm::FB_SortClick()
{
    runLongOperation([this] {
        setSortControlsEnabled(false);
        // The progress maximum is set to the number of rows being sorted.
        PBar->setMaximum(m_table->tableRowCount());
        setStatusText(Sorting);
        setPanelVisible(true);
        // Lets the panel and the disabled controls paint before sortByDate holds the event loop.
        QCoreApplication::processEvents();

        m_table->sortByDate();

        setPanelVisible(false);
        setSortControlsEnabled(true);
    });
}

void TMainForm::runLongOperation(const std::function<void()>& operation)
{
    // m_busy stays set for the whole operation, including the events processed inside it, so
    // closeEvent and openDumpFile can tell a run is under way.
    m_busy = true;
    operation();
    m_busy = false;
    if (m_closeWhenDone) {
        // Reset before close(), so the closeEvent that follows, now with m_busy false, lets the
        // window close.
        m_closeWhenDone = false;
        close();
    }
}

// A long operation runs inside its handler: a window closed under it would only
// hide, and a read would go on unseen for minutes, holding the port. Closing
// stops it as the stop button does instead, and the window closes (which ends
// the program) once it has ended, its dump and port dealt with as after a stop.
void TMainForm::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        m_closeWhenDone = true;
        FB_StopClick();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::FB_ExportClick()
{
    // The titles go as shown, and m_fileOpener is passed on as it is.
    SylkExport::run(this, *m_table, L_Title1->text(), L_Title2->text(), ProgramDir, m_fileOpener);
}

// Showing the box takes the focus from the field being typed in, and leaving a
// field may write it again (the bus address is brought into range): that second
// failure of the same write would stack a second box on the first.
void TMainForm::reportSettingsWriteFailure(const QString& message)
{
    if (m_reportingWriteFailure)
        return;
    // Reset once the box is closed, so a later, separate failure is reported again.
    m_reportingWriteFailure = true;
    MessageBox::error(this, message);
    m_reportingWriteFailure = false;
}

void TMainForm::CB_ComPortChange()
{
    // Connected to activated, which only the user's choice emits; the index plus one is the port
    // number, so index 0 writes 1.
    m_settingsStore->writeInteger(Hardware, ComPort, CB_ComPort->currentIndex() + 1);
}

void TMainForm::FSEI_BusAddrChange()
{
    // Each valueChanged writes the new address at once.
    m_settingsStore->writeInteger(Hardware, BusAddr, FSEI_BusAddr->value());
}

void TMainForm::N5Click()
{
    // Ends the event loop with code 0 directly, without going through closeEvent.
    QCoreApplication::exit(0);
}

void TMainForm::N8Click()
{
    // This handler and those of the other dialogs below do nothing when their form has not been
    // set.
    if (m_optionsForm)
        m_optionsForm->Execute();
}

void TMainForm::N10Click()
{
    if (m_timeoutsForm)
        m_timeoutsForm->EditTimeouts();
}

void TMainForm::N11Click()
{
    if (m_portMapForm)
        m_portMapForm->ShowModal();
}

void TMainForm::MenuModemDialClick()
{
    if (m_modemForm)
        m_modemForm->ShowModal();
}

void TMainForm::MenuModemHangupClick()
{
    // With no line in use there is nothing to do, not even closing the port.
    if (m_modemForm && m_modemForm->lineInUse())
        m_modemForm->FB_HangUpClick();
}

void TMainForm::MenuExportCsvClick()
{
    // The CSV carries the device label as shown in L_DevNum.
    CsvExport(this, *m_settingsStore, ProgramDir).run(*m_table, L_Title1->text(), L_Title2->text(), L_DevNum->text());
}

void TMainForm::MenuHistoryImportClick()
{
    const QString folder = DumpFile::folder(ProgramDir);
    // m_dumpChooser, when set, is asked instead of the file dialog, with the same start folder.
    const QStringList paths = m_dumpChooser
        ? m_dumpChooser(folder)
        : QFileDialog::getOpenFileNames(this, QStringLiteral("Импорт дампов в историю"), folder,
                                        QStringLiteral("Дампы ЗУЛАН (*.zls)"));
    if (paths.isEmpty())
        return;
    // The maximum is the number HistoryFeed::dumpFiles counts in the chosen paths.
    QProgressDialog progress(QStringLiteral("Импорт дампов в историю"), QStringLiteral("Остановить"), 0,
                             int(HistoryFeed::dumpFiles(paths).size()), this);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    // A minimum duration of 0 shows the dialog at once rather than after a delay.
    progress.setMinimumDuration(0);
    const HistoryFeed::ImportSummary summary = HistoryFeed(HistoryFeed::configured(ProgramDir))
        .importDumps(paths, [&](int position, int count, const QString& path) {
            // The bar shows the files already done: at position 3 of 5 it stands at 2 and the
            // label names the third file.
            progress.setValue(position - 1);
            progress.setLabelText(QStringLiteral("%1 из %2: %3").arg(position).arg(count).arg(QFileInfo(path).fileName()));
            QCoreApplication::processEvents();
            // Returning false once Остановить is pressed asks importDumps to stop.
            return !progress.wasCanceled();
        });
    // Filled to the end, so the dialog is complete before the summary box.
    progress.setValue(progress.maximum());
    MessageBox::show(this, HistoryFeed::summaryText(summary),
                     summary.errors.isEmpty() ? MessageBox::Icon::Information : MessageBox::Icon::Error);
    if (m_historyForm && m_historyForm->isVisible())
        m_historyForm->refresh();
}

void TMainForm::MenuHistoryClick()
{
    if (!m_historyForm) {
        // Made once; the file opener is passed only at creation.
        m_historyForm = new THistoryForm(*m_settingsStore, ProgramDir, this);
        m_historyForm->setFileOpener(m_fileOpener);
    }
    m_historyForm->show();
    m_historyForm->raise();
    m_historyForm->activateWindow();
    // Refreshed after showing, so each opening reads the history again.
    m_historyForm->refresh();
}

void TMainForm::MenuStatisticsPlotClick()
{
    if (!m_plotWindow) {
        // Made once and kept; the lambdas read the titles and the device label at call time, so
        // the plot follows a new read.
        m_plotWindow = new ArchivePlotWindow(
            *m_table, [this](int circuit) { return (circuit == 1 ? L_Title1 : L_Title2)->text(); },
            [this] { return L_DevNum->text(); }, this);
    }
    m_plotWindow->show();
    m_plotWindow->raise();
    m_plotWindow->activateWindow();
}
